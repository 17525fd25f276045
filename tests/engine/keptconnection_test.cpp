// Kept connections whose server sends bytes that no request asked for: every line still gets the
// answer to its own request.

#include "engine/connectionpool.h"
#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "enginefixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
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

// A server that answers the request after the first on a connection with a redirect to another server
// that nobody asked for and, right behind it, the real answer: with the redirect, or once the client has
// read the redirect's headers (then the rest of the redirect and the answer come as two writes, over TLS
// two records, so that the answer is still unread when the redirect has been read). The line must not be
// saved with what the redirect leads to.
class StrayBehindARedirect : public EngineFixture,
                             public ::testing::WithParamInterface<std::tuple<bool, Stray>> {};

TEST_P(StrayBehindARedirect, IsNotTakenForTheLinesAnswer) {
    const auto [tls, when] = GetParam();
    TestServer& server = tls ? https : http;
    TestServer elsewhere;
    elsewhere.route("/", [](const Request& r, Connection& c) { c.respond("HTTP/1.1 200 OK", r.target); });
    const std::string redirect = "HTTP/1.1 302 Found\r\nLocation: " + elsewhere.url("/elsewhere.bin") +
                                 "\r\nContent-Length: 5\r\n\r\n";
    route("/r/", [this, when, redirect](const Request& r, Connection& c) {
        thread_local bool answered = false; // the server has a thread per connection
        if (answered) {
            answered = false;
            c.keepOpen(); // this request got its answer already
            return;
        }
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
        if (r.target != "/r/first.bin" || !c.waitForRequest(10000))
            return;
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 11\r\n\r\n/r/next.bin";
        if (when == Stray::WithTheReply) {
            c.write(redirect + "moved" + answer);
        } else {
            c.write(redirect);
            for (int waited = 0; host.redirects().isEmpty() && waited < 10000; waited += 5)
                c.sleepMs(5);
            c.write("moved");
            c.write(answer);
        }
        answered = true;
    });
    list.setLines({qs(server.url("/r/first.bin")), qs(server.url("/r/next.bin"))});
    options.update([](auto& o) {
        o.keepConnections = true;
        o.multiThreaded = false; // the second line goes out on the first one's connection
    });

    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Downloaded.load(), 2);
    EXPECT_EQ(state.counters.Errors.load(), 0);
    EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
    EXPECT_EQ(dir.read("first.bin"), "/r/first.bin");
    EXPECT_EQ(dir.read("next.bin"), "/r/next.bin");
}

INSTANTIATE_TEST_SUITE_P(Cases, StrayBehindARedirect,
                         ::testing::Combine(::testing::Bool(),
                                            ::testing::Values(Stray::WithTheReply, Stray::Later)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Https" : "Http") +
                                    (std::get<1>(info.param) == Stray::Later ? "Later" : "WithTheReply");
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
    // Counted over all connections: however the lines spread over them, every fifth reply has a stray
    // behind it.
    auto replies = std::make_shared<std::atomic<int>>(0);
    route("/s/", [replies](const Request& r, Connection& c) {
        thread_local bool behind = false; // the server has a thread per connection
        thread_local std::string owed;    // the target whose answer this request will read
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
        if (++*replies % 5 == 0) {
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

// The local ports of this process's open connections to a port of 127.0.0.1.
std::set<int> openConnectionsTo(int port) {
    std::set<int> locals;
    for (const QFileInfo& entry :
         QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::Files | QDir::System)) {
        sockaddr_in local{}, peer{};
        socklen_t localSize = sizeof local, peerSize = sizeof peer;
        const int fd = entry.fileName().toInt();
        if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
            ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
            local.sin_family == AF_INET && ntohs(peer.sin_port) == port)
            locals.insert(ntohs(local.sin_port));
    }
    return locals;
}

// A request that went out on a reused connection which the server then closed without an answer is sent
// again by the HTTP library itself, on a new connection. The connection it gave up is the run's to close
// (its pool closes sockets, keeping one open while a fetch holds it): it must be closed during the run,
// once quiet, not kept open to the run's end, one more with every such request.
TEST_F(EngineFixture, AConnectionTheHttpLibraryGaveUpIsClosedDuringTheRun) {
    http.route("/d/", [](const Request& r, Connection& c) {
        thread_local int requests = 0; // the server has a thread per connection
        if (++requests == 1)
            c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
        else
            c.endAbruptly(false);
    });
    https.route("/p/",
                [](const Request& r, Connection& c) { c.respondKeepAlive("HTTP/1.1 200 OK", r.target); });
    state.connections = std::make_shared<engine::ConnectionPool>(std::chrono::milliseconds(10));
    state.scheduler = std::make_shared<engine::Scheduler>(1);
    options.update([](auto& o) { o.overwrite = true; });

    engine::DownloadUrl(run, qs(http.url("/d/first.bin")), false);
    const std::set<int> first = openConnectionsTo(http.port());
    ASSERT_EQ(first.size(), 1u);
    engine::DownloadUrl(run, qs(http.url("/d/second.bin")), false); // on the first line's connection
    EXPECT_EQ(dir.read("second.bin"), "/d/second.bin");
    EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
    // Lines to another server, each of which has the pool look at its connections.
    QElapsedTimer clock;
    clock.start();
    while (openConnectionsTo(http.port()).count(*first.begin()) && clock.elapsed() < 20000) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        engine::DownloadUrl(run, qs(https.url("/p/look.bin")), false);
    }
    EXPECT_EQ(openConnectionsTo(http.port()).count(*first.begin()), 0u);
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
