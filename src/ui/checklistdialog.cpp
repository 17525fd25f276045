/*
 * Checks a list of addresses on a worker thread while a table fills with the results, and lets the
 * user stop the check or save it as CSV. The worker touches no widgets: it queues each result, and
 * at the end the whole list, to the dialog's own thread. Rows added along the way are provisional;
 * the final list replaces them and is what the summary and the CSV are made from. The stop flag is
 * the one piece of state that the dialog sets and the worker reads while it runs. Destroying the
 * dialog sets that flag and waits for the worker.
 */
#include "ui/checklistdialog.h"

#include "engine/freespace.h"
#include "engine/urllist.h"
#include "text/trim.h"
#include "ui/savecsv.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace ornivex::ui {

CheckListDialog::CheckListDialog(const QStringList& lines, const engine::CheckSettings& settings,
                                 Desktop& desktop, QWidget* parent)
    : QDialog(parent), m_desktop(desktop), m_folder(settings.options.saveFolder),
      m_model(new QStandardItemModel(this)), m_table(new QTableView(this)), m_summary(new QLabel(this)),
      m_stop(new QPushButton(tr("&Stop"), this)), m_save(new QPushButton(tr("Save &CSV..."), this)) {
    setObjectName(QStringLiteral("CheckListDialog"));
    setWindowTitle(tr("Check List"));
    setModal(false);
    setAccessibleName(tr("Check List"));
    auto* column = new QVBoxLayout(this);

    m_model->setHorizontalHeaderLabels({tr("Line"), tr("Address"), tr("Status"), tr("Final address"),
                                        tr("Size"), tr("Type"), tr("Resumable"), tr("Server name"),
                                        tr("Flags")});
    m_table->setObjectName(QStringLiteral("CheckTable"));
    m_table->setAccessibleName(tr("Checked lines"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setWordWrap(false);
    m_table->setTextElideMode(Qt::ElideMiddle);
    // Each column at least as wide as its heading, which a translation may make longer.
    for (int c = 0; c < ColumnCount; ++c)
        m_table->setColumnWidth(
            c, std::max(m_table->columnWidth(c), m_table->horizontalHeader()->sectionSizeHint(c)));
    column->addWidget(m_table, 1);

    m_summary->setObjectName(QStringLiteral("CheckSummary"));
    m_summary->setAccessibleName(tr("Check summary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(tr("C&lose"));
    buttons->button(QDialogButtonBox::Close)->setAccessibleName(tr("Close"));
    m_stop->setObjectName(QStringLiteral("CheckStop"));
    m_stop->setAccessibleName(tr("Stop the check"));
    m_save->setObjectName(QStringLiteral("CheckSaveCsv"));
    m_save->setAccessibleName(tr("Save the check as CSV"));
    // There is nothing to export until checkEnded fills m_lines, which also enables this button.
    m_save->setEnabled(false);
    buttons->addButton(m_stop, QDialogButtonBox::ActionRole);
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    connect(m_stop, &QPushButton::clicked, this, &CheckListDialog::stop);
    connect(m_save, &QPushButton::clicked, this, &CheckListDialog::saveCsv);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
    resize(1000, 480);

    // Lines that are empty after trimming are not counted, so "%1 of %2" measures progress against
    // lines with content: five lines of which two are blank give a total of 3.
    for (const QString& line : lines)
        m_lineCount += !text::TrimControl(line).isEmpty();
    m_summary->setText(tr("Checking %1 lines...").arg(m_lineCount));
    // The check reads its own copy of the lines: the list may change meanwhile.
    m_thread = std::thread([this, lines, settings] {
        engine::UrlList list;
        list.setLines(lines);
        std::vector<engine::CheckedLine> checked;
        try {
            checked =
                engine::CheckList(list, settings, m_stopRequested, [this](const engine::CheckedLine& line) {
                    // The line is captured by value because the queued call runs later, when the
                    // reference passed to the callback may no longer be valid.
                    QMetaObject::invokeMethod(
                        this, [this, line] { lineChecked(line); }, Qt::QueuedConnection);
                });
        } catch (...) {
            // Short of memory or threads: what was checked is all there is.
        }
        // Read once the check has returned, so a Stop pressed between this point and checkEnded
        // does not mark the result as stopped.
        const bool stopped = m_stopRequested.load();
        // Posted even after an exception, since checkEnded is what ends the waiting state of the
        // buttons and the summary.
        QMetaObject::invokeMethod(
            this,
            [this, checked = std::move(checked), stopped]() mutable {
                checkEnded(std::move(checked), stopped);
            },
            Qt::QueuedConnection);
    });
}

CheckListDialog::~CheckListDialog() {
    // The thread posts to this dialog: it must have ended before the dialog goes.
    m_stopRequested = true;
    // Blocks the dialog's thread until the check returns. Calls still queued for the dialog are
    // then discarded by Qt along with it, so none runs on a destroyed object.
    if (m_thread.joinable())
        m_thread.join();
}

// Runs on the dialog's thread. Once the final list is in place, a further result is ignored, as it
// would add a second row for a line already shown.
void CheckListDialog::lineChecked(const engine::CheckedLine& line) {
    if (m_done)
        return;
    addRow(line);
    m_summary->setText(tr("Checked %1 of %2 lines...").arg(m_model->rowCount()).arg(m_lineCount));
}

// The list is stored first because the table, the summary and a later export all read m_lines. The
// signal comes last, so whoever receives it finds the table, summary and buttons in their final
// state.
void CheckListDialog::checkEnded(std::vector<engine::CheckedLine> lines, bool stopped) {
    m_done = true;
    m_lines = std::move(lines);
    showLines();
    engine::CheckSummary summary = engine::SummarizeCheck(m_lines, m_folder);
    summary.stopped = stopped;
    m_summary->setText(summary.text());
    m_stop->setEnabled(false);
    m_save->setEnabled(true);
    emit finished();
}

void CheckListDialog::showLines() {
    m_model->removeRows(0, m_model->rowCount());
    for (const engine::CheckedLine& line : m_lines)
        addRow(line);
}

// Used for provisional and final rows alike, so both look the same. A status of 0 shows the error
// text in its place, a negative size leaves its cell blank while 0 is shown as a size, and a dead
// line says neither yes nor no under Resumable.
void CheckListDialog::addRow(const engine::CheckedLine& line) {
    const QString cells[ColumnCount] = {
        QString::number(line.lineNumber),
        line.address,
        line.status ? QString::number(line.status) : line.error,
        line.finalAddress,
        line.size >= 0 ? engine::ByteCountText(line.size) : QString(),
        line.contentType,
        line.dead        ? QString()
        : line.resumable ? tr("yes")
                         : tr("no"),
        line.serverName,
        line.flagsText(),
    };
    QList<QStandardItem*> row;
    for (const QString& cell : cells) {
        auto* item = new QStandardItem(cell);
        item->setToolTip(cell);
        if (line.flagged()) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
        row << item;
    }
    // The icon and the accessible text repeat what the bold font says, so the flag reaches screen
    // readers too.
    if (line.flagged()) {
        row[Line]->setIcon(style()->standardIcon(QStyle::SP_MessageBoxWarning));
        row[Line]->setData(tr("Line %1, flagged: %2").arg(line.lineNumber).arg(line.flagsText()),
                           Qt::AccessibleTextRole);
    }
    // A status below 400 can still come with an error, which the cell does not show: with status
    // 200 and an error, the cell reads 200 and the tooltip gives the error.
    if (line.status && line.status < 400)
        row[Status]->setToolTip(line.error.isEmpty() ? cells[Status] : line.error);
    m_model->appendRow(row);
}

// Only asks the worker to end and returns at once. The results so far stay in the table until
// checkEnded arrives.
void CheckListDialog::stop() {
    m_stopRequested = true;
    m_stop->setEnabled(false);
    m_summary->setText(tr("Stopping..."));
}

void CheckListDialog::saveCsv() {
    SaveCsvAs(m_desktop, this, tr("Save Check as CSV"), engine::CheckCsv(m_lines));
}

} // namespace ornivex::ui
