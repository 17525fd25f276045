#include "engine/downloadurl.h"

#include "engine/checksums.h"
#include "engine/digest.h"
#include "engine/freespace.h"
#include "engine/linememory.h"
#include "engine/outputname.h"
#include "engine/pieces.h"
#include "engine/savepath.h"
#include "engine/scheduler.h"
#include "engine/servername.h"
#include "engine/transferfile.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace ornivex::engine {

namespace {

constexpr QLatin1StringView kShareDomain("dropbox.com");

// Writes the body into the transfer file and turns the client's events into reports.
class DownloadSink final : public FetchSink {
public:
    // create: makes the transfer file when it is not open yet once a body begins. digests: the checksums
    // of the body, when it is checked.
    DownloadSink(RunContext& run, const DownloadOptions& options, TransferFile& file, LineMemory& memory,
                 TransferBoard::Slot& slot, std::function<bool()> create, BodyDigests* digests)
        : m_run(run), m_options(options), m_file(file), m_memory(memory), m_slot(slot),
          m_create(std::move(create)), m_digests(digests) {}

    bool begin(const BodyStart& start) override {
        m_error.clear();
        if ((!m_file.isOpen() && !m_create()) || !m_file.startAt(start.offset) || !makeRoom(start))
            return false;
        // A large file from a server that takes ranges is fetched in pieces instead: this reply has told
        // what was needed, and its connection goes.
        if (SplitsInto(start, m_pieces)) {
            m_split = start;
            return false;
        }
        if (m_options.serverNames)
            if (const QString name =
                    ServerOutputName(start.contentDisposition, start.address, m_options.keepUnicode);
                !name.isEmpty())
                m_slot.rename(name);
        m_begun = true;
        m_start = start;
        m_slot.setState(JobState::Transferring);
        m_offset = start.offset;
        if (m_memory.wantsHash(start))
            m_hash.emplace(DigestKind::Sha256); // to tell later whether a body without validators changed
        if (m_digests)
            m_digests->begin(m_file.path(), start.offset);
        m_memory.partBegun(m_file.path(), start);
        return true;
    }
    bool write(const char* data, size_t size) override {
        if (m_hash)
            m_hash->add(data, size);
        if (m_digests)
            m_digests->add(data, size);
        return m_file.write(data, size);
    }
    QString writeError() const override { return m_error.isEmpty() ? m_file.error() : m_error; }

    // Into how many pieces a body that allows it is cut; 1: none.
    void splitInto(int pieces) { m_pieces = pieces; }
    const std::optional<BodyStart>& split() const { return m_split; }
    bool begun() const { return m_begun; }
    const std::optional<BodyStart>& started() const { return m_start; }
    qint64 offset() const { return m_offset; }
    QByteArray hash() { return m_hash ? m_hash->result() : QByteArray(); }

    void redirected(const QString& newAddress) override {
        if (!m_run.options.multiThreaded())
            m_run.host.redirectReport(newAddress);
    }

    bool progress(qint64 received, qint64 announced, const QByteArray& transferEncoding) override {
        m_slot.progress(received, announced, m_offset);
        m_memory.goingOn(received);
        // Only a changed percentage crosses to the UI thread: a fast transfer sends thousands of
        // progress events, and the bar can show just a hundred positions.
        if (const auto percent = ProgressPercent(received, announced, transferEncoding);
            percent && *percent != m_lastPercent) {
            m_lastPercent = *percent;
            if (!m_run.options.multiThreaded())
                m_run.host.progressReport(*percent);
        }
        return !m_run.state.StopRequested.load() && !m_slot.interrupted();
    }

    bool cancelled() const override {
        m_memory.goingOn(); // also while nothing arrives
        return m_run.state.StopRequested.load() || m_slot.interrupted();
    }

private:
    // A body of known size that the disk cannot hold fails before its first byte, not near its end.
    bool makeRoom(const BodyStart& start) {
        if (start.total <= 0 || !start.asSent)
            return true;
        const qint64 needed = start.total - start.offset;
        return RoomFor(QFileInfo(m_file.path()).absolutePath(), needed, m_error) && m_file.reserve(needed);
    }

    RunContext& m_run;
    const DownloadOptions& m_options;
    TransferFile& m_file;
    QString m_error;
    LineMemory& m_memory;
    TransferBoard::Slot& m_slot;
    std::function<bool()> m_create;
    std::optional<Digest> m_hash;
    BodyDigests* m_digests;
    std::optional<BodyStart> m_start;
    std::optional<BodyStart> m_split;
    int m_pieces = 1;
    bool m_begun = false;
    qint64 m_offset = 0;
    int m_lastPercent = -1;
};

void removeIfEmpty(const QString& path) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0)
        QFile::remove(path);
}

// How many times a transfer file is created anew when another program takes its name first.
constexpr int kCreateAttempts = 8;

