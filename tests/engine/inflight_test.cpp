// Many lines in flight: the run's bound and each host's limit hold, HTTP/2 streams share a connection
// and every file is whole, the speed limit holds, and a stop ends every transfer.

#include "engine/downloader.h"
#include "enginefixture.h"
#include "nginxserver.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// The requests a server is answering at once, and the most it ever was.
struct Concurrency {
    std::atomic<int> active{0}, peak{0};
    void enter() {
        const int now = ++active;
        for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
    }
    void leave() { --active; }
};

using InFlight = EngineFixture;

TEST_F(InFlight, NeitherTheRunsBoundNorAHostsLimitIsExceeded) {
    Concurrency served;
    // The first requests are held until `least` are in at once, which the run must reach however slowly
    // its workers start. Counted around the pause only: a handler that has answered may still be ending
    // while the worker that read the answer already asks for its next line.
    std::atomic<int> least{0};
    route("/", [&](const Request& r, Connection& c) {
        served.enter();
        for (int i = 0; i < 3000 && served.peak.load() < least.load(); ++i)
            c.sleepMs(10);
        c.sleepMs(200);
        served.leave();
        c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
    });
    QStringList lines;
    for (int i = 0; i < 24; ++i)
        lines << qs(http.url("/f" + std::to_string(i)));
    list.setLines(lines);
    const struct {
        int connections, perHost;
        bool keep;
        int most, least; // of transfers at the server at once
    } cases[] = {
        {3, 64, false, 3, 2}, {8, 64, false, 8, 5}, {8, 64, true, 8, 5},
        {8, 2, false, 2, 2},  {8, 2, true, 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "connections " << c.connections << ", per host " << c.perHost
                                          << (c.keep ? ", kept" : ""));
        served.peak = 0;
        least = c.least;
        dir.clear();
        host.reset();
        options.update([&](auto& o) {
            o.multiThreaded = true;
            o.keepConnections = c.keep;
            o.connections = c.connections;
            o.perHost = c.perHost;
        });
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        EXPECT_EQ(state.counters.Downloaded.load(), 24);
        EXPECT_LE(served.peak.load(), c.most);
        EXPECT_GE(served.peak.load(), c.least);
        EXPECT_EQ(dir.read("f7"), "/f7");
    }
}

// A host that answers 429 or 503 with Retry-After takes half as many transfers for the rest of the run;
// another host keeps the run's limit.
TEST_F(InFlight, AHostThatAsksToSlowDownGetsALowerLimit) {
    route("/busy", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 429 Too Many Requests", "later", {"Retry-After: 0"});
    });
    route("/calm",
          [](const Request&, Connection& c) { c.respond("HTTP/1.1 503 Service Unavailable", "down"); });
    list.setLines({qs(http.url("/busy")), qs(https.url("/calm"))});
    options.update([](auto& o) { o.perHost = 6; });
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Errors.load(), 2);
    EXPECT_EQ(state.waits.loweredLimit("127.0.0.1:" + QString::number(http.port())), 3);
    EXPECT_EQ(state.waits.loweredLimit("127.0.0.1:" + QString::number(https.port())), 0);

    // Halved each time, never below one.
    engine::HostWaits waits;
    for (int expected : {3, 1, 1}) {
        waits.lowerLimit("h", 6);
        EXPECT_EQ(waits.loweredLimit("h"), expected);
    }
    // A lowered limit holds even where transfers share one connection.
    waits.setMultiplexed("h");
    std::atomic<bool> stop{false}, second{false};
    engine::HostWaits::Turn first;
    const auto takeFirst = [&]() -> engine::Task<void> {
        first = co_await waits.take("h", stop, 6);
    };
    const auto takeSecond = [&]() -> engine::Task<void> {
        const engine::HostWaits::Turn turn = co_await waits.take("h", stop, 6);
        second = bool(turn);
    };
    engine::Scheduler scheduler(1);
    scheduler.spawn(takeFirst(), scheduler.firstLoop());
    scheduler.serveUntilIdle();
    ASSERT_TRUE(first);
    // One loop resumes its jobs in the order they came: by the time the look runs, the second job has
    // gone as far as it can, which is into the wait.
    std::atomic<bool> looked{false}, secondBeforeRelease{true};
    const auto look = [&]() -> engine::Task<void> {
        secondBeforeRelease = second.load();
        looked = true;
        co_return;
    };
    scheduler.spawn(takeSecond(), scheduler.firstLoop());
    scheduler.spawn(look(), scheduler.firstLoop());
    while (!looked.load())
        std::this_thread::yield();
    EXPECT_FALSE(secondBeforeRelease.load());
    first = {}; // the turn given back wakes the waiting job
    scheduler.serveUntilIdle();
    EXPECT_TRUE(second.load());
}

