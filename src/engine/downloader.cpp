#include "engine/downloader.h"

#include "engine/downloadurl.h"
#include "engine/outputname.h"
#include "engine/savepath.h"
#include "engine/transferloop.h"
#include "text/trim.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSet>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace ornivex::engine {

namespace {
// Loops for the transfers of a run: one per processor, up to this many.
constexpr int kMostLoops = 4;
// How often a lane with nothing to start looks whether a paused line was resumed.
constexpr std::chrono::milliseconds kResumePoll(100);
} // namespace

RunThread TDownloader::Start(RunContext& run) {
    std::unique_ptr<TDownloader> downloader(new TDownloader(run));
    return RunThread(std::thread([downloader = std::move(downloader)] {
        ::prctl(PR_SET_NAME, "ornivex-run", 0UL, 0UL, 0UL);
        downloader->Execute();
    }));
}

int TDownloader::ParallelBound(const RunContext& run, qsizetype lines) {
    const int chosen = run.options.snapshot().connections;
    const int bound = chosen > 0            ? chosen
                      : run.maxParallel > 0 ? run.maxParallel
                                            : 2 * std::max(1, QThread::idealThreadCount());
    return int(std::min<qsizetype>(bound, lines));
}

void TDownloader::Execute() {
    DownloadNow();
}

void TDownloader::DownloadNow() {
    const quint32 startTick = TickCount();
    // Whatever happens on the way, the run ends with the completion step, or the button would stay
    // at "STOP" for good.
    try {
        m_run.host.runStarted();
        m_run.state.report.clear();
        m_run.state.counters.reset(0);
        m_run.state.board.clear();
        m_run.state.waits.clear();
        m_run.state.held.clear();
        m_run.state.control.beginRun(m_run.continueParts);
        m_run.state.control.setDeliver(
            [&board = m_run.state.board](qsizetype lineNumber, LineCommand command) {
                return board.command(lineNumber, command);
            });
        QStringList kept = m_run.protectedPaths;
        if (!m_run.recordPath.isEmpty())
            kept << m_run.recordPath;
        m_run.state.names.beginRun(kept);
        const DownloadOptions options = m_run.options.snapshot();
        m_run.state.folder = m_run.folder.isEmpty() ? options.saveFolder : m_run.folder;
        m_run.state.rate.setRate(1024.0 * options.limitRateKiB);
        m_run.state.record.reset();
        if ((options.skipUnchanged || options.resume || m_run.keepHistory || m_run.continueParts) &&
            !m_run.recordPath.isEmpty()) {
            try {
                m_run.state.record = std::make_shared<DownloadRecord>(m_run.recordPath);
            } catch (...) {
                // Without it every line is fetched as if it had never been.
            }
            // Kept for the history alone, the record changes nothing of how lines are fetched: a run
            // without it has nothing to say.
            if (!options.skipUnchanged && !options.resume && m_run.state.record)
                m_run.state.record->untoldTrouble();
            TellRecordTrouble();
        }
        // A cookies file that cannot be read is said once, and the run goes on without its cookies.
        QString cookiesError;
        m_run.state.logins = LoadSiteLogins(options, cookiesError);
        if (!cookiesError.isEmpty())
            m_run.host.appendErrorLog(cookiesError);
        // Verifying was asked for: a checksums file that cannot be read fails every line that has no
        // checksum of its own, rather than let them pass unchecked.
        m_run.state.checksums.reset();
        m_run.state.checksumsError.clear();
        if (!options.checksumsFile.isEmpty()) {
            QString reason;
            if (std::optional<ChecksumList> sums = LoadChecksums(options.checksumsFile, reason))
                m_run.state.checksums = std::make_shared<const ChecksumList>(std::move(*sums));
            else
                m_run.host.appendErrorLog(m_run.state.checksumsError =
                                              QStringLiteral("cannot read checksums file %1: %2")
                                                  .arg(options.checksumsFile, reason));
        }
        if (options.keepConnections)
            m_run.state.connections =
                std::make_shared<ConnectionPool>(std::chrono::milliseconds(m_run.network.confirmQuietMs));
        m_run.state.scheduler =
            std::make_shared<Scheduler>(std::clamp(QThread::idealThreadCount(), 1, kMostLoops));
        const qsizetype lines = m_run.list.count();
        if (lines > 0) {
            if (m_run.options.multiThreaded())
                RunParallel(lines);
            else
                RunSequential();
        }
        ReportPausedLines();
    } catch (...) {
    }
    // Replies read from reused connections are counted once those connections are judged, and what the
    // record finds on its last commit is said too.
    try {
        if (m_run.state.connections)
            m_run.state.connections->settle(m_run.state.StopRequested);
        if (m_run.state.scheduler)
            RunJob(SettleHeldLines(m_run, true));
        if (m_run.state.record && m_run.keepHistory)
            KeepQueue(*m_run.state.record);
        if (m_run.state.record) {
            m_run.state.record->finish();
            TellRecordTrouble();
        }
    } catch (...) {
    }
    m_run.state.scheduler.reset(); // ends the loops' threads
    m_run.state.board.dropParked();
    m_run.state.names.endRun();
    m_run.state.record.reset();
    m_run.state.logins.reset();
    m_run.state.checksums.reset();
    m_run.state.connections.reset(); // closes the connections the run kept open
    m_run.state.caches.dropIdle();
    ReleaseThreadResources();
    m_run.host.runFinished(TickCount() - startTick);
}