struct LineOutcome {
    bool ok = false;
    QString error;
    bool cut = false;       // ended by a stop request
    bool transient = false; // may pass when tried again
    qint64 retryAfterSec = -1;
    long status = 0;
    qint64 bytes = 0;
    QString finalFile;                  // where the body went under its final name
    QString partLeft;                   // a ".part" file this attempt left with data in it
    std::optional<BodyStart> partStart; // how the body in partLeft began, when one did
    bool toPlainHttp = false;
    bool multiplexed = false; // over a connection that carries many transfers at once
    bool unchanged = false;   // the saved file is current: nothing was written
    qint64 resumedFrom = 0;   // a ".part" was continued from this byte
    LineRecord::Change change = LineRecord::Change::Unknown;
    bool replaced = false; // fetched again to check a file: the file was replaced by another body
    int pieces = 0;        // the file came in this many pieces at once (0: over one connection)
    bool fellBack = false; // its pieces disagreed, and it came over one connection
    std::vector<PieceRange> partPieces; // of partLeft written in pieces: the ranges still to fetch
    QString verified; // the kind of checksum the body matched ("sha256"), empty when none was asked
    // Replies read from reused HTTP/1.1 connections, waiting for their verdict.
    std::vector<std::shared_ptr<const ReplyTicket>> unconfirmed;
};

LineOutcome failed(QString error) {
    LineOutcome o;
    o.error = std::move(error);
    return o;
}

// Whatever goes wrong inside one line (even an allocation that fails) ends that line as a failure and
// nothing more: the counters stay true and the run goes on.
Task<LineOutcome> withinLine(Task<LineOutcome> attempt) {
    try {
        co_return co_await std::move(attempt);
    } catch (const std::bad_alloc&) {
        co_return failed(QStringLiteral("Out of memory"));
    } catch (const std::exception& e) {
        co_return failed(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        co_return failed(QStringLiteral("Unexpected failure"));
    }
}

bool createTransferFile(RunContext& run, NameClaims::Reservation& names, TransferFile& file, bool locked) {
    for (int attempt = 0; attempt < kCreateAttempts; ++attempt) {
        if (file.create(names.transferPath(), locked))
            return true;
        if (file.systemError() != EEXIST)
            return false;
        run.state.names.nextTransferPath(names);
    }
    return false;
}

// The ".part" that an earlier attempt of the line left, when the record knows one and no other transfer
// of the run holds it; else a free one.
NameClaims::Reservation reserveNames(RunContext& run, const DownloadOptions& options,
                                     const QString& targetPath, const LineMemory& memory, bool& known) {
    const std::optional<QString> part = memory.partPath();
    std::optional<NameClaims::Reservation> held =
        part ? run.state.names.reserveWithTransfer(targetPath, options.overwrite, *part) : std::nullopt;
    known = held.has_value();
    return held ? std::move(*held) : run.state.names.reserve(targetPath, options.overwrite);
}

// A whole body that is the saved file again, or a 304: the saved file stays as it is, and the ".part"
// of this attempt (or an older one of the line's) goes.
LineOutcome keptUnchanged(const TransferFile& file, LineMemory& memory, long status) {
    if (!file.path().isEmpty())
        QFile::remove(file.path());
    memory.noteKept();
    memory.forgetPart();
    LineOutcome o;
    o.ok = o.unchanged = true;
    o.finalFile = memory.savedPath();
    o.status = status;
    o.change = LineRecord::Change::Unchanged;
    return o;
}

// Whether two files hold the same bytes.
bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    constexpr qint64 kChunk = 256 * 1024;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk), y = fb.read(kChunk);
        if (x.isEmpty() || x != y)
            return false;
    }
    return true;
}

// A body fetched again to check a file saved from a doubtful reply: the file is replaced only when the
// bodies differ.
LineOutcome replaceIfDiffers(const TransferFile& file, LineMemory& memory, const FetchResult& result,
                             const QByteArray& hash, const QString& saved) {
    LineOutcome o;
    o.status = result.status;
    o.bytes = file.written();
    if (!sameBytes(file.path(), saved)) {
        if (::rename(QFile::encodeName(file.path()).constData(), QFile::encodeName(saved).constData()) != 0) {
            o.error = QStringLiteral("Cannot replace %1: %2")
                          .arg(saved, QString::fromLocal8Bit(std::strerror(errno)));
            o.partLeft = file.path();
            memory.partLeft();
            return o;
        }
        o.replaced = true;
        memory.noteFile(saved, result.body.validators, file.size(), hash);
    } else {
        QFile::remove(file.path());
        memory.forgetPart();
    }
    o.ok = true;
    o.finalFile = saved;
    return o;
}

// A file fetched in pieces: how its first reply began, and the ranges still to come.
struct Pieced {
    BodyStart body;
    std::vector<PieceRange> ranges;
    bool reserved = false; // the first reply's body checked the free space and reserved the file's room
};

qint64 missingBytes(const std::vector<PieceRange>& ranges) {
    qint64 n = 0;
    for (const PieceRange& r : ranges)
        n += r.to - r.from;
    return n;
}

