// Retries of failures that may pass, connections kept for a run, and the report of a run.

#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "enginefixture.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QLocale>
#include <chrono>
#include <thread>

using namespace ornivex;
using namespace ornivex::test;

namespace {

using Clock = std::chrono::steady_clock;

class Retry : public EngineFixture {
protected:
    // Retrying is switched on here for the whole fixture, so a test that wants single attempts has
    // to turn retryFailed off again itself.
    Retry() {
        run.network.retryBaseMs = 200;
        options.update([](auto& o) { o.retryFailed = true; });
    }
};

TEST_F(Retry, AnUnavailableServerIsAskedAgainAfterItsRetryAfter) {
    // The handler counts the requests and stamps their times. Both stamps are taken before the
    // reply goes out, so they are set by the time DownloadUrl has read the 200 and returned.
    std::atomic<int> asked{0};
    Clock::time_point first{}, second{};
    route("/f.bin", [&](const Request&, Connection& c) {
        if (++asked == 1) {
            first = Clock::now();
            c.respond("HTTP/1.1 503 Service Unavailable", "busy", {"Retry-After: 1"});
        } else {
            second = Clock::now();
            c.respond("HTTP/1.1 200 OK", "finally");
        }
    });
    engine::DownloadUrl(run, qs(http.url("/f.bin")), false, 1);

    EXPECT_EQ(asked.load(), 2);
    // The server asked for 1 second; 900 ms leaves a tenth for clock and timer tolerance, yet
    // still fails if the header is ignored and the much shorter base of 200 ms is used.
    EXPECT_GE(second - first, std::chrono::milliseconds(900)) << "Retry-After was not waited for";
    EXPECT_EQ(dir.read("f.bin"), "finally");
    EXPECT_EQ(dir.entries(), QStringList{"f.bin"}) << "a failed attempt left a file";
    EXPECT_EQ(state.counters.Downloaded.load(), 1);
    EXPECT_EQ(state.counters.Errors.load(), 0);
    EXPECT_TRUE(host.errorLog().isEmpty());
    // A line gives one record however often it is asked for: attempts counts both requests, while
    // status is that of the last one, 200 and not 503.
    const auto records = state.report.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].attempts, 2);
    EXPECT_EQ(records[0].status, 200);
}

// The pause a server asks for, in each form of Retry-After that HTTP has known.
TEST_F(Retry, RetryAfterIsReadAsSecondsOrAsADate) {
    // The time must be in UTC because two of the forms below carry a literal GMT and asctime has
    // no zone at all.
    const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(10);
    // Day and month names in HTTP dates are English, so the C locale formats them whatever the
    // machine's own locale is.
    const QLocale c = QLocale::c();
    const std::string forms[] = {
        "10", c.toString(at, "ddd, dd MMM yyyy hh:mm:ss 'GMT'").toStdString(), // the one in use today
        c.toString(at, "dddd, dd-MMM-yy hh:mm:ss 'GMT'").toStdString(),        // RFC 850
        c.toString(at, "ddd MMM d hh:mm:ss yyyy").toStdString(),               // asctime
    };
    for (const std::string& form : forms) {
        SCOPED_TRACE(form);
        route("/busy", [form](const Request&, Connection& conn) {
            conn.respond("HTTP/1.1 503 Service Unavailable", "", {"Retry-After: " + form});
        });
        // The body does not matter here; returning true tells the fetch to go on, so that a
        // refused write cannot be the reason for the failure.
        struct Discard : engine::FetchSink {
            bool write(const char*, size_t) override { return true; }
        } discard;
        engine::FetchRequest request;
        request.url = qs(http.url("/busy"));
        request.network = network();
        // HttpGet is called directly rather than through DownloadUrl, so the parsed pause comes
        // back as a number and the test need not sit through it.
        const engine::FetchResult result = engine::HttpGet(request, discard);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.transient);
        // A date has whole seconds only, so up to one is lost in formatting and a little more
        // before it is read. Made at 12:00:00.9 it says 12:00:10; read at 12:00:01.1 that is 8.9
        // seconds ahead, or 8 when cut to whole seconds. The plain "10" sets the upper bound.
        EXPECT_GE(result.retryAfterSec, 8);
        EXPECT_LE(result.retryAfterSec, 10);
    }
}

