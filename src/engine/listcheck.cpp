/*
 * Asks each line of a list what its address leads to, without fetching the file, and turns the
 * replies into flagged rows, totals and CSV. CheckList starts a number of lanes, coroutines on the
 * scheduler's loops that draw line indexes from one shared counter. For its line a lane waits for
 * the host's turn, asks, retries failures that may pass, and adds a row to a list shared under a
 * mutex. Rows arrive in whatever order the lines end, so sorting and marking equal addresses wait
 * until all lanes are done. SummarizeCheck relies on those marks to leave repeated files out of
 * the total.
 */
#include "engine/listcheck.h"

#include "engine/connectionpool.h"
#include "engine/downloadurl.h"
#include "engine/fetchcaches.h"
#include "engine/freespace.h"
#include "engine/hostwaits.h"
#include "engine/runreport.h"
#include "engine/scheduler.h"
#include "engine/servername.h"
#include "engine/sitelogins.h"
#include "engine/transferloop.h"
#include "text/trim.h"

#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <mutex>

namespace ornivex::engine {

namespace {

// Loops for the check's transfers: one per processor, up to this many, as a run has.
constexpr int kMostLoops = 4;
// Lines asked at once when the connections setting is automatic: a question costs a round trip and no
// body, so more of them than a run's transfers keep a slow network busy. Each host still gets no more
// than its limit.
constexpr int kAutomaticLanes = 32;
// Counts the first try too, so a line is repeated at most three times, and only with the retry
// option on.
constexpr int kMaxAttempts = 4;
// A host that names a longer wait, say 3600 seconds, is held off for 60.
constexpr qint64 kMaxRetryAfterSec = 60;

// The endings of addresses that name a page rather than a file: a page from them is what was asked.
const QStringList& pageEndings() {
    static const QStringList endings{QStringLiteral("htm"),   QStringLiteral("html"), QStringLiteral("xhtml"),
                                     QStringLiteral("shtml"), QStringLiteral("php"),  QStringLiteral("asp"),
                                     QStringLiteral("aspx"),  QStringLiteral("jsp"),  QStringLiteral("cgi"),
                                     QStringLiteral("pl"),    QStringLiteral("cfm"),  QStringLiteral("do")};
    return endings;
}

// Takes what the final reply tells and drops its body: a GET for the first byte gets one byte, and a
// server that ignores the range and sends the whole file is cut at once.
class AskSink : public FetchSink {
public:
    explicit AskSink(const std::atomic<bool>& stop) : m_stop(stop) {}
    // Counts over all calls, as a body may come in pieces: the first byte is taken, and the call
    // that brings the second returns false, which ends the transfer.
    bool write(const char*, size_t size) override {
        m_bytes += size;
        return m_bytes <= 1;
    }
    QString writeError() const override {
        return QStringLiteral("The server sent more than the byte asked for");
    }
    // Kept as a copy that ask() reads whatever became of the transfer, so a body cut short by
    // write() still counts as an answer.
    bool begin(const BodyStart& start) override {
        m_start = start;
        return true;
    }
    void redirected(const QString& address) override { m_last = address; }
    bool cancelled() const override { return m_stop.load(); }

    const std::optional<BodyStart>& start() const { return m_start; }
    const QString& lastAddress() const { return m_last; }

private:
    const std::atomic<bool>& m_stop;
    size_t m_bytes = 0;
    std::optional<BodyStart> m_start;
    QString m_last;
};

struct Answer {
    FetchResult result;
    std::optional<BodyStart> start; // the final reply's headers, when they told of a file
    QString finalAddress;
};

// What the lanes of one check share. They hold it by reference, as it holds the caller's lines,
// settings and stop flag, so it has to outlive every lane; CheckList keeps it on its stack until
// the scheduler is idle.
struct Check {
    Check(const LineSource& lines, const CheckSettings& settings, const std::atomic<bool>& stop,
          const std::function<void(const CheckedLine&)>& lineChecked, QString& cookiesError)
        : lines(lines), settings(settings), stop(stop),
          scheduler(std::clamp(QThread::idealThreadCount(), 1, kMostLoops)),
          pool(std::chrono::milliseconds(settings.network.confirmQuietMs)),
          logins(LoadSiteLogins(settings.options, cookiesError)), lineChecked(lineChecked) {}