// The ".part" is made the file's full length on disk first (its room reserved), and the record hears of
// the pieces before any byte of them is written: a ".part" it knows is never continued from its end
// over gaps.
Task<PiecesOutcome> fetchInPieces(RunContext& run, const DownloadOptions& options,
                                  const FetchRequest& request, TransferFile& file, LineMemory& memory,
                                  TransferBoard::Slot& slot, const Pieced& pieced, int connections) {
    PiecesOutcome failure;
    QString error;
    // A continued ".part" is checked here; a new one was when its first reply began (its room, reserved
    // then, is no longer free).
    if (!pieced.reserved &&
        (!RoomFor(QFileInfo(file.path()).absolutePath(), missingBytes(pieced.ranges), error) ||
         !file.reserve(pieced.body.total - file.size()))) {
        failure.error = error.isEmpty() ? file.error() : error;
        failure.missing = pieced.ranges;
        co_return failure;
    }
    memory.partBegun(file.path(), pieced.body);
    memory.piecesLeft(pieced.ranges);
    slot.setState(JobState::Transferring);
    PiecesJob job{
        run,  request, HostKeyOf(request.url), options.perHost, file.descriptor(), pieced.body, connections,
        slot, memory};
    co_return co_await FetchPieces(job, pieced.ranges);
}

// What the pieces came to, as one fetch's result.
FetchResult resultOf(const PiecesOutcome& po, const Pieced& pieced) {
    FetchResult r;
    r.ok = po.ok;
    r.cut = po.cut;
    r.status = po.status;
    r.error = po.error;
    r.transient = po.transient;
    r.retryAfterSec = po.retryAfterSec;
    r.multiplexed = po.multiplexed;
    r.body = pieced.body;
    return r;
}

