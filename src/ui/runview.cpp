/*
 * Follows one run at a time and mirrors it in the table, the progress label and the window title.
 * runStarted saves the plain title and starts the timer, refresh samples the session's run at each
 * tick, and runFinished stops the timer, puts the title back and swaps the live rows for the
 * report's records. m_going decides which of these calls act: a second start, or an end without a
 * start, does nothing. Rows are replaced at a refresh, so the selection is carried over by key.
 */
#include "ui/runview.h"

#include "app/runtally.h"
#include "app/session.h"
#include "engine/downloader.h"
#include "engine/downloadrecord.h"
#include "engine/outputname.h"
#include "engine/savepath.h"
#include "ui/desktop.h"
#include "ui/transferactions.h"
#include "ui/transfersmodel.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <set>

namespace ornivex::ui {

namespace {
// The views of a run are read this often: often enough to follow, rarely enough to cost nothing.
constexpr int kRefreshMs = 250;
// The lines still to start that the tab shows, for the user to move or pause them.
constexpr size_t kQueuedShown = 100;

// The rows a refresh must select again: a row is known by its line number and address.
std::set<std::pair<qsizetype, QString>> selectedKeys(const QTableView& table, const TransfersModel& model) {
    // Row numbers would not do as keys, since a line can stand in another row after the refresh.
    std::set<std::pair<qsizetype, QString>> keys;
    for (const QModelIndex& index : table.selectionModel()->selectedRows())
        if (const TransferRow* r = model.rowAt(index.row()))
            keys.emplace(r->lineNumber, r->address);
    return keys;
}

// Gathers all matching rows first and selects them in one step, so the selection does not change
// once per row. Keys whose line is no longer shown drop out.
void selectAgain(QTableView& table, const TransfersModel& model,
                 const std::set<std::pair<qsizetype, QString>>& keys,
                 const std::pair<qsizetype, QString>& current) {
    // With nothing selected before, the current row is not put back either.
    if (keys.empty())
        return;
    QItemSelection selection;
    for (int row = 0; row < model.rowCount(); ++row) {
        const TransferRow* r = model.rowAt(row);
        const auto key = std::make_pair(r->lineNumber, r->address);
        if (keys.count(key))
            selection.select(model.index(row, 0), model.index(row, TransfersModel::Columns - 1));
        // NoUpdate moves the current row without touching the selection, which is set as a whole
        // after the loop.
        if (key == current)
            table.selectionModel()->setCurrentIndex(model.index(row, 0), QItemSelectionModel::NoUpdate);
    }
    table.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}
} // namespace

// The table is created inside the page, so m_page must stay declared before m_table: members are
// initialised in the order of their declaration.
RunView::RunView(app::Session& session, Desktop& desktop, QWidget* window)
    : QObject(window), m_session(session), m_desktop(desktop), m_window(window),
      m_model(new TransfersModel(this)), m_page(new QWidget(window)), m_table(new QTableView(m_page)),
      m_label(new QLabel(window)), m_timer(new QTimer(this)) {
    m_page->setObjectName(QStringLiteral("TransfersPage"));
    m_table->setObjectName(QStringLiteral("TransfersView"));
    m_table->setAccessibleName(tr("Transfers"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    // Row height follows the font: a font height of 16 gives rows of 22.
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(TransfersModel::File, 260);

    m_actions = new TransferActions(session, desktop, *m_model, *m_table, this);
    // What the user does to a transfer shows at once instead of at the next tick.
    connect(m_actions, &TransferActions::changed, this, &RunView::refresh);
    auto* layout = new QVBoxLayout(m_page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_actions->toolRow());
    layout->addWidget(m_table, 1);

    m_label->setObjectName(QStringLiteral("RunProgressPanel"));
    m_label->setTextFormat(Qt::PlainText);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &RunView::refresh);
}

// The early return protects m_caption: taken again during a run, the title would already carry the
// share done, and runFinished would put that back.
void RunView::runStarted() {
    if (m_going)
        return;
    m_going = true;
    m_caption = m_window->windowTitle();
    m_progress.reset();
    m_model->clear();
    m_timer->start();
    m_actions->updateEnabled();
}

void RunView::refresh() {
    // Outside a run only the actions are brought up to date, so the finished or unfinished rows
    // stay in the table.
    if (!m_going) {
        m_actions->updateEnabled();
        return;
    }
    const engine::RunState& state = m_session.run().state();
    const qint64 now = qint64(engine::TickCount());
    m_progress.sample(state, now);
    m_label->setText(m_progress.text());
    // Built from the saved caption each time, so prefixes do not pile up: at 40 percent the title
    // is "[40%] " and the caption.
    m_window->setWindowTitle(QStringLiteral("[%1%] ").arg(m_progress.percent()) + m_caption);
    // Only while the tab is shown: a hidden table needs no rows.
    if (!m_table->isVisible())
        return;
    const engine::LineSource& lines = m_session.run().runLines();
    const engine::DownloadOptions options = m_session.options().shared().snapshot();
    std::vector<TransferRow> queued;
    for (const qsizetype index : state.control.upcoming(lines.count(), kQueuedShown)) {
        TransferRow r;
        r.lineNumber = index + 1;
        r.address = lines.line(index).value_or(QString()).trimmed();
        // Blank lines are left out after the limit was applied, so fewer than kQueuedShown rows
        // may appear.
        if (r.address.isEmpty())
            continue;
        // As the line will name its file (a server may still name it otherwise).
        r.name = engine::UsableFileName(engine::MakeOutputName(
            r.address, options.fullUrl, options.includeParameters, options.keepUnicode));
        queued.push_back(std::move(r));
    }
    // The selection and the current row must be read before showTransfers, which replaces the rows
    // they refer to.
    const auto keys = selectedKeys(*m_table, *m_model);
    std::pair<qsizetype, QString> current;
    if (const TransferRow* r = m_model->rowAt(m_table->currentIndex().row()))
        current = {r->lineNumber, r->address};
    m_model->showTransfers(state.board.snapshot(), std::move(queued), state.folder, now);
    selectAgain(*m_table, *m_model, keys, current);
    m_actions->updateEnabled();
}

void RunView::runFinished() {
    if (!m_going)
        return;
    m_going = false;
    m_timer->stop();
    const engine::RunState& state = m_session.run().state();
    // One last sample, as the run may have moved on since the last tick.
    m_progress.sample(state, qint64(engine::TickCount()));
    m_label->setText(m_progress.text());
    m_window->setWindowTitle(m_caption);
    m_model->showRecords(state.report.records(), state.folder);
    m_actions->updateEnabled();

    const app::RunTally tally = app::TallyOf(state.report.records());
    // Read and cleared before any return, so the mark holds for this run only, even when the
    // window is active and nothing is notified. A scheduled run with 0 failed lines stays silent;
    // with 1 failed it notifies, if the window is not active.
    const bool scheduled = std::exchange(m_scheduled, false);
    if (m_window->isActiveWindow() || (scheduled && tally.failed == 0))
        return;
    QString text = tr("%1 downloaded, %2 failed").arg(tally.written()).arg(tally.failed);
    if (tally.unchanged)
        text = tr("%1 downloaded, %2 unchanged, %3 failed")
                   .arg(tally.written())
                   .arg(tally.unchanged)
                   .arg(tally.failed);
    m_desktop.notify(m_caption, text, state.folder);
}

// Does nothing during a run, whose live rows would otherwise be replaced, or when there is no
// record file. An empty queue leaves the table as it is.
void RunView::showUnfinished() {
    const QString path = m_session.run().recordPath();
    if (m_going || path.isEmpty() || !QFileInfo::exists(path))
        return;
    try {
        engine::DownloadRecord record(path);
        const std::vector<engine::QueuedLine> lines = record.queue();
        if (!lines.empty())
            m_model->showUnfinished(lines);
    } catch (...) {
        // A record that cannot be read shows nothing: it is only ever a help.
    }
    m_actions->updateEnabled();
}

} // namespace ornivex::ui
