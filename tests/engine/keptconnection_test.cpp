// Kept connections whose server sends bytes that no request asked for: every line still gets the
// answer to its own request.

#include "engine/downloader.h"
#include "enginefixture.h"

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