// Steps from the choice of the names to the final move. Every failure comes back as a message. With
// verify, the body checks that file instead (replaceIfDiffers), asked for whole and unconditionally.
Task<LineOutcome> transfer(RunContext& run, const DownloadOptions& options, const QString& targetPath,
                           FetchRequest request, LineMemory& memory, TransferBoard::Slot& slot,
                           const BodyCheck& check, const QString* verify) {
    memory.recall();
    bool known = false;
    NameClaims::Reservation names = verify ? run.state.names.reserve(targetPath, true)
                                           : reserveNames(run, options, targetPath, memory, known);
    TransferFile file(&run.state.caches);
    const bool reusing = known && file.reuse(names.transferPath());
    // A ".part" written in pieces goes on piece by piece, whatever the number of pieces now.
    std::optional<Pieced> pieced;
    if (reusing) {
        if (const PartEntry* part = memory.continuable(file.size())) {
            if (!part->pieces.empty()) {
                BodyStart whole;
                whole.total = part->total;
                whole.validators = part->validators;
                whole.ranges = true;
                pieced = Pieced{whole, part->pieces, false};
            } else {
                request.resumeFrom = file.size();
                request.resumeOf = part->validators;
                request.resumeTotal = part->total;
            }
        }
    }
    int pieces = verify ? 1 : std::clamp(options.pieces, 1, kMostPieces);
    bool fellBack = false; // the pieces disagreed: the file came over one connection
    if (const FileEntry* saved = memory.saved(); saved && !verify)
        request.ifChanged = saved->validators;
    // Asked whether the saved file changed, the line makes its ".part" only when a body comes: an
    // unchanged file costs no entry in the folder.
    const bool late = !reusing && !request.ifChanged.empty();
    // A ".part" that the record will name is locked while it is written: another run may look for it.
    const auto create = [&run, &names, &file, locked = memory.active()] {
        return createTransferFile(run, names, file, locked);
    };
    FetchResult result;
    QByteArray hash;
    std::optional<BodyStart> started;
    std::vector<PieceRange> piecesMissing;
    qint64 piecesReceived = 0;
    std::optional<BodyDigests> digests;
    while (true) {
        if (pieced) {
            const PiecesOutcome po = co_await fetchInPieces(run, options, request, file, memory, slot,
                                                            *pieced, std::max(pieces, 1));
            if (po.disagreed && !po.cut && !run.state.StopRequested.load() && !slot.interrupted()) {
                // One connection fetches the whole file from its start instead.
                pieced.reset();
                pieces = 1;
                fellBack = true;
                memory.piecesLeft({});
                if (!file.discard())
                    co_return failed(file.error());
                request.resumeFrom = 0;
                continue;
            }
            result = resultOf(po, *pieced);
            piecesReceived = po.received;
            started = pieced->body;
            piecesMissing = po.missing;
            memory.piecesLeft(po.missing);
            // Pieces arrive out of order: a file to check is read once, whole, when they are all in.
            if (po.ok && check.active()) {
                digests.emplace(check.kinds());
                digests->begin(file.path(), pieced->body.total);
            }
            break;
        }
        if (!file.isOpen() && !late && !create())
            co_return failed(file.error());
        if (check.active())
            digests.emplace(check.kinds());
        DownloadSink sink(run, options, file, memory, slot, create, digests ? &*digests : nullptr);
        // A file that may come in pieces is asked for as a range from its start: a 206 tells that the
        // server takes ranges, also where it does not say so.
        const bool mayPiece = pieces > 1 && request.resumeFrom == 0 && request.ifChanged.empty();
        request.wholeAsRange = mayPiece;
        sink.splitInto(mayPiece ? pieces : 1);
        result = co_await Fetch(request, sink);
        if (sink.split()) {
            pieced = Pieced{*sink.split(), SplitEvenly(sink.split()->total, pieces), true};
            continue;
        }
        hash = sink.hash();
        started = sink.started();
        // A body that began anew no longer ends where the request to continue it thought.
        if (sink.begun() && sink.offset() == 0)
            request.resumeFrom = 0;
        // A server that will not give the whole file as a range gives it as usual, in one piece.
        if (result.rangeRefused && request.wholeAsRange) {
            pieces = 1;
            continue;
        }
        if (result.rangeRefused && request.resumeFrom > 0) {
            request.resumeFrom = 0; // asked again for the whole body, into the same ".part"
            continue;
        }
        // A reply read from a kept connection that held stray bytes may belong to another request:
        // nothing of it is kept, and the line is asked again on a connection of its own. So is a request
        // that went out on a kept connection the server had closed meanwhile.
        if (!(result.doubtfulConnection || result.staleConnection) || request.freshConnection ||
            request.ownConnection)
            break;
        if (!reusing && file.isOpen()) {
            file.close();
            QFile::remove(names.transferPath());
        }
        request.freshConnection = true;
    }
    bool closed = file.close();
    // A file of pieces is whole when every range arrived and it has its full length: a last check before
    // it may take its final name.
    if (closed && result.ok && pieced && QFileInfo(file.path()).size() != pieced->body.total) {
        result.ok = false;
        result.error = QStringLiteral("the pieces of the file do not make its full length");
    }
    LineOutcome o;
    o.status = result.status;
    o.bytes = pieced ? piecesReceived : file.written();
    o.fellBack = fellBack;
    o.pieces = pieced ? pieces : 0;
    o.partPieces = piecesMissing;
    o.toPlainHttp = result.toPlainHttp;
    o.multiplexed = result.multiplexed;
    o.unconfirmed = std::move(result.unconfirmed);
    if (!result.ok || !closed) {
        o.error = result.ok ? file.error() : result.error;
        o.cut = result.cut;
        o.transient = result.ok ? false : result.transient;
        o.retryAfterSec = result.retryAfterSec;
        // Only a file of this transfer's own: a name it could not take belongs to someone else.
        if (!file.path().isEmpty()) {
            removeIfEmpty(file.path());
            if (QFileInfo::exists(file.path())) {
                o.partLeft = file.path();
                o.partStart = started;
                memory.partLeft();
            }
        }
        co_return o;
    }
    // Whatever the line keeps of the reply waits for the reply's verdict too.
    const auto unconfirmed = [&o](LineOutcome kept) {
        kept.unconfirmed = std::move(o.unconfirmed);
        return kept;
    };
    if (result.notModified)
        co_return unconfirmed(keptUnchanged(file, memory, result.status));
    // A whole body that arrives after a stop keeps its ".part" name.
    if (run.state.StopRequested.load()) {
        memory.partLeft();
        o.ok = true;
        co_return o;
    }
    // A body that is not the one published never takes a file's name, nor stays to be continued.
    if (digests) {
        const QString serverName =
            options.serverNames
                ? ServerOutputName(result.body.contentDisposition, result.body.address, options.keepUnicode)
                : QString();
        const QString name = serverName.isEmpty() ? QFileInfo(targetPath).fileName() : serverName;
        if (std::optional<QString> wrong = check.check(name, *digests, o.verified)) {
            QFile::remove(file.path());
            memory.forgetPart();
            o.error = std::move(*wrong);
            co_return o;
        }
    }
    if (verify)
        co_return unconfirmed(replaceIfDiffers(file, memory, result, hash, *verify));
    const qint64 size = pieced ? pieced->body.total : file.size();
    if (memory.sameAsSaved(result.body.validators, hash, size))
        co_return unconfirmed(keptUnchanged(file, memory, result.status));
    o.change = memory.changeOf(result.body.validators, hash, size);
    // The server's name is known only now. It chooses no file to replace: under Overwrite only the one
    // this address saved before, as the record knows it, is replaced; any other taken name is numbered.
    if (options.serverNames) {
        const QString name =
            ServerOutputName(result.body.contentDisposition, result.body.address, options.keepUnicode);
        if (!name.isEmpty() && JoinSavePath(options.saveFolder, name) != targetPath)
            run.state.names.retarget(names, JoinSavePath(options.saveFolder, name),
                                     options.overwrite ? memory.earlierPath() : QString());
    }
    if (!run.state.names.commit(names, o.error)) {
        o.partLeft = names.transferPath();
        memory.partLeft();
        co_return o;
    }
    o.ok = true;
    o.finalFile = names.finalPath();
    o.resumedFrom = pieced ? pieced->body.total - missingBytes(pieced->ranges) : result.body.offset;
    memory.noteFile(o.finalFile, result.body.validators, pieced ? pieced->body.total : file.size(), hash);
    if (options.serverNames)
        slot.rename(o.finalFile.mid(o.finalFile.lastIndexOf(QLatin1Char('/')) + 1));
    co_return o;
}

// The outcome shown on a line's row as it ends: a verified file says so.
const char* finishText(LineRecord::Outcome outcome, bool verified) {
    if (verified && outcome == LineRecord::Outcome::Downloaded)
        return "downloaded, verified";
    if (verified && outcome == LineRecord::Outcome::Resumed)
        return "resumed, verified";
    return OutcomeText(outcome);
}

