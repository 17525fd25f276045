#pragma once

#include "engine/runcontext.h"

#include <QLocale>

namespace ornivex::engine {

// The thread of one run. Start() launches it and returns; the thread frees itself when the run
// has ended, and nobody waits for it. The context must outlive the run: its last use is the
// host's runFinished().
class TDownloader {
public:
    static void Start(RunContext& run);

    // The bound of a multi-threaded run: twice the logical processors (or the context's override),
    // never more than the number of lines.
    static int ParallelBound(const RunContext& run, qsizetype lines);

private:
    explicit TDownloader(RunContext& run) : m_run(run) {}
    void Execute();
    void DownloadNow();
    void RunParallel(qsizetype lines);
    void RunSequential();
    void DownloadLine(qsizetype index, bool parallel);
    void TellRecordTrouble();

    RunContext& m_run;
};

// The file that SaveFolderWritable() writes and deletes.
inline constexpr QLatin1StringView kWriteTestFileName("test-kestral-temp.txt");

// Writes and deletes kWriteTestFileName in the folder; true when the file could be written.
bool SaveFolderWritable(const QString& folder);

// The completion text: seconds with exactly three decimals in the locale's notation, then " sec".
QString FormatElapsed(quint32 elapsedMs, const QLocale& locale);

// Frees what the TLS library keeps for the calling thread; the last thing a run thread does.
void ReleaseThreadResources();

// A monotonic millisecond tick; differences are taken modulo 2^32.
quint32 TickCount();

} // namespace ornivex::engine