    const LineSource& lines;
    const CheckSettings& settings;
    const std::atomic<bool>& stop;
    Scheduler scheduler;
    HostWaits waits;
    ConnectionPool pool;
    FetchCaches caches;
    std::shared_ptr<const SiteLogins> logins;
    const std::function<void(const CheckedLine&)>& lineChecked;
    // Taken with fetch_add, so no two lanes get the same line.
    std::atomic<qsizetype> next{0};
    // Set once before the first lane is spawned and only read afterwards, hence no lock.
    qsizetype count = 0;
    std::mutex mutex;
    std::vector<CheckedLine> done; // guarded by mutex
};

// A 503 without Retry-After is not counted here, so askBoth still tries the GET after it.
bool throttled(const FetchResult& r) {
    return r.status == 429 || (r.status == 503 && r.retryAfterSec >= 0);
}

// One request, made again on a new connection when its kept one turned out stale or doubtful.
Task<Answer> ask(Check& check, FetchRequest request) {
    // Runs twice at most: the second round has freshConnection set, which rules out a third. Each
    // round has its own sink, so neither the byte count nor the headers of a failed round carry
    // over.
    while (true) {
        AskSink sink(check.stop);
        FetchResult result = co_await Fetch(request, sink);
        if ((result.doubtfulConnection || result.staleConnection) && !request.freshConnection &&
            !check.stop.load()) {
            request.freshConnection = true;
            continue;
        }
        Answer a;
        a.result = std::move(result);
        a.start = sink.start();
        // The address of the reply itself comes first, then the last redirect followed before a
        // failure, then the address asked.
        a.finalAddress = a.start ? a.start->address : sink.lastAddress();
        if (a.finalAddress.isEmpty())
            a.finalAddress = request.url;
        co_return a;
    }
}

// HEAD, and where the server refuses it, the first byte by GET. A host that asks to slow down is not
// refusing HEAD: it is waited for instead.
Task<Answer> askBoth(Check& check, FetchRequest request) {
    request.probe = FetchRequest::Probe::Head;
    Answer head = co_await ask(check, request);
    // Only an error status without a usable reply leads to the GET, such as a 405 or 404. A
    // failure with no status at all (0) is below 400 and returns here, as a second request would
    // tell no more; attempts() decides whether to retry it.
    if (head.start || head.result.status < 400 || throttled(head.result) || check.stop.load())
        co_return head;
    // From here the GET's answer stands, even when it fails as well.
    request.probe = FetchRequest::Probe::FirstByte;
    Answer got = co_await ask(check, request);
    co_return got;
}

// The request points into check for its pool, caches and logins, so it must not be used after
// check is gone.
FetchRequest requestFor(const Check& check, const QString& url) {
    FetchRequest request;
    request.url = url;
    request.userAgent = check.settings.options.userAgent;
    request.network = check.settings.network;
    request.connections = &check.pool;
    request.caches = &check.caches;
    request.logins = check.logins.get();
    return request;
}

// The attempts of one line, with the run's politeness: the host's turn, its pauses and lowered limit.
Task<Answer> attempts(Check& check, const QString& url) {
    const DownloadOptions& options = check.settings.options;
    const QString host = HostKeyOf(url);
    const bool secure = QUrl(url).scheme() == u"https";
    const int most = options.retryFailed ? kMaxAttempts : 1;
    Answer answer;
    for (int attempt = 1;; ++attempt) {
        // Taken anew for each attempt, so a retry queues for its host again like any other line.
        HostWaits::Turn turn = co_await check.waits.take(host, check.stop, options.perHost);
        if (!turn) {
            // An empty turn means the stop came while waiting. The answer of an earlier attempt is
            // dropped and the line marked as cut, so lane() gives it no row.
            answer = Answer();
            answer.result.cut = true;
            answer.result.error = QStringLiteral("Transfer stopped");
            break;
        }
        co_await check.scheduler.loopFor(host, secure).enter();
        FetchRequest request = requestFor(check, url);
        request.ownConnection = check.pool.barred(host);
        answer = co_await askBoth(check, request);
        // Gives the turn back as soon as the asking is over; HEAD and GET shared the one turn.
        turn = {};
        if (answer.result.multiplexed)
            check.waits.setMultiplexed(host);
        const FetchResult& r = answer.result;
        // Stricter than throttled(): a 429 lowers the host's limit only when it came with
        // Retry-After.
        if ((r.status == 429 || r.status == 503) && r.retryAfterSec >= 0)
            check.waits.lowerLimit(host, options.perHost);
        if (answer.start || !r.transient || attempt >= most || check.stop.load())
            break;
        // The host's own wait goes first, up to the cap. Otherwise the wait doubles: with a
        // retryBaseMs of 500 it is 500, 1000 and 2000 ms after the first, second and third
        // attempt.
        const std::chrono::milliseconds delay =
            r.retryAfterSec >= 0
                ? std::chrono::milliseconds(
                      std::chrono::seconds(std::min(r.retryAfterSec, kMaxRetryAfterSec)))
                : std::chrono::milliseconds(check.settings.network.retryBaseMs << (attempt - 1));
        // The pause is set on the host instead of being slept here; the next round meets it in
        // take().
        check.waits.holdOff(host, delay);
    }
    co_return answer;
}

CheckedLine lineOf(const Answer& a, const QString& url, qsizetype lineNumber, bool keepUnicode) {
    CheckedLine c;
    c.lineNumber = lineNumber;
    c.address = url;
    c.status = a.result.status;
    c.finalAddress = a.finalAddress;
    if (a.start) {
        const BodyStart& s = *a.start;
        c.size = s.total;
        c.contentType = QString::fromLatin1(s.contentType);
        c.resumable = s.ranges;
        c.serverName = ServerOutputName(s.contentDisposition, s.address, keepUnicode);
    } else {
        c.error = a.result.error.isEmpty() ? QStringLiteral("No reply") : a.result.error;
    }
    // A reply can have headers and still be an error, so the status is looked at as well.
    c.dead = !a.start || c.status >= 400;
    // Judged by the address asked, not the final one, so a file address redirected to a login page
    // is still flagged. Dead lines are left out: the HTML of an error page is no second fault.
    c.htmlInsteadOfFile = !c.dead && HtmlInsteadOfFile(url, c.contentType);
    return c;
}

Task<void> lane(Check& check) {
    while (!check.stop.load()) {
        // Each lane may step past the end once; the counter then exceeds count, which does no
        // harm.
        const qsizetype index = check.next.fetch_add(1);
        if (index >= check.count)
            break;
        // A line that no longer exists is treated as a blank one and gets no row.
        const QString line = text::TrimControl(check.lines.line(index).value_or(QString()));
        if (line.isEmpty())
            continue;
        const QString url = RequestUrlFor(line);
        const Answer answer = co_await attempts(check, url);
        // A line the stop cut short was not asked: it has no row.
        if (answer.result.cut && !answer.start)
            continue;
        CheckedLine checked = lineOf(answer, url, index + 1, check.settings.options.keepUnicode);
        // The lane is suspended during the call, so checked, which lives in its frame, can be
        // passed by reference. It must come before the move below.
        if (check.lineChecked)
            co_await check.scheduler.onRunThread([&check, &checked] { check.lineChecked(checked); });
        // Locked only after the last co_await of the round: a coroutine may resume on another
        // thread, and a std::mutex must be unlocked by the thread that locked it.
        std::lock_guard lock(check.mutex);
        check.done.push_back(std::move(checked));
    }
}

} // namespace

QString CheckedLine::flagsText() const {
    QStringList flags;
    if (dead)
        flags << QStringLiteral("dead");
    if (htmlInsteadOfFile)
        flags << QStringLiteral("HTML instead of a file");
    if (sameAsLine > 0)
        flags << QStringLiteral("same as line %1").arg(sameAsLine);
    return flags.join(QStringLiteral("; "));
}

QString CheckSummary::text() const {
    QString t = QStringLiteral("%1 line%2: %3 dead, %4 HTML instead of a file, %5 duplicate%6; %7 known")
                    .arg(lines)
                    .arg(lines == 1 ? "" : "s")
                    .arg(dead)
                    .arg(html)
                    .arg(duplicates)
                    .arg(duplicates == 1 ? "" : "s")
                    .arg(ByteCountText(totalSize));
    if (unknownSize > 0)
        t += QStringLiteral(" (%1 of unknown size)").arg(unknownSize);
    t += freeBytes ? QStringLiteral(", %1 free").arg(ByteCountText(*freeBytes))
                   : QStringLiteral(", free space unknown");
    if (!fits)
        t += QStringLiteral(": not enough space");
    // SummarizeCheck leaves stopped false, so these words appear only when the caller has set it.
    if (stopped)
        t += QStringLiteral("; stopped before every line was checked");
    return t;
}

bool HtmlInsteadOfFile(const QString& address, const QString& contentType) {
    // Drops parameters, so "text/html; charset=utf-8" compares as "text/html".
    const QString type = contentType.section(u';', 0, 0).trimmed();
    if (type.compare(QLatin1StringView("text/html"), Qt::CaseInsensitive) != 0)
        return false;
    const QString path = QUrl(address).path();
    const QString segment = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = segment.lastIndexOf(u'.');
    // No dot, only a leading one (".profile") or a trailing one: the address names no kind of
    // file.
    if (dot <= 0 || dot == segment.size() - 1)
        return false;
    const QString ending = segment.mid(dot + 1);
    const bool word =
        std::all_of(ending.begin(), ending.end(), [](QChar ch) { return ch.isLetterOrNumber(); });
    // "/files/setup.tar.gz" ends in "gz" and counts as a file, "/index.PHP" is a page, and
    // "/wiki/Mr._Smith" has an underscore in its ending, so it names no kind.
    return word && ending.size() <= 8 && !pageEndings().contains(ending, Qt::CaseInsensitive);
}

void MarkSameAddresses(std::vector<CheckedLine>& lines) {
    // The earliest line must be met first, since the others are marked with its number.
    std::sort(lines.begin(), lines.end(),
              [](const CheckedLine& a, const CheckedLine& b) { return a.lineNumber < b.lineNumber; });
    QHash<QString, qsizetype> first;
    for (CheckedLine& line : lines) {
        line.sameAsLine = 0;
        // Without any reply the final address was never confirmed, so it is neither marked nor
        // remembered.
        if (line.status == 0 || line.finalAddress.isEmpty())
            continue;
        const auto at = first.constFind(line.finalAddress);
        if (at != first.constEnd())
            line.sameAsLine = at.value();
        else
            first.insert(line.finalAddress, line.lineNumber);
    }
}

CheckSummary SummarizeCheck(const std::vector<CheckedLine>& lines, const QString& folder) {
    CheckSummary s;
    s.lines = qsizetype(lines.size());
    for (const CheckedLine& line : lines) {
        // The counts overlap: a line that is dead and a duplicate adds to both.
        s.dead += line.dead;
        s.html += line.htmlInsteadOfFile;
        s.duplicates += line.sameAsLine > 0;
        if (line.dead || line.sameAsLine > 0)
            continue; // nothing is saved from it
        if (line.size >= 0)
            s.totalSize += line.size;
        else
            ++s.unknownSize;
    }
    s.freeBytes = FreeBytes(folder);
    QString error;
    // With nothing known to save, the list fits without asking about the folder, even if sizes are
    // unknown.
    s.fits = s.totalSize == 0 || RoomFor(folder, s.totalSize, error);
    return s;
}

std::vector<CheckedLine> CheckList(const LineSource& lines, const CheckSettings& settings,
                                   const std::atomic<bool>& stop,
                                   const std::function<void(const CheckedLine&)>& lineChecked) {
    InitNetwork();
    QString cookiesError; // the lines are asked without the cookies then, as a run would
    Check check(lines, settings, stop, lineChecked, cookiesError);
    check.count = lines.count();
    const int chosen = settings.options.connections;
    // Never more lanes than lines: three lines on automatic get three lanes, and an empty list
    // gets none.
    const qsizetype lanes = std::min<qsizetype>(chosen > 0 ? chosen : kAutomaticLanes, check.count);
    for (qsizetype i = 0; i < lanes; ++i)
        check.scheduler.spawn(lane(check), check.scheduler.nextLoop());
    // Also serves the lineChecked calls that lanes send to this thread. Once it returns no lane is
    // left, so done is moved out without the mutex.
    check.scheduler.serveUntilIdle();
    std::vector<CheckedLine> done = std::move(check.done);
    MarkSameAddresses(done);
    return done;
}

// The columns must keep the order in which CheckCsvRow writes them.
QByteArray CheckCsvHeader() {
    return "line number,address,HTTP status,final address,size,type,resumable,server name,flags\r\n";
}

QByteArray CheckCsvRow(const CheckedLine& c) {
    // With no status to show, the column holds the reason for the failure.
    const QString status = c.status ? QString::number(c.status) : c.error;
    // An unknown size is left empty rather than written as -1, and a dead line has neither "yes"
    // nor "no" for resumable.
    return QByteArray::number(c.lineNumber) + ',' + RunReport::csvField(c.address) + ',' +
           RunReport::csvField(status) + ',' + RunReport::csvField(c.finalAddress) + ',' +
           (c.size >= 0 ? QByteArray::number(c.size) : QByteArray()) + ',' +
           RunReport::csvField(c.contentType) + ',' + (c.dead ? "" : (c.resumable ? "yes" : "no")) + ',' +
           RunReport::csvField(c.serverName) + ',' + RunReport::csvField(c.flagsText()) + "\r\n";
}

QByteArray CheckCsv(const std::vector<CheckedLine>& lines) {
    QByteArray csv = CheckCsvHeader();
    for (const CheckedLine& line : lines)
        csv += CheckCsvRow(line);
    return csv;
}

} // namespace ornivex::engine