// The host and port a line asks, the key of its waits and limits, and whether it asks over TLS.
struct Host {
    QString key;
    bool secure = false;
};

Host hostOf(const QString& requestUrl) {
    return {HostKeyOf(requestUrl), QUrl(requestUrl).scheme() == u"https"};
}

// The wait before attempt number `next` (2, 3, 4): the server's Retry-After (at most a minute), else
// the base wait doubled for each further attempt.
std::chrono::milliseconds retryDelay(const LineOutcome& o, int next, const NetworkSettings& network) {
    constexpr qint64 kMaxRetryAfterSec = 60;
    if (o.retryAfterSec >= 0)
        return std::chrono::seconds(std::min(o.retryAfterSec, kMaxRetryAfterSec));
    return std::chrono::milliseconds(network.retryBaseMs << (next - 2));
}

FetchRequest requestFor(const RunContext& run, const DownloadOptions& options, const QString& requestUrl) {
    FetchRequest request;
    request.url = requestUrl;
    request.userAgent = options.userAgent;
    request.network = run.network;
    request.connections = run.state.connections.get();
    request.rate = &run.state.rate;
    request.caches = &run.state.caches;
    request.logins = run.state.logins.get();
    return request;
}

// A host whose kept connection carried bytes that no request asked for gets none reused any more; the
// run says so once, from its own thread (the window's Error Log waits for the window).
Task<void> tellBarredHosts(RunContext& run, const ConnectionPool* connections) {
    if (!connections)
        co_return;
    const QStringList hosts = connections->takeNewlyBarred();
    if (hosts.isEmpty())
        co_return;
    co_await run.state.scheduler->onRunThread([&run, &hosts] {
        for (const QString& host : hosts)
            run.host.runNotice(
                QStringLiteral("The server %1 sent bytes that no request asked for on a kept "
                               "connection: its connections are no longer reused in this run, "
                               "and the lines that read from that connection are fetched again")
                    .arg(host));
    });
}

// The attempts of one line: again after a failure that may pass, with "Retry Failed Downloads".
Task<LineOutcome> attemptLine(RunContext& run, const DownloadOptions& options, const QString& targetPath,
                              FetchRequest request, LineMemory& memory, TransferBoard::Slot& slot,
                              const BodyCheck& check, int& attempts, const QString* verify = nullptr) {
    const Host host = hostOf(request.url);
    const ConnectionPool* const connections = request.connections;
    const int maxAttempts = options.retryFailed ? 4 : 1;
    LineOutcome outcome;
    while (true) {
        // A host that asked for a pause is left alone by every line of the run meanwhile, and no host
        // takes more than its limit of transfers at once. The job waits without a thread.
        slot.setState(attempts > 0 ? JobState::RetryWait : JobState::WaitingForHost);
        HostWaits::Turn turn = co_await run.state.waits.take(host.key, run.state.StopRequested,
                                                             options.perHost, &slot.command());
        if (!turn) {
            outcome = LineOutcome();
            outcome.cut = true;
            break;
        }
        if (slot.command().load() == LineCommand::RetryNow)
            slot.setCommand(LineCommand::None);
        ++attempts;
        slot.setState(JobState::Connecting);
        co_await run.state.scheduler->loopFor(host.key, host.secure).enter();
        request.ownConnection = verify || (connections && connections->barred(host.key));
        outcome = co_await transfer(run, options, targetPath, request, memory, slot, check, verify);
        turn = {};
        co_await tellBarredHosts(run, connections);
        if (outcome.multiplexed)
            run.state.waits.setMultiplexed(host.key);
        // A server that asks to slow down gets fewer transfers at once for the rest of the run.
        if ((outcome.status == 429 || outcome.status == 503) && outcome.retryAfterSec >= 0)
            run.state.waits.lowerLimit(host.key, options.perHost);
        if (outcome.ok || !outcome.transient || attempts >= maxAttempts || run.state.StopRequested.load() ||
            slot.interrupted())
            break;
        // The next attempt starts from nothing, in a fresh ".part"; where the record keeps the line's
        // ".part", the next attempt finds it again and continues or replaces it.
        if (!outcome.partLeft.isEmpty() && !memory.remembers())
            QFile::remove(outcome.partLeft);
        run.state.waits.holdOff(host.key, retryDelay(outcome, attempts + 1, run.network));
    }
    co_return outcome;
}

std::atomic<qint64>& counterOf(RunCounters& counters, LineRecord::Outcome o) {
    return o == LineRecord::Outcome::Unchanged ? counters.Unchanged : counters.Downloaded;
}

void noteHistory(RunContext& run, const LineRecord& record) {
    if (run.keepHistory && run.state.record)
        run.state.record->noteHistory(HistoryEntryOf(record, run.state.folder));
}

void appendNote(LineRecord& record, const QString& note) {
    record.note += (record.note.isEmpty() ? QString() : QStringLiteral("; ")) + note;
}