TEST_F(Retry, OnlyFailuresThatMayPassAreTriedAgainAndOnlyTheLastIsLogged) {
    route("/missing", [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", ""); });
    route("/down",
          [](const Request&, Connection& c) { c.respond("HTTP/1.1 500 Internal Server Error", ""); });
    // The header promises 100 bytes but 40 arrive before the connection closes, which makes a
    // failure in the middle of a body although the status is 200.
    route("/cut", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n" + std::string(40, 'c'));
    });
    for (const char* path : {"/missing", "/down", "/cut"})
        engine::DownloadUrl(run, qs(http.url(path)), false);

    // Requests are counted per path as the server saw them, independent of what the engine reports
    // about its attempts.
    std::map<std::string, int> asked;
    for (const Request& r : http.requests())
        ++asked[r.target];
    EXPECT_EQ(asked["/missing"], 1);
    // Four requests are the first attempt and three retries; the 404 above is final and gets one.
    EXPECT_EQ(asked["/down"], 4);
    EXPECT_EQ(asked["/cut"], 4);
    // Errors counts lines, not attempts: nine requests failed (1 + 4 + 4), but three lines did.
    EXPECT_EQ(state.counters.Errors.load(), 3);
    // The third expected entry is the log's own, so this compares the first two texts exactly and
    // fixes the length at three. The wording for the cut body is left open apart from the attempt
    // count checked next. With fewer entries value(2) gives an empty string instead of reading out
    // of range, and the lengths then differ.
    EXPECT_EQ(host.errorLog(),
              (QStringList{"Download Error: HTTP/1.1 404 Not Found URL: " + qs(http.url("/missing")),
                           "Download Error: HTTP/1.1 500 Internal Server Error (4 attempts) URL: " +
                               qs(http.url("/down")),
                           host.errorLog().value(2)}));
    EXPECT_TRUE(host.errorLog().value(2).contains("(4 attempts) URL: "))
        << host.errorLog().value(2).toStdString();
    // The last attempt's cut body stays, as any cut body does; the earlier ones are gone.
    EXPECT_EQ(dir.entries(), QStringList{"cut.part"});

    // Without the option nothing is tried twice.
    http.resetStats();
    options.update([](auto& o) { o.retryFailed = false; });
    engine::DownloadUrl(run, qs(http.url("/down")), false);
    EXPECT_EQ(http.requestCount(), 1);
}

TEST_F(Retry, AThrottledHostIsLeftAloneByEveryWorker) {
    // Line 1 is throttled; worker 2 is busy with line 2 until the run has taken in the answer (it then
    // lowers the host's limit, and the pause follows at once), and then takes line 3, which must wait for
    // the host's pause as well.
    const QString key = "127.0.0.1:" + QString::number(http.port());
    // Two workers can have requests open at the same time, so the handler may run twice at once
    // and the list of arrivals needs a lock.
    std::mutex mutex;
    std::vector<std::pair<std::string, Clock::time_point>> seen;
    std::atomic<bool> throttled{false};
    route("/", [&](const Request& r, Connection& c) {
        {
            std::lock_guard lock(mutex);
            seen.emplace_back(r.target, Clock::now());
        }
        if (r.target == "/1" && !throttled.exchange(true))
            return (void)c.respond("HTTP/1.1 429 Too Many Requests", "", {"Retry-After: 2"});
        // The wait is bounded at 3000 turns of 10 ms, about 30 seconds, so a limit that is never
        // lowered ends in a failed check and not in a hang.
        if (r.target == "/2")
            for (int i = 0; i < 3000 && state.waits.loweredLimit(key) == 0; ++i)
                c.sleepMs(10);
        c.respond("HTTP/1.1 200 OK", r.target);
    });
    list.setLines({qs(http.url("/1")), qs(http.url("/2")), qs(http.url("/3"))});
    run.maxParallel = 2;
    options.update([](auto& o) { o.multiThreaded = true; });
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());

    EXPECT_EQ(state.counters.Downloaded.load(), 3);
    std::lock_guard lock(mutex);
    ASSERT_EQ(seen.size(), 4u);
    const auto throttledAt =
        std::find_if(seen.begin(), seen.end(), [](auto& s) { return s.first == "/1"; })->second;
    // Line 2 went out together with line 1; whatever went out after the pause began waited for its end.
    for (const auto& [target, at] : seen) {
        if (target != "/2" && at > throttledAt) {
            EXPECT_GE(at - throttledAt, std::chrono::milliseconds(1900))
                << target << " came during the pause";
        }
    }
}

