/*
 * Shows a finished run's line records in a read-only table under a line of totals, and exports
 * them as CSV. The constructor does all the building from the records it is given, and nothing
 * refreshes the table afterwards. The dialog keeps its own copy of the records, so the export
 * matches what is shown even if the caller's list changes while it is open. The desktop is held by
 * reference and must outlive the dialog.
 */
#include "ui/changesview.h"

#include "app/runtally.h"
#include "ui/savecsv.h"
#include "ui/transfersmodel.h"
#include "ui/visiblecaption.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace ornivex::ui {

namespace {

// "3 new, 1 changed, 12 unchanged, 2 failed": the kinds in the order the table sorts them, each once, as
// the status bar counts them after the run.
QString summary(const QList<engine::LineRecord>& records) {
    const app::RunTally tally = app::TallyOf(records);
    const std::pair<const char*, qint64> kinds[] = {
        {QT_TRANSLATE_NOOP("ornivex::ui::ChangesView", "%1 new"), tally.fresh},
        {QT_TRANSLATE_NOOP("ornivex::ui::ChangesView", "%1 changed"), tally.changed},
        {QT_TRANSLATE_NOOP("ornivex::ui::ChangesView", "%1 downloaded"), tally.downloaded},
        {QT_TRANSLATE_NOOP("ornivex::ui::ChangesView", "%1 unchanged"), tally.unchanged},
        {QT_TRANSLATE_NOOP("ornivex::ui::ChangesView", "%1 failed"), tally.failed},
        {QT_TRANSLATE_NOOP("ornivex::ui::ChangesView", "%1 stopped"), tally.stopped},
    };
    // Kinds with a zero count are left out: 3 fresh and 2 failed lines with nothing else give "3
    // new, 2 failed". When every count is zero, a sentence takes the place of an empty label.
    QStringList parts;
    for (const auto& [kind, count] : kinds)
        if (count > 0)
            parts << ChangesView::tr(kind).arg(count);
    return parts.isEmpty() ? ChangesView::tr("The last run had no lines.") : parts.join(QStringLiteral(", "));
}

// A menu item of the main window as it shows it, so that the hint names it in the same words.
QString menuCaption(const QWidget* window, const char* objectName, const QString& english) {
    // The item is found by its object name among the window's descendants, so renaming the action
    // there breaks the link silently. Without a window or a matching action, the given English
    // text is used.
    const QAction* item = window ? window->findChild<const QAction*>(QLatin1StringView(objectName)) : nullptr;
    return item ? VisibleCaption(item->text()) : english;
}

} // namespace

ChangesView::ChangesView(const QList<engine::LineRecord>& records, bool recorded, Desktop& desktop,
                         QWidget* parent)
    : QDialog(parent), m_records(records), m_desktop(desktop), m_table(new QTableWidget(this)) {
    setObjectName(QStringLiteral("ChangesView"));
    setWindowTitle(tr("Changes of the Last Run"));
    auto* column = new QVBoxLayout(this);
    auto* counts = new QLabel(summary(records), this);
    counts->setObjectName(QStringLiteral("ChangesSummary"));
    column->addWidget(counts);
    // The hint appears only for a run without the record, where the table cannot tell new files
    // from changed ones.
    if (!recorded) {
        auto* hint = new QLabel(
            tr("Turn on \"%1\" or \"%2\" to tell new files from changed ones.")
                .arg(menuCaption(parent, "SkipUnchangedFiles1", QStringLiteral("Skip Unchanged Files")),
                     menuCaption(parent, "ResumeDownloads1", QStringLiteral("Resume Interrupted Downloads"))),
            this);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }

    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({tr("Change"), tr("File"), tr("Line"), tr("Error")});
    m_table->setAccessibleName(tr("Changes of the last run"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The rows must exist before the cells are filled, because QTableWidget ignores an item set
    // outside its current row count.
    m_table->setRowCount(int(records.size()));
    for (int row = 0; row < int(records.size()); ++row) {
        const engine::LineRecord& r = records[row];
        const QString file = r.finalFile.isEmpty() ? QString() : QFileInfo(r.finalFile).fileName();
        // The order of these cells must match the header labels above, and their number the column
        // count.
        const QString cells[] = {ShownOutcome(QLatin1StringView(engine::ChangeOf(r))), file, r.line, r.error};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // The File column shows the bare name, so its tooltip carries the full path to tell
            // apart files of the same name in different folders.
            if (c == 1)
                item->setToolTip(r.finalFile);
            m_table->setItem(row, c, item);
        }
    }
    // Done after filling, since the widths are taken from the cells' contents.
    m_table->resizeColumnsToContents();
    column->addWidget(m_table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* saveButton = buttons->addButton(tr("Save as CSV..."), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("SaveChanges"));
    saveButton->setEnabled(!records.isEmpty());
    connect(saveButton, &QPushButton::clicked, this, &ChangesView::save);
    // The Close button has the reject role, so it arrives here as rejected, not as accepted.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(760, 420);
}

void ChangesView::save() {
    SaveCsvAs(m_desktop, this, tr("Save Changes"), engine::RunReport::changesCsv(m_records));
}

} // namespace ornivex::ui