// What became of the line, as the record says, into the counters (unless a held line's success was
// counted already), the report, the host and the Error Log. The Error Log and the error box wait for the
// window, so they are made from the run's own thread while the loop drives the other transfers.
Task<void> reportLine(RunContext& run, LineRecord record, QString requestUrl, bool counted = false) {
    RunCounters& counters = run.state.counters;
    if (Succeeded(record.outcome) && !record.verified.isEmpty())
        appendNote(record, QStringLiteral("verified (%1)").arg(record.verified));
    noteHistory(run, record);
    if (Succeeded(record.outcome)) {
        if (!counted)
            ++counterOf(counters, record.outcome);
        run.host.lineFinished(record);
        run.state.report.add(std::move(record));
        co_return;
    }
    ++counters.Errors;
    const QString errorMessage =
        QStringLiteral("Download Error: ") + record.error + QStringLiteral(" URL: ") + requestUrl;
    run.host.lineFinished(record);
    run.state.report.add(std::move(record));
    co_await run.state.scheduler->onRunThread([&run, &errorMessage] {
        run.host.appendErrorLog(errorMessage);
        if (run.options.displayErrors())
            run.host.showErrorBox(errorMessage);
    });
}

// Takes a doubtful file away from its final name, where it can still be looked at.
void setAside(const QString& path) {
    const QString aside = path + QStringLiteral(".part");
    if (QFileInfo::exists(aside) || !QFile::rename(path, aside))
        QFile::remove(path);
}

// The check of a held line: its body fetched again on a connection of its own, checked against saved.
Task<LineOutcome> checkAgain(RunContext& run, const HeldLines::Line& held, const QString& saved,
                             int& attempts) {
    const QString targetPath = JoinSavePath(held.options.saveFolder, held.outputName);
    LineMemory memory(run.state.record, held.options.skipUnchanged, held.options.resume,
                      held.options.saveFolder, held.requestUrl, held.memoryTarget);
    TransferBoard::Slot slot(run.state.board, held.record.lineNumber, held.outputName);
    const std::shared_ptr<const ChecksumList> sums = run.state.checksums;
    const BodyCheck check{SplitLineDigest(held.record.line).digest, sums.get(), run.state.checksumsError};
    LineOutcome o =
        co_await attemptLine(run, held.options, targetPath, requestFor(run, held.options, held.requestUrl),
                             memory, slot, check, attempts, &saved);
    slot.finish(finishText(o.ok ? held.record.outcome : LineRecord::Outcome::Failed, !o.verified.isEmpty()));
    co_return o;
}

// A held line one of whose replies turned out doubtful: fetched again on a connection of its own, and
// its file replaced only if the new body differs.
Task<LineRecord> fetchAgain(RunContext& run, HeldLines::Line& held) {
    LineRecord record = held.record;
    const QString saved = record.finalFile;
    LineOutcome outcome;
    int attempts = 0;
    if (!run.state.StopRequested.load())
        outcome = co_await withinLine(checkAgain(run, held, saved, attempts));
    if (outcome.ok) {
        if (record.outcome == LineRecord::Outcome::Unchanged && outcome.replaced)
            record.outcome = LineRecord::Outcome::Downloaded;
        record.status = outcome.status;
        record.bytes = outcome.bytes;
        record.verified = outcome.verified;
        appendNote(record,
                   outcome.replaced
                       ? QStringLiteral("fetched again on a new connection after stray bytes on a kept "
                                        "one: the file was replaced")
                       : QStringLiteral("fetched again on a new connection after stray bytes on a kept "
                                        "one: the same body"));
        co_return record;
    }
    // What the doubtful reply left under the final name is not known to be the line's file.
    if (!saved.isEmpty() && record.outcome != LineRecord::Outcome::Unchanged)
        setAside(saved);
    record.finalFile.clear();
    record.verified.clear();
    record.outcome = outcome.cut || run.state.StopRequested.load() ? LineRecord::Outcome::Stopped
                                                                   : LineRecord::Outcome::Failed;
    record.error = (outcome.error.isEmpty() ? QStringLiteral("Transfer stopped") : outcome.error) +
                   QStringLiteral(" (fetched again after stray bytes on a kept connection)");
    co_return record;
}

} // namespace

Task<void> SettleHeldLines(RunContext& run, bool runEnded) {
    for (HeldLines::Line& held : run.state.held.takeDecided(runEnded)) {
        try {
            if (HeldLines::Confirmed(held)) {
                co_await reportLine(run, std::move(held.record), held.requestUrl, true);
                continue;
            }
            // The held line's progress count goes; what the new fetch made of it is counted instead.
            --counterOf(run.state.counters, held.record.outcome);
            LineRecord checked = co_await fetchAgain(run, held);
            co_await reportLine(run, std::move(checked), held.requestUrl);
        } catch (...) {
        }
    }
    co_await tellBarredHosts(run, run.state.connections.get());
}

QString RequestUrlFor(const QString& line) {
    // A checksum in the fragment is the line's own; it would also end up behind a "?dl=1" added below.
    QString url = SplitLineDigest(line).line;
    const QString lower = line.toLower();
    if (lower.contains(kShareDomain)) {
        if (lower.endsWith(QLatin1StringView("?dl=0")))
            url.replace(url.size() - 5, 5, QStringLiteral("?dl=1"));
        else if (!lower.contains(QLatin1Char('?')))
            url.append(QStringLiteral("?dl=1"));
    }
    url.replace(QLatin1Char(' '), QStringLiteral("%20"));
    return url;
}

