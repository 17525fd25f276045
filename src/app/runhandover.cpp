/*
 * Starts download runs and turns the calls of their threads into signals on the thread that owns
 * this object. start and startLines differ in the context they pass on; both join the previous
 * thread, clear the stop flag and set the phase before the new thread begins. The phase returns to
 * Idle only in the step that runFinished hands over. It has no lock, so starting, stopping and
 * changing the proxy belong on the owner's thread.
 */
#include "app/runhandover.h"

#include "engine/downloader.h"

#include <QEventLoop>
#include <QThread>

namespace ornivex::app {

// Both contexts share m_state and this host, so one stop flag serves either kind of run, and only
// one run may go on at a time.
RunHandOver::RunHandOver(const engine::SharedOptions& options, const engine::UrlList& list,
                         const engine::NetworkSettings& network, QObject* parent)
    : QObject(parent), m_context{m_state, options, list, *this, network}, m_linesContext{m_state, options,
                                                                                         m_lines, *this,
                                                                                         network} {
    m_context.keepHistory = m_linesContext.keepHistory = true;
    m_runLines = &list;
}

void RunHandOver::start() {
    if (m_phase != Phase::Idle)
        return;
    joinRunThread();
    // A flag left from the last stop would otherwise still ask the new run to stop.
    m_state.StopRequested = false;
    m_phase = Phase::Running;
    m_runLines = &m_context.list;
    m_thread = engine::TDownloader::Start(m_context);
}

void RunHandOver::startLines(const QStringList& lines, const QString& folder, bool continueParts) {
    if (m_phase != Phase::Idle)
        return;
    joinRunThread();
    // The lines are replaced only after the join, when the last run's thread is gone.
    m_lines.setLines(lines);
    m_linesContext.folder = folder;
    m_linesContext.continueParts = continueParts;
    m_state.StopRequested = false;
    m_phase = Phase::Running;
    m_runLines = &m_lines;
    m_thread = engine::TDownloader::Start(m_linesContext);
}

RunHandOver::~RunHandOver() {
    if (!going()) {
        joinRunThread();
        return;
    }
    // Only a window that never closed is destroyed during a run: the run ends on its own.
    m_state.StopRequested = true;
}

void RunHandOver::joinRunThread() {
    m_thread.join();
}

void RunHandOver::stopAndWait() {
    if (going()) {
        m_closing = true;
        requestStop();
        QEventLoop wait;
        // Connecting after the request misses nothing, because the completion step is queued and
        // needs this loop to run. Joining without the loop could hang: the run's thread may be
        // waiting for this thread to handle an error line.
        connect(this, &RunHandOver::finished, &wait, &QEventLoop::quit);
        wait.exec();
        m_closing = false;
    }
    joinRunThread();
}

// A run's threads read the context's network settings while it goes on, so they change between runs only.
void RunHandOver::setProxy(const engine::ProxySettings& proxy) {
    if (m_phase != Phase::Idle) {
        m_nextProxy = proxy;
        return;
    }
    m_context.network.proxy = m_linesContext.network.proxy = proxy;
}

void RunHandOver::requestStop() {
    m_state.StopRequested = true;
    if (m_phase == Phase::Running)
        m_phase = Phase::Stopping;
}

template <typename F> void RunHandOver::onOwnThread(F&& f, bool wait) {
    // A blocking hand-over to the thread it is called from would deadlock, so there f runs
    // directly.
    if (QThread::currentThread() == thread()) {
        f();
        return;
    }
    QMetaObject::invokeMethod(this, std::forward<F>(f),
                              wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void RunHandOver::runStarted() {
    onOwnThread([this] { emit busy(); }, false);
}

void RunHandOver::startStatusTimer() {
    onOwnThread([this] { emit statusTimerWanted(); }, false);
}

void RunHandOver::startReport(const QString& line) {
    onOwnThread([this, line] { emit fetchStarted(line); }, false);
}

void RunHandOver::redirectReport(const QString& newAddress) {
    onOwnThread([this, newAddress] { emit redirected(newAddress); }, false);
}

void RunHandOver::progressReport(int percent) {
    // Only the latest position matters: while one hand-over is pending, later reports just replace its
    // value, so a fast transfer never queues more than one.
    if (m_pendingPercent.exchange(percent) != -1)
        return;
    onOwnThread(
        [this] {
            const int latest = m_pendingPercent.exchange(-1);
            if (latest >= 0)
                emit progress(latest);
        },
        false);
}

void RunHandOver::appendErrorLog(const QString& line) {
    // Capturing by reference works because the caller is blocked until the step has run; the
    // queued reports above copy their text instead.
    onOwnThread([this, &line] { emit errorLogLine(line); }, true);
}

void RunHandOver::showErrorBox(const QString& text) {
    onOwnThread(
        [this, &text] {
            // Checked on the owner's thread, where m_closing is set; the waiting run thread is
            // released even when no box is shown.
            if (!m_closing)
                emit errorBox(text);
        },
        true);
}

void RunHandOver::runFinished(quint32 elapsedMs) {
    onOwnThread(
        [this, elapsedMs] {
            // Idle comes first: setProxy would otherwise only store the proxy again, and a slot of
            // finished could not start the next run.
            m_phase = Phase::Idle;
            if (m_nextProxy)
                setProxy(*std::exchange(m_nextProxy, std::nullopt));
            emit finished(elapsedMs);
        },
        false);
}

} // namespace ornivex::app
