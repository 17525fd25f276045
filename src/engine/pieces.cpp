#include "engine/pieces.h"

#include "engine/linememory.h"
#include "engine/runstate.h"
#include "engine/scheduler.h"

#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <unistd.h>

namespace ornivex::engine {

bool SplitsInto(const BodyStart& start, int pieces) {
    const bool named = start.validators.strongEtag() || !start.validators.lastModified.isEmpty();
    return pieces > 1 && start.offset == 0 && start.asSent && start.ranges && named &&
           start.total >= pieces * kLeastPiece;
}

namespace {

// One range as a connection fetches it: pos moves on as bytes reach the file, and to comes closer when
// another connection takes over the rest.
struct Piece {
    qint64 pos = 0;
    qint64 to = 0;
    bool active = false;
};

// What the connections of one file share. They all run on the loop of the line's job, one at a time, so
// nothing of it needs a lock; only `closed`, which a host's wait polls, is atomic.
struct Plan {
    explicit Plan(PiecesJob& j) : job(j) {}

    PiecesJob& job;
    std::deque<Piece> pieces; // a deque: a piece taken over is added without moving the others
    qint64 had = 0;           // bytes the file held before this attempt
    qint64 received = 0;
    bool over = false;               // every connection ends now (done, failed, disagreed or cut)
    std::atomic<bool> closed{false}; // connections still waiting for a turn at the host give up
    bool disagreed = false;
    bool cut = false;
    bool failed = false;
    QString error;
    bool transient = false;
    long status = 0;
    qint64 retryAfterSec = -1;
    bool multiplexed = false;
    int running = 0; // connections of their own, not ended yet
    // How often the record hears how far the pieces came.
    static constexpr std::chrono::seconds kNoteEvery{5};
    std::chrono::steady_clock::time_point nextNote = std::chrono::steady_clock::now() + kNoteEvery;
    std::shared_ptr<Wakeup> joinWake;

    bool stopped() const { return over || job.run.state.StopRequested.load() || job.slot.interrupted(); }
    void end() {
        over = true;
        closed = true;
    }
    void fail(const QString& why, bool mayPass, long code, qint64 retryAfter) {
        if (over)
            return; // what ended the pieces first tells
        failed = true;
        error = why;
        transient = mayPass;
        status = code;
        retryAfterSec = retryAfter;
        end();
    }
    // The board shows how many pieces are being fetched at this moment.
    void showActive() {
        job.slot.setPieces(
            int(std::count_if(pieces.begin(), pieces.end(), [](const Piece& p) { return p.active; })));
    }
    void report() {
        const qint64 total = job.body.total;
        job.slot.progress(received, total - had, had);
        job.memory.goingOn(received);
        const auto now = std::chrono::steady_clock::now();
        if (now >= nextNote) {
            nextNote = now + kNoteEvery;
            job.memory.piecesGoingOn(missing());
        }
    }
    // The piece a free connection fetches next: one not begun, else the second half of the largest one
    // left, when that is worth a connection; -1 when none.
    int next() {
        for (size_t i = 0; i < pieces.size(); ++i)
            if (!pieces[i].active && pieces[i].pos < pieces[i].to) {
                pieces[i].active = true;
                return int(i);
            }
        int largest = -1;
        qint64 most = 2 * kLeastPiece - 1;
        for (size_t i = 0; i < pieces.size(); ++i)
            if (pieces[i].active && pieces[i].to - pieces[i].pos > most) {
                most = pieces[i].to - pieces[i].pos;
                largest = int(i);
            }
        if (largest < 0)
            return -1;
        Piece& old = pieces[size_t(largest)];
        const qint64 middle = old.pos + (old.to - old.pos) / 2;
        pieces.push_back({middle, old.to, true});
        old.to = middle;
        return int(pieces.size() - 1);
    }
    std::vector<PieceRange> missing() const {
        std::vector<PieceRange> left;
        for (const Piece& p : pieces)
            if (p.pos < p.to)
                left.push_back({p.pos, p.to});
        std::sort(left.begin(), left.end(),
                  [](const PieceRange& a, const PieceRange& b) { return a.from < b.from; });
        return left;
    }
};

bool writeAt(int fd, const char* data, qint64 size, qint64 offset) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
        offset += n;
    }
    return true;
}

// The same version of the file: its strong ETag when it has one, else its date.
bool sameVersion(const Validators& a, const Validators& b) {
    return b.strongEtag() ? a.etag == b.etag : a.lastModified == b.lastModified && !a.lastModified.isEmpty();
}

// Writes one piece's bytes at their place and ends its transfer where the piece ends.
class PieceSink final : public FetchSink {
public:
    PieceSink(Plan& plan, size_t index) : m_plan(plan), m_index(index) {}

    bool begin(const BodyStart& start) override {
        const Piece& piece = m_plan.pieces[m_index];
        const BodyStart& whole = m_plan.job.body;
        if (start.offset != piece.pos || start.total != whole.total || !start.asSent ||
            !sameVersion(start.validators, whole.validators)) {
            m_disagreed = true;
            m_error = QStringLiteral("the server sent another version or length of the file for a piece");
            return false;
        }
        return true;
    }
    bool write(const char* data, size_t size) override {
        Piece& piece = m_plan.pieces[m_index];
        const qint64 n = std::min<qint64>(qint64(size), piece.to - piece.pos);
        if (n > 0 && !writeAt(m_plan.job.fd, data, n, piece.pos)) {
            m_error = QStringLiteral("Cannot write file: ") + QString::fromLocal8Bit(std::strerror(errno));
            return false;
        }
        piece.pos += n;
        m_plan.received += n;
        if (piece.pos >= piece.to) {
            m_done = true; // the rest belongs to another piece, or there is none
            return false;
        }
        return true;
    }
    QString writeError() const override { return m_error; }
    bool progress(qint64, qint64, const QByteArray&) override {
        m_plan.report();
        return !m_plan.stopped();
    }
    bool cancelled() const override {
        m_plan.job.memory.goingOn();
        return m_plan.stopped();
    }