void TDownloader::RunJob(Task<void> job) {
    Scheduler& scheduler = *m_run.state.scheduler;
    scheduler.spawn(std::move(job), scheduler.firstLoop());
    scheduler.serveUntilIdle();
}

void TDownloader::RunParallel(qsizetype lines) {
    m_run.state.counters.reset(lines);
    m_run.host.startStatusTimer();

    // Each lane takes the next line until none is left: every line runs once (again only when the user
    // paused and resumed it), and a list of a million lines costs no more than a few jobs. A lane that
    // waits holds no thread.
    Scheduler& scheduler = *m_run.state.scheduler;
    const int lanes = ParallelBound(m_run, lines);
    try {
        for (int lane = 0; lane < lanes; ++lane)
            scheduler.spawn(Lane(lines), scheduler.nextLoop());
    } catch (...) {
        // Short of memory: the lanes that started take every line.
    }
    scheduler.serveUntilIdle();
}

// A paused line holds no lane: a lane with nothing else to start waits for a Resume, or the stop.
bool TDownloader::MayResume() const {
    return !m_run.state.StopRequested.load() && m_run.state.control.waitsForResume();
}

Task<void> TDownloader::Lane(qsizetype lines) {
    RunControl& control = m_run.state.control;
    while (true) {
        const std::optional<RunControl::Taken> taken = control.take(lines, m_run.state.StopRequested.load());
        if (taken) {
            co_await DownloadLine(*taken, true);
            continue;
        }
        if (!MayResume())
            break;
        co_await TransferLoop::current()->waitUntil(TransferLoop::Clock::now() + kResumePoll);
    }
}

void TDownloader::RunSequential() {
    // The count is read again before every line, so lines appended during the run are fetched too.
    while (true) {
        const qsizetype lines = m_run.list.count();
        m_run.state.counters.Total = lines;
        const std::optional<RunControl::Taken> taken =
            m_run.state.control.take(lines, m_run.state.StopRequested.load());
        if (!taken) {
            if (!MayResume())
                break;
            std::this_thread::sleep_for(kResumePoll);
            continue;
        }
        try {
            RunJob(DownloadLine(*taken, false));
        } catch (...) {
            // The line's job could not be made: the line goes unreported, and the run goes on.
        }
    }
}

