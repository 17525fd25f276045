#pragma once

#include "engine/runcontext.h"
#include "engine/task.h"

#include <QLocale>
#include <thread>

namespace ornivex::engine {

// The thread of a run, as Start() returns it. join() waits for its end (the host's runFinished() is its
// last use of the context, so it comes right after); a thread never joined ends on its own, and the
// context must then outlive it.
class RunThread {
public:
    RunThread() = default;
    explicit RunThread(std::thread thread) : m_thread(std::move(thread)) {}
    RunThread(RunThread&&) noexcept = default;
    RunThread& operator=(RunThread&& other) noexcept {
        if (m_thread.joinable())
            m_thread.detach();
        m_thread = std::move(other.m_thread);
        return *this;
    }
    ~RunThread() {
        if (m_thread.joinable())
            m_thread.detach();
    }
    void join() {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};

// The run driver: one thread per run, which starts the jobs of its lines on the loops of its scheduler
// and waits for them.
class TDownloader {
public:
    static RunThread Start(RunContext& run);

    // The bound of a multi-threaded run: twice the logical processors (or the context's override),
    // never more than the number of lines.
    static int ParallelBound(const RunContext& run, qsizetype lines);

private:
    explicit TDownloader(RunContext& run) : m_run(run) {}
    void Execute();
    void DownloadNow();
    void RunParallel(qsizetype lines);
    void RunSequential();
    // The job of one line, and one lane of a multi-threaded run: a job that takes line after line.
    Task<void> DownloadLine(RunControl::Taken taken, bool parallel);
    Task<void> Lane(qsizetype lines);
    bool MayResume() const;
    void ReportPausedLines();
    void KeepQueue(DownloadRecord& record);
    // Waits for the jobs of the run, making the calls they hand to the run's thread meanwhile.
    void RunJob(Task<void> job);
    void TellRecordTrouble();

    RunContext& m_run;
};

// The file that SaveFolderWritable() writes and deletes.
inline constexpr QLatin1StringView kWriteTestFileName("test-kestral-temp.txt");

// Writes and deletes kWriteTestFileName in the folder; true when the file could be written. Otherwise
// error, when given, takes the errno of the call that failed.
bool SaveFolderWritable(const QString& folder, int* error = nullptr);

// Seconds with exactly three decimals in the locale's notation, without grouping.
QString ElapsedSeconds(quint32 elapsedMs, const QLocale& locale);
// The completion text: ElapsedSeconds, then " sec".
QString FormatElapsed(quint32 elapsedMs, const QLocale& locale);

// Frees what the TLS library keeps for the calling thread; the last thing a run thread does.
void ReleaseThreadResources();

// A monotonic millisecond tick; differences are taken modulo 2^32.
quint32 TickCount();

} // namespace ornivex::engine