    bool done() const { return m_done; }
    bool disagreed() const { return m_disagreed; }

private:
    Plan& m_plan;
    size_t m_index;
    bool m_done = false;
    bool m_disagreed = false;
    QString m_error;
};

Task<void> fetchPiece(Plan& plan, size_t index) {
    FetchRequest request = plan.job.request;
    // Each piece is the server's own bytes, asked only of the version the first reply named.
    request.decodeContent = false;
    request.ifChanged = {};
    request.wholeAsRange = false; // the piece at the file's start is asked for as the file was
    request.resumeFrom = plan.pieces[index].pos;
    request.resumeOf = plan.job.body.validators;
    request.resumeTotal = plan.job.body.total;
    // A piece ends its transfer in the middle of a reply: its connection is never handed on to a later
    // request, and no reply waits for a verdict on one.
    request.ownConnection = request.connections != nullptr;
    PieceSink sink(plan, index);
    const FetchResult result = co_await Fetch(request, sink);
    if (result.multiplexed)
        plan.multiplexed = true;
    const Piece& piece = plan.pieces[index];
    if (sink.done() || (result.ok && piece.pos >= piece.to))
        co_return;
    if (plan.over)
        co_return; // ended by what ended the others
    if (sink.disagreed() || result.rangeRefused) {
        plan.disagreed = true;
        plan.end();
        co_return;
    }
    if (result.cut || plan.stopped()) {
        plan.cut = true;
        plan.end();
        co_return;
    }
    plan.fail(result.ok ? QStringLiteral("a piece of the file ended early") : result.error, result.transient,
              result.status, result.retryAfterSec);
}

// One connection: takes piece after piece until none is left. The first is the line's own, whose turn at
// the host the line holds already; every other takes a turn of its own, as any transfer does.
Task<void> connection(std::shared_ptr<Plan> plan, bool ownTurn) {
    Plan& p = *plan;
    HostWaits::Turn turn;
    if (!ownTurn) {
        turn = co_await p.job.run.state.waits.take(p.job.hostKey, p.closed, p.job.perHost,
                                                   &p.job.slot.command());
        if (!turn)
            co_return;
    }
    while (!p.stopped()) {
        const int index = p.next();
        if (index < 0) {
            p.closed = true; // nothing left for a connection still waiting for its turn
            break;
        }
        p.showActive();
        co_await fetchPiece(p, size_t(index));
        p.pieces[size_t(index)].active = false;
        p.showActive();
    }
}

Task<void> extraConnection(std::shared_ptr<Plan> plan) {
    try {
        co_await connection(plan, false);
    } catch (...) {
        plan->fail(QStringLiteral("Unexpected failure"), false, 0, -1);
    }
    if (--plan->running == 0 && plan->joinWake)
        plan->joinWake->fire();
}

} // namespace

Task<PiecesOutcome> FetchPieces(PiecesJob& job, std::vector<PieceRange> ranges) {
    const auto plan = std::make_shared<Plan>(job);
    qint64 missing = 0;
    for (const PieceRange& r : ranges) {
        plan->pieces.push_back({r.from, r.to, false});
        missing += r.to - r.from;
    }
    plan->had = job.body.total - missing;
    TransferLoop* const loop = TransferLoop::current();
    const int extra = std::clamp(job.connections, 1, kMostPieces) - 1;
    for (int i = 0; i < extra; ++i) {
        ++plan->running;
        try {
            job.run.state.scheduler->spawn(extraConnection(plan), *loop);
        } catch (...) {
            --plan->running; // the line's own connection fetches what this one would have
        }
    }
    std::exception_ptr error;
    try {
        co_await connection(plan, true);
    } catch (...) {
        error = std::current_exception();
        plan->fail(QStringLiteral("Unexpected failure"), false, 0, -1);
    }
    // Every connection ends before the file is judged (and before the plan they share may go).
    // Captures nothing that counts references: a temporary of a co_await expression may be destroyed
    // twice by this compiler.
    Plan* const shared = plan.get();
    const std::function<void(std::shared_ptr<Wakeup>)> arm = [shared](std::shared_ptr<Wakeup> wakeup) {
        if (shared->running == 0)
            wakeup->fire();
        else
            shared->joinWake = std::move(wakeup);
    };
    while (plan->running > 0) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        co_await loop->waitUntil(until, arm);
    }
    plan->joinWake.reset();
    if (error)
        std::rethrow_exception(error);
    plan->report();
    PiecesOutcome o;
    o.missing = plan->missing();
    o.received = plan->received;
    o.disagreed = plan->disagreed;
    if (!plan->failed && !plan->disagreed && !plan->cut && !o.missing.empty())
        plan->fail(QStringLiteral("the pieces of the file did not all arrive"), false, 0, -1);
    o.cut = plan->cut;
    o.error = plan->error;
    o.transient = plan->transient;
    o.status = plan->status;
    o.retryAfterSec = plan->retryAfterSec;
    o.multiplexed = plan->multiplexed;
    o.ok = !plan->failed && !plan->disagreed && o.missing.empty();
    if (o.ok)
        o.status = 206;
    co_return o;
}

} // namespace ornivex::engine