TEST_F(Retry, StopEndsAWaitAtOnce) {
    route("/", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 503 Service Unavailable", "", {"Retry-After: 60"});
    });
    // The stop comes once the run has taken in the answer and is about to wait for the host.
    std::thread stopper([this] {
        const QString key = "127.0.0.1:" + QString::number(http.port());
        // Polling gives up after about 30 seconds and the stop is set all the same, so the
        // download below is ended even if the limit was never lowered.
        for (int i = 0; i < 6000 && state.waits.loweredLimit(key) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        state.StopRequested = true;
    });
    QElapsedTimer clock;
    clock.start();
    engine::DownloadUrl(run, qs(http.url("/wait.bin")), false, 7);
    const qint64 elapsed = clock.elapsed();
    // The thread uses the fixture through this and must have ended before the test does;
    // destroying a thread that is still joinable would also terminate the program.
    stopper.join();

    // The limit is generous for slow machines but only half of the 60 seconds asked for, so
    // sitting out the pause fails.
    EXPECT_LT(elapsed, 30000) << "the stop waited for the pause";
    EXPECT_EQ(http.requestCount(), 1);
    // A line stopped while waiting for its retry still counts as an error, though its record says
    // Stopped and not failed.
    EXPECT_EQ(state.counters.Errors.load(), 1);
    const auto records = state.report.records();
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].outcome, engine::LineRecord::Outcome::Stopped);
    EXPECT_EQ(records[0].lineNumber, 7);
}

// The parameter chooses the server: true runs the test over TLS, false over plain HTTP.
class KeptConnections : public EngineFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(KeptConnections, FewerConnectionsThanLinesAndNoCookieCarriedOver) {
    const bool tls = GetParam();
    TestServer& server = tls ? https : http;
    // Each reply sets a cookie named after its path, for example seen=f0 for /f0, so a request
    // that carried one over would show which reply it came from.
    route("/", [](const Request& r, Connection& c) {
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target, {"Set-Cookie: seen=" + r.target.substr(1)});
    });
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << qs(server.url("/f" + std::to_string(i)));
    list.setLines(lines);
    run.maxParallel = 2;
    options.update([](auto& o) {
        o.multiThreaded = true;
        o.keepConnections = true;
    });
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());

    EXPECT_EQ(state.counters.Downloaded.load(), 12);
    // Two workers need about one connection each; four allows for a reconnect or two and is still
    // far below the twelve lines.
    EXPECT_LE(server.connectionCount(), 4);
    for (const Request& r : server.requests())
        EXPECT_FALSE(r.hasHeader("Cookie")) << r.target << " carried " << r.header("Cookie");
    EXPECT_EQ(dir.read("f11"), "/f11");

    // Off: one connection per line, even where the server would keep it.
    server.resetStats();
    dir.clear();
    host.reset();
    options.update([](auto& o) { o.keepConnections = false; });
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(server.connectionCount(), 12);
}