std::optional<int> ProgressPercent(qint64 received, qint64 announced, const QByteArray& transferEncoding) {
    if (announced <= 0 || transferEncoding.toLower().contains("chunked"))
        return std::nullopt;
    return int((100 * received) / announced);
}

namespace {

// What the attempts of a line leave for its report.
struct LineRun {
    QString requestUrl;
    QString folder; // the run's, where the line saves
    std::optional<TransferBoard::Slot> slot;
    std::optional<HeldLines::Line> held;
    bool counted = false;
    int attempts = 0;
};

// The options a line of the run goes by: the folder is the one the run took when it started.
DownloadOptions lineOptions(const RunContext& run) {
    DownloadOptions options = run.options.snapshot();
    if (!run.state.folder.isEmpty())
        options.saveFolder = run.state.folder;
    return options;
}

// The names by which the record knows a line.
struct LineKeys {
    QString outputName;
    QString memoryTarget;
};

LineKeys keysOf(const DownloadOptions& options, const QString& line) {
    LineKeys k;
    k.outputName =
        UsableFileName(MakeOutputName(line, options.fullUrl, options.includeParameters, options.keepUnicode));
    // The record tells a file named by its server from one named after the line, so that switching
    // server names on or off never takes the one for the other.
    k.memoryTarget = options.serverNames ? QStringLiteral("server:") + k.outputName : k.outputName;
    return k;
}

Task<LineOutcome> attemptsOf(RunContext& run, const QString& line, qsizetype lineNumber, bool parallel,
                             bool continues, LineRun& l) {
    if (!parallel)
        run.host.startReport(line);
    const DownloadOptions options = lineOptions(run);
    l.folder = options.saveFolder;
    const LineKeys keys = keysOf(options, line);
    const QString& outputName = keys.outputName;
    const QString& memoryTarget = keys.memoryTarget;
    const QString targetPath = JoinSavePath(options.saveFolder, outputName);
    l.requestUrl = RequestUrlFor(line);
    // The pool and the logins live while the run does; the line keeps them for its attempts.
    const std::shared_ptr<const ConnectionPool> connections = run.state.connections;
    const std::shared_ptr<const SiteLogins> logins = run.state.logins;
    const std::shared_ptr<const ChecksumList> sums = run.state.checksums;
    const LineDigest own = SplitLineDigest(line);
    if (!own.malformed.isEmpty())
        co_return failed(QStringLiteral("not a checksum: %1").arg(own.malformed));
    const BodyCheck check{own.digest, sums.get(), run.state.checksumsError};
    // A line the user paused and resumed goes on where it stopped, whatever "Resume" says.
    LineMemory memory(run.state.record, options.skipUnchanged,
                      options.resume || continues || run.continueParts, options.saveFolder, l.requestUrl,
                      memoryTarget);
    l.slot.emplace(run.state.board, lineNumber, outputName, line);
    // On the board first, then asked: a command given meanwhile is seen either here or on the board.
    if (const LineCommand asked = run.state.control.pending(lineNumber - 1); asked != LineCommand::None)
        l.slot->setCommand(asked);
    ++run.state.counters.Downloading;
    l.counted = true;
    LineOutcome o = co_await attemptLine(run, options, targetPath, requestFor(run, options, l.requestUrl),
                                         memory, *l.slot, check, l.attempts);
    if (o.ok && !o.unconfirmed.empty())
        l.held =
            HeldLines::Line{{}, std::move(o.unconfirmed), l.requestUrl, options, outputName, memoryTarget};
    co_return o;
}

// A line the user cancelled before it went on: the ".part" a pause left of it goes too.
void discardPart(RunContext& run, const QString& line) {
    if (!run.state.record)
        return;
    const DownloadOptions options = lineOptions(run);
    const QString requestUrl = RequestUrlFor(line);
    LineMemory memory(run.state.record, false, true, options.saveFolder, requestUrl,
                      keysOf(options, line).memoryTarget);
    memory.recall();
    if (const std::optional<QString> part = memory.partPath())
        QFile::remove(*part);
    memory.forgetPart();
}

void reportCancelled(RunContext& run, LineRecord& record) {
    record.outcome = LineRecord::Outcome::Cancelled;
    ++run.state.counters.Cancelled;
    noteHistory(run, record);
    run.host.lineFinished(record);
    run.state.report.add(std::move(record));
}

// What the user asked of a line whose transfer ended early. A paused line keeps its ".part" (and the
// record knows it, so Resume goes on by range) and leaves the board's rows only when it starts again; a
// cancelled one loses it. True when the line's job is over without a report of its own (paused).
bool followCommand(RunContext& run, LineRun& l, LineOutcome& outcome, qsizetype lineNumber,
                   LineCommand asked) {
    const bool stopped = run.state.StopRequested.load();
    // Cut short without a stop: by the user's command, even one taken back meanwhile (a Pause and at once
    // a Resume), which is a pause that goes on at once, never a failure.
    const bool interrupted = !outcome.ok && outcome.cut && !stopped;
    // A stop or a pause leaves the ".part" for a later Resume, whatever the options.
    if (!outcome.ok && !outcome.partLeft.isEmpty() && outcome.partStart && run.state.record &&
        (stopped || (interrupted && asked != LineCommand::Cancel)))
        LineMemory::KeepPart(*run.state.record, l.folder, l.requestUrl, outcome.partLeft, *outcome.partStart,
                             outcome.partPieces);
    if (outcome.ok || stopped || (!interrupted && asked != LineCommand::Cancel)) {
        run.state.control.noteEnded(lineNumber - 1);
        return false;
    }
    if (asked == LineCommand::Cancel) {
        if (!outcome.partLeft.isEmpty())
            QFile::remove(outcome.partLeft);
        if (run.state.record)
            LineMemory::ForgetPart(*run.state.record, l.folder, l.requestUrl);
        run.state.control.noteEnded(lineNumber - 1);
        return false;
    }
    if (l.slot)
        l.slot->setState(JobState::Paused);
    l.slot.reset(); // its row stays, parked
    run.state.control.notePaused(lineNumber - 1);
    return true;
}

} // namespace

