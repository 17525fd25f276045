// Kept connections whose server sends bytes that no request asked for: every line still gets the
// answer to its own request.

#include "engine/downloader.h"
#include "enginefixture.h"

#include <thread>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// When the unasked-for reply comes: with the reply before it, or a while later, once the next request
// may already be on its way.
enum class Stray { WithTheReply, Later };

class StrayReply : public EngineFixture,
                   public ::testing::WithParamInterface<std::tuple<bool, Stray, bool>> {};

TEST_P(StrayReply, NeverBecomesTheBodyOfAnotherLine) {
    const auto [tls, when, parallel] = GetParam();
    TestServer& server = tls ? https : http;
    route("/k/", [when](const Request& r, Connection& c) {
        const std::string evil = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nEVIL";
        c.holdSmallWrites(); // the real answer behind the stray one waits for its acknowledgement
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
        if (r.target != "/k/one.bin")
            return;
        if (when == Stray::Later)
            c.sleepMs(50);
        c.write(evil);
    });
    const QStringList names{"one.bin", "two.bin", "three.bin", "four.bin", "five.bin"};
    QStringList lines;
    for (const QString& name : names)
        lines << qs(server.url("/k/" + name.toStdString()));
    list.setLines(lines);
    run.maxParallel = 2;
    // The server's real answer may come late on a loaded machine: a wait that does not depend on it.
    run.network.strayWaitMs = 20;
    run.network.strayWaitLeastUs = 20000;
    options.update([parallel](auto& o) {
        o.keepConnections = true;
        o.multiThreaded = parallel;
    });

    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        dir.clear();
        host.reset();
        state.counters.reset(0);
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        EXPECT_EQ(state.counters.Downloaded.load(), names.size());
        EXPECT_EQ(state.counters.Errors.load(), 0);
        EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
        for (const QString& name : names)
            EXPECT_EQ(dir.read(name), "/k/" + name.toUtf8()) << name.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StrayReply,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(Stray::WithTheReply, Stray::Later),
                                            ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Https" : "Http") +
                                    (std::get<1>(info.param) == Stray::Later ? "Later" : "WithTheReply") +
                                    (std::get<2>(info.param) ? "Parallel" : "Sequential");
                         });

} // namespace

