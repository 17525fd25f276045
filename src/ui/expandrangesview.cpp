/*
 * Builds the window that previews an expansion and asks whether to go ahead. The constructor reads
 * everything from the preview once, filling the summary, the two sample lines and the list of
 * lines left alone. It changes no list itself: the answer is only the dialog's result, accepted or
 * rejected.
 */
#include "ui/expandrangesview.h"

#include "app/expandranges.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// A list of a million lines may leave as many alone; the first of them tell the user what to fix.
constexpr qsizetype kMostShownLeftAlone = 1000;

QString Lines(quint64 n) {
    return n == 1 ? ExpandRangesView::tr("1 line") : ExpandRangesView::tr("%1 lines").arg(n);
}

QString SummaryText(const app::ExpansionPreview& preview) {
    if (preview.expanding().empty())
        return ExpandRangesView::tr("No line of the URL list can be expanded: write a range such as [1-10], "
                                    "[001-120], [a-z] or [0-100:5], or alternatives such as {one,two}.");
    // A whole sentence for one line and one for more, so that a translation can make its verb agree.
    const quint64 expanding = preview.expanding().size();
    // Each placeholder takes a finished phrase from Lines(), not a bare number. Counts of 1, 10, 5
    // and 14 read "1 line with ranges becomes 10 lines: the URL list goes from 5 lines to 14
    // lines."
    return (expanding == 1
                ? ExpandRangesView::tr("%1 with ranges becomes %2: the URL list goes from %3 to %4.")
                : ExpandRangesView::tr("%1 with ranges become %2: the URL list goes from %3 to %4."))
        .arg(Lines(expanding), Lines(preview.madeLines()), Lines(quint64(preview.linesBefore())),
             Lines(preview.linesAfter()));
}

QLineEdit* ShownLine(const QString& text, const char* name, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    // Setting the text leaves the cursor at its end, which would scroll a long address to its
    // tail; position 0 shows its beginning.
    field->setCursorPosition(0);
    field->setMinimumWidth(420);
    return field;
}

} // namespace

ExpandRangesView::ExpandRangesView(const app::ExpansionPreview& preview, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExpandRangesView"));
    setWindowTitle(tr("Expand Ranges"));
    auto* column = new QVBoxLayout(this);

    m_summary = new QLabel(SummaryText(preview), this);
    m_summary->setObjectName(QStringLiteral("ExpandSummary"));
    m_summary->setWordWrap(true);
    // Keeps the label from guessing that the text is rich text and interpreting it as markup.
    m_summary->setTextFormat(Qt::PlainText);
    column->addWidget(m_summary);

    auto* form = new QFormLayout;
    m_first = ShownLine(preview.firstMade(), "FirstLine", this);
    m_first->setAccessibleName(tr("First Line"));
    m_last = ShownLine(preview.lastMade(), "LastLine", this);
    m_last->setAccessibleName(tr("Last Line"));
    form->addRow(tr("&First line:"), m_first);
    form->addRow(tr("&Last line:"), m_last);
    column->addLayout(form);

    const QStringList& left = preview.leftAlone();
    // With 1500 lines left alone, the box gets the first 1000 and then "... and 500 more", while
    // the label above it still gives 1500.
    QStringList shown = left.mid(0, kMostShownLeftAlone);
    if (left.size() > kMostShownLeftAlone)
        shown << tr("... and %1 more").arg(left.size() - kMostShownLeftAlone);
    auto* leftLabel = new QLabel(tr("Left as they a&re (%1):").arg(left.size()), this);
    m_leftAlone = new QPlainTextEdit(shown.join(u'\n'), this);
    m_leftAlone->setObjectName(QStringLiteral("LeftAlone"));
    m_leftAlone->setReadOnly(true);
    m_leftAlone->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_leftAlone->setAccessibleName(tr("Lines Left as They Are"));
    m_leftAlone->horizontalScrollBar()->setAccessibleName(tr("Lines Left as They Are Horizontal Scroll Bar"));
    m_leftAlone->verticalScrollBar()->setAccessibleName(tr("Lines Left as They Are Vertical Scroll Bar"));
    leftLabel->setBuddy(m_leftAlone);
    // Hidden rather than left out, so that leftAlone() returns a real widget even when there is
    // nothing to list.
    leftLabel->setVisible(!left.isEmpty());
    m_leftAlone->setVisible(!left.isEmpty());
    column->addWidget(leftLabel);
    column->addWidget(m_leftAlone, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_expand = buttons->addButton(tr("&Expand"), QDialogButtonBox::AcceptRole);
    m_expand->setObjectName(QStringLiteral("ExpandButton"));
    // With nothing to expand the window still opens to show the explanation from SummaryText, but
    // it cannot be accepted with this button.
    m_expand->setEnabled(!preview.expanding().empty());
    m_expand->setDefault(true);
    buttons->addButton(tr("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

} // namespace ornivex::ui