Task<void> LineJob(RunContext& run, QString line, bool parallel, qsizetype lineNumber, LineStart start) {
    if (line.isEmpty())
        co_return;
    LineRecord record;
    record.lineNumber = lineNumber;
    record.line = line;
    if (start.cancelled) {
        discardPart(run, line);
        reportCancelled(run, record);
        co_return;
    }
    if (run.state.StopRequested.load()) {
        record.outcome = LineRecord::Outcome::Stopped;
        run.host.lineFinished(record);
        run.state.report.add(std::move(record));
        co_return;
    }
    QElapsedTimer clock;
    clock.start();
    RunCounters& counters = run.state.counters;
    LineRun l;
    l.requestUrl = line;
    LineOutcome outcome =
        co_await withinLine(attemptsOf(run, line, lineNumber, parallel, start.continues, l));
    if (l.counted)
        --counters.Downloading;
    const LineCommand asked = l.slot ? l.slot->command().load() : LineCommand::None;
    if (followCommand(run, l, outcome, lineNumber, asked))
        co_return;
    if (!outcome.ok && asked == LineCommand::Cancel && !run.state.StopRequested.load()) {
        if (l.slot) {
            l.slot->setState(JobState::Stopped);
            l.slot->finish(OutcomeText(LineRecord::Outcome::Cancelled));
        }
        l.slot.reset();
        reportCancelled(run, record);
        co_return;
    }
    record.status = outcome.status;
    record.bytes = outcome.bytes;
    record.attempts = l.attempts;
    record.finalFile = outcome.finalFile;
    record.resumedFrom = outcome.resumedFrom;
    record.change = outcome.change;
    if (outcome.toPlainHttp)
        record.note = QStringLiteral("redirected to plain HTTP");
    if (outcome.ok && outcome.pieces > 1)
        appendNote(record, QStringLiteral("in %1 pieces").arg(outcome.pieces));
    if (outcome.fellBack)
        appendNote(record, QStringLiteral("over one connection: its pieces disagreed"));
    if (outcome.ok) {
        record.outcome = outcome.unchanged         ? LineRecord::Outcome::Unchanged
                         : outcome.resumedFrom > 0 ? LineRecord::Outcome::Resumed
                                                   : LineRecord::Outcome::Downloaded;
        if (outcome.resumedFrom > 0)
            appendNote(record, QStringLiteral("continued from byte %1").arg(outcome.resumedFrom));
        record.verified = outcome.verified;
    } else {
        if (outcome.error.isEmpty())
            outcome.error = QStringLiteral("Transfer stopped");
        if (l.attempts > 1)
            outcome.error += QStringLiteral(" (%1 attempts)").arg(l.attempts);
        record.outcome = outcome.cut ? LineRecord::Outcome::Stopped : LineRecord::Outcome::Failed;
        record.error = outcome.error;
    }
    // The line leaves the board with what became of it.
    if (l.slot) {
        l.slot->setState(record.outcome == LineRecord::Outcome::Stopped  ? JobState::Stopped
                         : record.outcome == LineRecord::Outcome::Failed ? JobState::Failed
                                                                         : JobState::Done);
        l.slot->finish(finishText(record.outcome, !record.verified.isEmpty()));
    }
    l.slot.reset();
    record.seconds = clock.elapsed() / 1000.0;
    // A reply read from a reused connection is reported once that connection is confirmed; until then
    // it counts only as progress.
    if (l.held) {
        const LineRecord::Outcome outcome = record.outcome;
        try {
            l.held->record = std::move(record);
            run.state.held.hold(std::move(*l.held));
            ++counterOf(counters, outcome);
            co_return;
        } catch (...) {
            record = std::move(l.held->record);
        }
    }
    co_await reportLine(run, std::move(record), l.requestUrl);
}

void DownloadUrl(RunContext& run, const QString& line, bool parallel, qsizetype lineNumber) {
    std::shared_ptr<Scheduler> own;
    if (!run.state.scheduler)
        run.state.scheduler = own = std::make_shared<Scheduler>(1);
    Scheduler& scheduler = *run.state.scheduler;
    scheduler.spawn(LineJob(run, line, parallel, lineNumber), scheduler.firstLoop());
    scheduler.serveUntilIdle();
    if (own)
        run.state.scheduler.reset();
}

} // namespace ornivex::engine