namespace {

// A server that sends an unasked-for reply after every fifth reply on a connection, once the client's
// next request is on its way, and from then on answers each request only when the one after it has come:
// the connection is one reply behind for as long as it lives, and only an answer too many at its end
// shows it. No short wait for stray bytes can see it.
class LateStray : public EngineFixture, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(LateStray, NoLineKeepsAReplyOfAConnectionThatTurnedOutShifted) {
    const auto [tls, inFlight] = GetParam();
    TestServer& server = tls ? https : http;
    // How long the server waits for a next request before it sends what it owes; far below the quiet
    // time after which the run takes a connection's silence for being in step.
    constexpr int kNextRequestCapMs = 200;
    route("/s/", [](const Request& r, Connection& c) {
        thread_local int replies = 0; // the server has a thread per connection
        thread_local bool behind = false;
        thread_local std::string owed; // the target whose answer this request will read
        if (behind) {
            if (!owed.empty())
                c.respondKeepAlive("HTTP/1.1 200 OK", owed);
            owed = r.target;
            c.keepOpen();
            if (!c.waitForRequest(kNextRequestCapMs)) {
                c.respondKeepAlive("HTTP/1.1 200 OK", owed); // the answer too many
                owed.clear();
                behind = false;
            }
            return;
        }
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
        if (++replies % 5 == 0) {
            c.waitForRequest(kNextRequestCapMs);
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nEVIL");
            behind = true;
        }
    });
    constexpr int kLines = 24;
    QStringList lines;
    for (int i = 0; i < kLines; ++i)
        lines << qs(server.url("/s/" + std::to_string(i) + ".bin"));
    list.setLines(lines);
    run.maxParallel = inFlight;
    // Ten times what the server waits before its answer too many; waited once, at the end of the run.
    run.network.confirmQuietMs = 2000;
    options.update([inFlight = inFlight](auto& o) {
        o.keepConnections = true;
        o.multiThreaded = inFlight > 1;
    });

    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Downloaded.load(), kLines);
    EXPECT_EQ(state.counters.Errors.load(), 0);
    EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
    for (int i = 0; i < kLines; ++i) {
        const QString name = QString::number(i) + QStringLiteral(".bin");
        EXPECT_EQ(dir.read(name), "/s/" + name.toUtf8()) << name.toStdString();
    }
    // Every line is reported once, and the host's connections stop being reused, which is said once.
    const QList<engine::LineRecord> records = state.report.records();
    ASSERT_EQ(records.size(), kLines);
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(records[i].lineNumber, i + 1);
    ASSERT_EQ(host.notices().size(), 1) << host.notices().join('\n').toStdString();
    EXPECT_TRUE(host.notices().front().contains("no longer reused"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LateStray, ::testing::Combine(::testing::Bool(), ::testing::Values(1, 8)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Https" : "Http") + "InFlight" +
                                    std::to_string(std::get<1>(info.param));
                         });

// A server that closes every connection a moment after its reply, without saying so (as one whose
// keep-alive time runs out): requests that went out on such a connection meanwhile find it closed. Each
// is sent once more on a new connection, which is no retry.
TEST_F(EngineFixture, ARequestOnAConnectionTheServerClosedGoesOutAgain) {
    route("/c/", [](const Request& r, Connection& c) {
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
        c.sleepMs(1);
        c.endAbruptly(false);
    });
    for (const bool tls : {false, true}) {
        SCOPED_TRACE(tls);
        TestServer& server = tls ? https : http;
        constexpr int kLines = 200;
        QStringList lines;
        for (int i = 0; i < kLines; ++i)
            lines << qs(server.url("/c/" + std::to_string(i) + ".bin"));
        list.setLines(lines);
        options.update([](auto& o) {
            o.keepConnections = true;
            o.multiThreaded = true;
            o.connections = 64;
            o.perHost = 64;
            o.retryFailed = false;
        });
        dir.clear();
        host.reset();
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        EXPECT_EQ(state.counters.Errors.load(), 0) << host.errorLog().join('\n').toStdString();
        EXPECT_EQ(state.counters.Downloaded.load(), kLines);
        for (int i = 0; i < kLines; i += 37) {
            const QString name = QString::number(i) + QStringLiteral(".bin");
            EXPECT_EQ(dir.read(name), "/c/" + name.toUtf8()) << name.toStdString();
        }
        for (const engine::LineRecord& r : state.report.records())
            EXPECT_EQ(r.attempts, 1) << r.line.toStdString();
    }
}

} // namespace

namespace {

// A connection that is never quiet, since the next line takes it at once, still gets its verdict once
// it is too old to be reused: its lines are reported while the run goes on, not only at its end.
TEST_F(EngineFixture, ABusyConnectionsLinesAreReportedBeforeTheRunEnds) {
    std::atomic<bool> release{false};
    route("/b/", [&release](const Request& r, Connection& c) {
        if (r.target == "/b/last.bin")
            for (int waited = 0; !release && waited < 30000; waited += 10)
                c.sleepMs(10);
        else
            c.sleepMs(50);
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
    });
    QStringList lines;
    // At least 5 s of lines: the connection grows too old for reuse after 2 s, and the lines after that
    // give its verdict time to come and be reported.
    for (int i = 0; i < 100; ++i)
        lines << qs(http.url("/b/" + std::to_string(i) + ".bin"));
    lines << qs(http.url("/b/last.bin"));
    list.setLines(lines);
    run.network.keptConnectionLifetimeSec = 1;
    run.network.confirmQuietMs = 100;
    options.update([](auto& o) {
        o.keepConnections = true;
        o.multiThreaded = false;
    });
    engine::TDownloader::Start(run);
    // The last line waits until lines before it have been reported, which only a verdict before the
    // run's end can do.
    const auto reported = [this] {
        return state.report.records().size();
    };
    for (int waited = 0; reported() < 2 && waited < 30000; waited += 10)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_GE(reported(), 2);
    EXPECT_EQ(host.finishedCount(), 0);
    release = true;
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Downloaded.load(), lines.size());
    EXPECT_EQ(state.report.records().size(), lines.size());
}

} // namespace
