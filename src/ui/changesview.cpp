#include "ui/changesview.h"

#include "app/runtally.h"
#include "ui/savecsv.h"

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
        {"new", tally.fresh},           {"changed", tally.changed}, {"downloaded", tally.downloaded},
        {"unchanged", tally.unchanged}, {"failed", tally.failed},   {"stopped", tally.stopped},
    };
    QStringList parts;
    for (const auto& [kind, count] : kinds)
        if (count > 0)
            parts << QStringLiteral("%1 %2").arg(count).arg(QLatin1StringView(kind));
    return parts.isEmpty() ? QStringLiteral("The last run had no lines.") : parts.join(QStringLiteral(", "));
}

} // namespace

ChangesView::ChangesView(const QList<engine::LineRecord>& records, bool recorded, Desktop& desktop,
                         QWidget* parent)
    : QDialog(parent), m_records(records), m_desktop(desktop), m_table(new QTableWidget(this)) {
    setObjectName(QStringLiteral("ChangesView"));
    setWindowTitle(QStringLiteral("Changes of the Last Run"));
    auto* column = new QVBoxLayout(this);
    auto* counts = new QLabel(summary(records), this);
    counts->setObjectName(QStringLiteral("ChangesSummary"));
    column->addWidget(counts);
    if (!recorded) {
        auto* hint = new QLabel(QStringLiteral("Turn on \"Skip Unchanged Files\" or \"Resume Interrupted "
                                               "Downloads\" to tell new files from changed ones."),
                                this);
        hint->setWordWrap(true);
        column->addWidget(hint);
    }

    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels(
        {QStringLiteral("Change"), QStringLiteral("File"), QStringLiteral("Line"), QStringLiteral("Error")});
    m_table->setAccessibleName(QStringLiteral("Changes of the last run"));
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setRowCount(int(records.size()));
    for (int row = 0; row < int(records.size()); ++row) {
        const engine::LineRecord& r = records[row];
        const QString file = r.finalFile.isEmpty() ? QString() : QFileInfo(r.finalFile).fileName();
        const QString cells[] = {QLatin1StringView(engine::ChangeOf(r)), file, r.line, r.error};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            if (c == 1)
                item->setToolTip(r.finalFile);
            m_table->setItem(row, c, item);
        }
    }
    m_table->resizeColumnsToContents();
    column->addWidget(m_table);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* saveButton =
        buttons->addButton(QStringLiteral("Save as CSV..."), QDialogButtonBox::ActionRole);
    saveButton->setObjectName(QStringLiteral("SaveChanges"));
    saveButton->setEnabled(!records.isEmpty());
    connect(saveButton, &QPushButton::clicked, this, &ChangesView::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(760, 420);
}

void ChangesView::save() {
    SaveCsvAs(m_desktop, this, QStringLiteral("Save Changes"), engine::RunReport::changesCsv(m_records));
}

} // namespace ornivex::ui
