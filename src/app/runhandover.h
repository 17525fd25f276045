#pragma once

#include "engine/downloader.h"
#include "engine/runcontext.h"

#include <QObject>
#include <atomic>
#include <optional>
#include <thread>

namespace ornivex::app {

// The main window's download runs and their hand-overs to the UI thread. A run's threads call the
// engine::RunHost functions; each one is handed over to the thread this object lives on (the UI thread)
// and comes out there as a signal, so the window only shows what it is told and never touches a run.
// It holds the run's state, the context every run works with, the progress not yet shown and the
// phase, from which the start button's caption follows. Its runs keep the history of their lines in the
// record of downloads (File > History...). It must outlive every run it starts: the window keeps it for
// its own lifetime, and closing the window stops a run going on and waits for its end.
class RunHandOver final : public QObject, public engine::RunHost {
    Q_OBJECT

public:
    // No run, a run going on, or one asked to stop that has not ended yet.
    enum class Phase { Idle, Running, Stopping };

    RunHandOver(const engine::SharedOptions& options, const engine::UrlList& list,
                const engine::NetworkSettings& network, QObject* parent = nullptr);

    Phase phase() const { return m_phase; }
    // From a started run until its completion step.
    bool going() const { return m_phase != Phase::Idle; }
    engine::RunState& state() { return m_state; }
    // The lines of the run going on (or of the last one): the URL list, or the lines of startLines.
    const engine::LineSource& runLines() const { return *m_runLines; }
    // The connection settings of every fetch.
    const engine::NetworkSettings& network() const { return m_context.network; }
    // The proxy of the next runs; a run going on keeps the one it started with.
    void setProxy(const engine::ProxySettings& proxy);
    // Where runs keep the record of downloads (see "Skip Unchanged Files" and "Resume").
    void setRecordPath(const QString& path) { m_context.recordPath = m_linesContext.recordPath = path; }
    const QString& recordPath() const { return m_context.recordPath; }
    // The program's own files, which no server's name may take (see engine::RunContext).
    void setProtectedPaths(const QStringList& paths) {
        m_context.protectedPaths = m_linesContext.protectedPaths = paths;
    }

    // Starts a run of the URL list when none is going on.
    void start();
    // Starts a run of just these lines (the failed lines of the last run) when none is going on; the
    // URL list does not change. With a folder, the lines save there; continueParts: they go on where a
    // pause or a stop left them, whatever "Resume" says.
    void startLines(const QStringList& lines, const QString& folder = {}, bool continueParts = false);
    // Asks the run going on to stop; it ends with its completion step like any other.
    void requestStop();
    // Stops the run going on and waits for its end (its ".part" files and record kept as after a stop),
    // making its hand-overs meanwhile, except the error boxes: for a window that closes.
    void stopAndWait();
    ~RunHandOver() override;

    // engine::RunHost, called by the run's threads.
    void runStarted() override;
    void startStatusTimer() override;
    void startReport(const QString& line) override;
    void redirectReport(const QString& newAddress) override;
    void progressReport(int percent) override;
    void appendErrorLog(const QString& line) override;
    void showErrorBox(const QString& text) override;
    void runFinished(quint32 elapsedMs) override;

signals:
    // The run driver has started.
    void busy();
    // A multi-threaded run starts showing its counters.
    void statusTimerWanted();
    void fetchStarted(const QString& line);
    void redirected(const QString& newAddress);
    // The latest percentage of the current file; reports that came while one was on its way are
    // merged into it.
    void progress(int percent);
    // The run thread waits until these two have been handled.
    void errorLogLine(const QString& line);
    void errorBox(const QString& text);
    // The completion step; the phase is Idle again.
    void finished(quint32 elapsedMs);

private:
    // Runs f on this object's thread; waits for it when wait is true.
    template <typename F> void onOwnThread(F&& f, bool wait);

    // Joined before the next run starts, or when the window closes: it has ended or is about to once the
    // phase is Idle again.
    void joinRunThread();

    engine::RunState m_state;
    engine::RunThread m_thread;
    bool m_closing = false; // no more error boxes
    engine::RunContext m_context;
    engine::UrlList m_lines; // the lines of a run started by startLines
    engine::RunContext m_linesContext;
    Phase m_phase = Phase::Idle;
    const engine::LineSource* m_runLines = nullptr;
    std::optional<engine::ProxySettings> m_nextProxy; // set during a run, taken at its end
    // The latest progress percentage not yet shown, or -1 when no hand-over is pending.
    std::atomic<int> m_pendingPercent{-1};
};

} // namespace ornivex::app