// The lines that did not end (stopped, paused, cut by the window closing) stay in the record with what
// they received, for the window to show them after a restart and continue them. A run of the whole list
// replaces what the last one left; a run that continues some of those lines keeps the others.
void TDownloader::KeepQueue(DownloadRecord& record) {
    constexpr size_t kMostQueued = 10000;
    const QString folder = DownloadRecord::FolderKey(m_run.state.folder);
    std::vector<QueuedLine> queue;
    QSet<QString> ran;
    for (const LineRecord& r : m_run.state.report.records()) {
        ran.insert(r.line);
        if (r.outcome != LineRecord::Outcome::Stopped || queue.size() >= kMostQueued)
            continue;
        QueuedLine q;
        q.address = r.line;
        q.folder = folder;
        q.lineNumber = r.lineNumber;
        if (const std::optional<PartEntry> part = record.part(folder, RequestUrlFor(r.line))) {
            q.part = JoinSavePath(m_run.state.folder, part->part);
            q.total = part->total;
            // A ".part" of pieces has its ranges' gaps: its size is not what arrived.
            q.received = QFileInfo(q.part).size();
            if (!part->pieces.empty()) {
                q.received = part->total;
                for (const PieceRange& missing : part->pieces)
                    q.received -= missing.to - missing.from;
            }
        }
        queue.push_back(std::move(q));
    }
    if (m_run.continueParts)
        for (QueuedLine& earlier : record.queue())
            if (!(earlier.folder == folder && ran.contains(earlier.address)) && queue.size() < kMostQueued)
                queue.push_back(std::move(earlier));
    record.replaceQueue(queue);
}

// Lines still paused when the run ends are reported as stopped: their ".part" waits for a Resume.
void TDownloader::ReportPausedLines() {
    for (const qsizetype index : m_run.state.control.pausedIndexes()) {
        LineRecord record;
        record.lineNumber = index + 1;
        record.line = text::TrimControl(m_run.list.line(index).value_or(QString()));
        if (record.line.isEmpty())
            continue;
        record.outcome = LineRecord::Outcome::Stopped;
        record.error = QStringLiteral("Paused");
        m_run.host.lineFinished(record);
        m_run.state.report.add(std::move(record));
    }
}

Task<void> TDownloader::DownloadLine(RunControl::Taken taken, bool parallel) {
    const qsizetype index = taken.index;
    // A line handles its own failures; what is left (the host failing to take a report) must not end
    // the other lines.
    try {
        if (const std::optional<QString> line = m_run.list.line(index))
            co_await LineJob(m_run, text::TrimControl(*line), parallel, index + 1,
                             LineStart{taken.cancelled, taken.continues});
        co_await SettleHeldLines(m_run, false);
        if (m_run.state.record)
            co_await m_run.state.scheduler->onRunThread([this] { TellRecordTrouble(); });
    } catch (...) {
    }
}

// Once per run: a record that cannot be used, or stops working, is never lost without a word.
void TDownloader::TellRecordTrouble() {
    if (const std::shared_ptr<DownloadRecord> record = m_run.state.record)
        if (const std::optional<QString> trouble = record->untoldTrouble())
            m_run.host.runNotice(*trouble);
}

bool SaveFolderWritable(const QString& folder, int* error) {
    const QByteArray path = QFile::encodeName(JoinSavePath(folder, kWriteTestFileName));
    // Plain system calls from the open to the removal: nothing between them can throw (an allocation
    // that fails, say), so the test file never stays behind.
    int failed = 0;
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        failed = errno;
    } else {
        constexpr char kTest[] = "Test\n";
        const ssize_t written = ::write(fd, kTest, sizeof kTest - 1);
        if (written != ssize_t(sizeof kTest - 1))
            failed = written < 0 ? errno : ENOSPC; // a short write without an error: the disk is full
        if (::close(fd) != 0 && !failed)
            failed = errno;
        ::unlink(path.constData());
    }
    if (error)
        *error = failed;
    return failed == 0;
}

QString ElapsedSeconds(quint32 elapsedMs, const QLocale& locale) {
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(elapsedMs / 1000.0, 'f', 3);
}

QString FormatElapsed(quint32 elapsedMs, const QLocale& locale) {
    return ElapsedSeconds(elapsedMs, locale) + QStringLiteral(" sec");
}

void ReleaseThreadResources() {
    // The TLS library keeps state per thread and frees it when the thread ends; a run thread that
    // nobody waits for may still be ending when the program exits, so it frees that state itself.
    OPENSSL_thread_stop();
}

quint32 TickCount() {
    using namespace std::chrono;
    return quint32(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace ornivex::engine