INSTANTIATE_TEST_SUITE_P(Schemes, KeptConnections, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

// RFC 4180 fields of a CSV text, read back as a spreadsheet would.
std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    // There is always a current row to append to, so parsing starts with one empty row. For
    // example, a,"b""c" followed by CRLF gives one row with the fields a and b"c.
    std::vector<std::vector<std::string>> rows(1);
    std::string field;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one character and both are consumed; a
            // single one closes the quoted part. Commas and line breaks in there are ordinary
            // text.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"')
                field += '"', ++i;
            else if (c == '"')
                quoted = false;
            else
                field += c;
        } else if (c == '"') {
            quoted = true;
        } else if (c == ',') {
            // A field is stored only when a comma or CRLF follows it, so the text must end with
            // CRLF for its last field to appear.
            rows.back().push_back(field), field.clear();
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            rows.back().push_back(field), field.clear();
            rows.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    // The CRLF after the last record has already opened another row, which is dropped here; an
    // empty text thus gives no rows at all.
    if (rows.back().empty())
        rows.pop_back();
    return rows;
}

using RunReport = EngineFixture;

TEST_F(RunReport, ReadsBackAsCsv) {
    route("/ok", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "12345"); });
    // Quotes and a comma in the status line, and a comma in the address below, force the writer to
    // quote both fields.
    route("/gone", [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 \"Gone\", sorry", ""); });
    list.setLines({qs(http.url("/ok")), "", qs(http.url("/gone?a=1,b=2"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());

    const QString path = dir.file("report.csv");
    QString error;
    ASSERT_TRUE(state.report.writeCsv(path, error)) << error.toStdString();
    const auto rows = readCsv(dir.read("report.csv").toStdString());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0],
              (std::vector<std::string>{"line number", "line", "final file", "outcome", "HTTP status",
                                        "bytes written", "seconds", "attempts", "error", "note"}));
    EXPECT_EQ(rows[1][0], "1");
    EXPECT_EQ(rows[1][2], dir.file("ok").toStdString());
    EXPECT_EQ(rows[1][3], "downloaded");
    EXPECT_EQ(rows[1][4], "200");
    EXPECT_EQ(rows[1][5], "5");
    EXPECT_EQ(rows[1][7], "1");
    EXPECT_EQ(rows[2][0], "3");
    EXPECT_EQ(rows[2][1], http.url("/gone?a=1,b=2"));
    EXPECT_EQ(rows[2][2], "");
    EXPECT_EQ(rows[2][3], "failed");
    EXPECT_EQ(rows[2][4], "404");
    EXPECT_EQ(rows[2][8], "HTTP/1.1 404 \"Gone\", sorry");
    EXPECT_EQ(state.report.failedLines(), QStringList{qs(http.url("/gone?a=1,b=2"))});
}

TEST(RunReportCells, TextThatASpreadsheetWouldRunStaysText) {
    const struct {
        const char* text;
        const char* cell; // as read back
    } cases[] = {
        {"=HYPERLINK(\"http://x\")", "'=HYPERLINK(\"http://x\")"},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"\tcmd", "'\tcmd"},
        {"\rcmd", "'\rcmd"},
        {"http://a/=b", "http://a/=b"}, // only the first character counts
        {" =x", " =x"},
        {"", ""},
    };
    for (const auto& t : cases) {
        engine::LineRecord r;
        r.lineNumber = 1;
        // The same text goes into the three fields that can hold foreign text: line, error and
        // note, which are columns 1, 8 and 9 of the row.
        r.line = QString::fromUtf8(t.text);
        r.error = QString::fromUtf8(t.text);
        r.note = QString::fromUtf8(t.text);
        // The qualified name is needed: plain RunReport is the fixture alias above, not the
        // engine's report.
        const auto rows =
            readCsv((engine::RunReport::csvHeader() + engine::RunReport::csvRow(r)).toStdString());
        ASSERT_EQ(rows.size(), 2u) << t.text;
        for (const int column : {1, 8, 9})
            EXPECT_EQ(rows[1][size_t(column)], t.cell) << t.text << " in column " << column;
    }
}

} // namespace