// Over TLS with kept connections, transfers to a server that offers HTTP/2 are streams of one connection;
// without kept connections each line has an HTTP/1.1 connection of its own. Either way every file is
// whole.
TEST_F(InFlight, HttpTwoStreamsShareOneConnectionAndEveryFileIsWhole) {
    if (!NginxServer::Installed())
        GTEST_SKIP() << "nginx is not installed";
    NginxServer nginx;
    ASSERT_TRUE(nginx.running()) << nginx.failure();
    QStringList lines;
    std::map<QString, QByteArray> bodies;
    for (int i = 0; i < 40; ++i) {
        const QString name = QStringLiteral("f%1.bin").arg(i);
        QByteArray body(qsizetype(1 + QRandomGenerator::global()->bounded(300 * 1024)), Qt::Uninitialized);
        for (char& b : body)
            b = char(QRandomGenerator::global()->generate());
        QFile file(nginx.root() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(body);
        bodies[name] = body;
        lines << qs(nginx.url("/" + name.toStdString()));
    }
    list.setLines(lines);
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "a connection per line");
        const size_t before = nginx.served().size();
        dir.clear();
        host.reset();
        options.update([&](auto& o) {
            o.multiThreaded = true;
            o.keepConnections = keep;
            o.connections = 16;
        });
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        EXPECT_EQ(state.counters.Downloaded.load(), 40) << host.errorLog().join('\n').toStdString();
        for (const auto& [name, body] : bodies)
            EXPECT_TRUE(dir.read(name) == body) << name.toStdString();
        const std::vector<NginxServer::Served> all = nginx.served();
        ASSERT_EQ(all.size(), before + 40);
        std::set<std::string> connections;
        for (size_t i = before; i < all.size(); ++i) {
            EXPECT_EQ(all[i].protocol, keep ? "HTTP/2.0" : "HTTP/1.1");
            connections.insert(all[i].connection);
        }
        EXPECT_EQ(connections.size(), keep ? 1u : 40u);
    }
}

// The run's speed limit is shared by its transfers: four files of 1 MiB take as long as one of 4 MiB.
TEST_F(InFlight, TheSpeedLimitHoldsForTheWholeRun) {
    // Outlives the test: the server's threads, which read it, end only with the fixture.
    static const QByteArray whole(4 * 1024 * 1024, 'w');
    route("/", [](const Request& r, Connection& c) {
        const qsizetype size = r.target.rfind("/big", 0) == 0 ? whole.size() : whole.size() / 4;
        c.respondKeepAlive("HTTP/1.1 200 OK", std::string_view(whole.constData(), size_t(size)));
    });
    const struct {
        int files;
        bool keep;
        const char* path;
    } cases[] = {{1, false, "/big"}, {4, false, "/part"}, {4, true, "/part"}};
    constexpr int kLimitKiB = 2048; // 4 MiB in 2 s
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.files << " files" << (c.keep ? ", kept" : ""));
        QStringList lines;
        for (int i = 0; i < c.files; ++i)
            lines << qs(http.url(c.path + std::to_string(i)));
        list.setLines(lines);
        dir.clear();
        host.reset();
        options.update([&](auto& o) {
            o.multiThreaded = true;
            o.keepConnections = c.keep;
            o.limitRateKiB = kLimitKiB;
        });
        QElapsedTimer clock;
        clock.start();
        engine::TDownloader::Start(run);
        ASSERT_TRUE(host.waitFinished());
        const double seconds = clock.elapsed() / 1000.0;
        EXPECT_EQ(state.counters.Downloaded.load(), c.files);
        const double expected = double(whole.size()) / (kLimitKiB * 1024.0);
        EXPECT_GE(seconds, 0.9 * expected);
        for (const QString& name : dir.entries())
            EXPECT_EQ(dir.read(name).size(), whole.size() / c.files) << name.toStdString();
    }
}

// STOP with 64 transfers in flight ends every one of them; no body gets its final name.
class StopInFlight : public EngineFixture, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

// The threads of this process that are not the test server's.
int ThreadsBesideTheServer() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        count += name != TestServer::kThreadName;
    }
    return count;
}

TEST_P(StopInFlight, EndsEveryTransfer) {
    const auto [keep, tls] = GetParam();
    std::atomic<int> started{0}, left{0};
    // Each body trickles for a minute unless the client leaves.
    route("/", [&](const Request&, Connection& c) {
        ++started;
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n");
        for (int i = 0; i < 3000; ++i) {
            if (!c.write("x") || c.peerClosed()) {
                ++left;
                return;
            }
            c.sleepMs(20);
        }
    });
    QStringList lines;
    for (int i = 0; i < 64; ++i)
        lines << qs((tls ? https : http).url("/s" + std::to_string(i)));
    list.setLines(lines);
    options.update([keep](auto& o) {
        o.multiThreaded = true;
        o.keepConnections = keep;
        o.connections = 64;
        o.perHost = 64;
    });
    engine::TDownloader::Start(run);
    for (int i = 0; i < 3000 && started.load() < 64; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(started.load(), 64);
    // 64 transfers in flight on a few loops, not a thread each: beside the server's, the process holds
    // the test's own thread, the run's, its loops (one per processor, at most four) and what a library or
    // a sanitizer keeps for itself. A thread per transfer would make it over 64.
    EXPECT_LE(ThreadsBesideTheServer(), 12);
    state.StopRequested = true;
    ASSERT_TRUE(host.waitFinished(std::chrono::seconds(30)));
    // The stop ended the transfers: the client left every one long before its body could have ended.
    for (int i = 0; i < 3000 && left.load() < 64; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(left.load(), 64);
    EXPECT_EQ(state.counters.Errors.load(), 64);
    EXPECT_EQ(state.counters.Downloaded.load(), 0);
    for (const QString& name : dir.entries())
        EXPECT_TRUE(name.endsWith(".part")) << name.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, StopInFlight, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Kept" : "ConnectionPerLine") +
                                    (std::get<1>(info.param) ? "Https" : "Http");
                         });

} // namespace
