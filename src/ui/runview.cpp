#include "ui/runview.h"

#include "app/session.h"
#include "engine/downloader.h"
#include "ui/desktop.h"
#include "ui/transfersmodel.h"

#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QUrl>

namespace ornivex::ui {

namespace {
// The views of a run are read this often: often enough to follow, rarely enough to cost nothing.
constexpr int kRefreshMs = 250;
} // namespace

RunView::RunView(app::Session& session, Desktop& desktop, QWidget* window)
    : QObject(window), m_session(session), m_desktop(desktop), m_window(window),
      m_model(new TransfersModel(this)), m_table(new QTableView(window)), m_label(new QLabel(window)),
      m_timer(new QTimer(this)) {
    m_table->setObjectName(QStringLiteral("TransfersView"));
    m_table->setAccessibleName(QStringLiteral("Transfers"));
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(m_table->fontMetrics().height() + 6);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setColumnWidth(TransfersModel::File, 260);
    connect(m_table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { openFolderOf(index.row()); });

    m_label->setObjectName(QStringLiteral("RunProgressPanel"));
    m_label->setAccessibleName(QStringLiteral("Run progress"));
    m_label->setTextFormat(Qt::PlainText);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &RunView::refresh);
}

void RunView::runStarted() {
    if (m_going)
        return;
    m_going = true;
    m_caption = m_window->windowTitle();
    m_progress.reset();
    m_model->clear();
    m_timer->start();
}

void RunView::refresh() {
    const engine::RunState& state = m_session.run().state();
    m_progress.sample(state, qint64(engine::TickCount()));
    m_label->setText(m_progress.text());
    m_window->setWindowTitle(QStringLiteral("[%1%] ").arg(m_progress.percent()) + m_caption);
    // Only while the tab is shown: a hidden table needs no rows.
    if (m_table->isVisible())
        m_model->showTransfers(state.board.snapshot());
}

void RunView::runFinished() {
    if (!m_going)
        return;
    m_going = false;
    m_timer->stop();
    const engine::RunState& state = m_session.run().state();
    m_progress.sample(state, qint64(engine::TickCount()));
    m_label->setText(m_progress.text());
    m_window->setWindowTitle(m_caption);
    m_model->showRecords(state.report.records());

    const qint64 failed = state.counters.Errors.load();
    const bool scheduled = std::exchange(m_scheduled, false);
    if (m_window->isActiveWindow() || (scheduled && failed == 0))
        return;
    QString text =
        QStringLiteral("%1 downloaded, %2 failed").arg(state.counters.Downloaded.load()).arg(failed);
    if (const qint64 unchanged = state.counters.Unchanged.load())
        text = QStringLiteral("%1 downloaded, %2 unchanged, %3 failed")
                   .arg(state.counters.Downloaded.load())
                   .arg(unchanged)
                   .arg(failed);
    m_desktop.notify(m_caption, text, m_session.options().text(app::Option::SaveLocation));
}

void RunView::openFolderOf(int row) {
    const QString file = m_model->fileOf(row);
    const QString saveFolder = m_session.options().text(app::Option::SaveLocation);
    const QString folder = file.contains(u'/') ? QFileInfo(file).absolutePath() : saveFolder;
    if (!folder.isEmpty())
        m_desktop.openUrl(QUrl::fromLocalFile(QDir(folder).absolutePath()));
}

} // namespace ornivex::ui
