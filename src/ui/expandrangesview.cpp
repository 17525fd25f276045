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
    return n == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(n);
}

QString SummaryText(const app::ExpansionPreview& preview) {
    if (preview.expanding().empty())
        return QStringLiteral("No line of the URL list can be expanded: write a range such as [1-10], "
                              "[001-120], [a-z] or [0-100:5], or alternatives such as {one,two}.");
    const quint64 expanding = preview.expanding().size();
    return QStringLiteral("%1 with ranges %2 %3: the URL list goes from %4 to %5.")
        .arg(Lines(expanding), expanding == 1 ? QStringLiteral("becomes") : QStringLiteral("become"),
             Lines(preview.madeLines()), Lines(quint64(preview.linesBefore())), Lines(preview.linesAfter()));
}

QLineEdit* ShownLine(const QString& text, const char* name, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setReadOnly(true);
    field->setCursorPosition(0);
    field->setMinimumWidth(420);
    return field;
}

} // namespace

ExpandRangesView::ExpandRangesView(const app::ExpansionPreview& preview, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ExpandRangesView"));
    setWindowTitle(QStringLiteral("Expand Ranges"));
    auto* column = new QVBoxLayout(this);

    m_summary = new QLabel(SummaryText(preview), this);
    m_summary->setObjectName(QStringLiteral("ExpandSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    column->addWidget(m_summary);

    auto* form = new QFormLayout;
    m_first = ShownLine(preview.firstMade(), "FirstLine", this);
    m_first->setAccessibleName(QStringLiteral("First Line"));
    m_last = ShownLine(preview.lastMade(), "LastLine", this);
    m_last->setAccessibleName(QStringLiteral("Last Line"));
    form->addRow(QStringLiteral("&First line:"), m_first);
    form->addRow(QStringLiteral("&Last line:"), m_last);
    column->addLayout(form);

    const QStringList& left = preview.leftAlone();
    QStringList shown = left.mid(0, kMostShownLeftAlone);
    if (left.size() > kMostShownLeftAlone)
        shown << QStringLiteral("... and %1 more").arg(left.size() - kMostShownLeftAlone);
    auto* leftLabel = new QLabel(QStringLiteral("Left as they a&re (%1):").arg(left.size()), this);
    m_leftAlone = new QPlainTextEdit(shown.join(u'\n'), this);
    m_leftAlone->setObjectName(QStringLiteral("LeftAlone"));
    m_leftAlone->setReadOnly(true);
    m_leftAlone->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_leftAlone->setAccessibleName(QStringLiteral("Lines Left as They Are"));
    m_leftAlone->horizontalScrollBar()->setAccessibleName(
        QStringLiteral("Lines Left as They Are Horizontal Scroll Bar"));
    m_leftAlone->verticalScrollBar()->setAccessibleName(
        QStringLiteral("Lines Left as They Are Vertical Scroll Bar"));
    leftLabel->setBuddy(m_leftAlone);
    leftLabel->setVisible(!left.isEmpty());
    m_leftAlone->setVisible(!left.isEmpty());
    column->addWidget(leftLabel);
    column->addWidget(m_leftAlone, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_expand = buttons->addButton(QStringLiteral("&Expand"), QDialogButtonBox::AcceptRole);
    m_expand->setObjectName(QStringLiteral("ExpandButton"));
    m_expand->setEnabled(!preview.expanding().empty());
    m_expand->setDefault(true);
    buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

} // namespace ornivex::ui
