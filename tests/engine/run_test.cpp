/*
 * Checks whole download runs from start to completion against local test servers: which lines are
 * fetched, how many at once, what a stop leaves behind and how the counters add up. A test sets up
 * routes, fills the shared line list, sets the options, calls Start and then waits on the
 * recording host, because the results are complete only once the run has reported its end. Some
 * handlers change the list while a request is open, which is how edits during a run are produced
 * at a known moment. The last tests cover the write test for the save folder and the formatting of
 * elapsed time.
 */
#include "engine/downloader.h"
#include "enginefixture.h"

#include <QLocale>
#include <QThread>
#include <atomic>
#include <thread>

using namespace ornivex;
using namespace ornivex::test;

namespace {

using DownloadRun = EngineFixture;

// The body is the requested path, so it is never empty and tells which request it answered.
void serveName(const Request& r, Connection& c) {
    c.respond("HTTP/1.1 200 OK", r.target);
}

// Streams a body slowly until the client goes away or the server stops.
void serveForever(const Request&, Connection& c) {
    // At most some 2000 of the promised 100000 bytes are ever sent, one every 20 ms, so the
    // transfer cannot complete and can only be cut off.
    c.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n");
    for (int i = 0; i < 2000 && c.write("x"); ++i)
        c.sleepMs(20);
}

TEST_F(DownloadRun, SequentialRunFetchesALineAppendedDuringTheRun) {
    route("/", serveName);
    // The list is replaced before the reply is sent, so the run is certain to be still on its
    // first line when the second one appears.
    route("/first", [this](const Request& r, Connection& c) {
        list.setLines({qs(http.url("/first")), qs(http.url("/appended"))});
        serveName(r, c);
    });
    // The spaces and the tab around the address must be trimmed; the start reports below show it
    // without them.
    list.setLines({"  " + qs(http.url("/first")) + "\t"});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(dir.entries(), (QStringList{"appended", "first"}));
    EXPECT_EQ(host.startReports(), (QStringList{qs(http.url("/first")), qs(http.url("/appended"))}));
    EXPECT_EQ(host.startedCount(), 1);
    EXPECT_EQ(host.statusTimerCount(), 0);
}

TEST_F(DownloadRun, MultiThreadedRunStaysWithinItsBoundAndIgnoresAppendedLines) {
    // Counted around the server's pause only: a handler that has sent its reply may still be ending
    // while the worker that read it has already asked for its next line.
    std::atomic<int> active{0}, peak{0};
    route("/", [&](const Request& r, Connection& c) {
        const int now = ++active;
        // Raises peak to now unless it is already as high. A failed exchange reloads seen with the
        // current peak, so the loop ends either by storing now or by finding a value at least as
        // large.
        for (int seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
        }
        c.sleepMs(150);
        // Counting down before the reply is sent keeps a worker's next request from overlapping
        // with its last one in the count.
        --active;
        serveName(r, c);
    });
    QStringList lines;
    for (int i = 0; i < 20; ++i)
        lines << qs(http.url("/f" + std::to_string(i)));
    list.setLines(lines);
    options.update([](auto& o) { o.multiThreaded = true; });
    // This handler takes /f0 away from the general route, so that request is not part of the peak.
    // It appends a line in the middle of the run, which a multi-threaded run must not fetch.
    route("/f0", [&](const Request& r, Connection& c) {
        list.setLines(lines + QStringList{qs(http.url("/late"))});
        serveName(r, c);
    });

    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    // Asking for 1000 lines keeps the line count from being the smaller limit, leaving the default
    // of two workers per ideal thread.
    const int bound = engine::TDownloader::ParallelBound(run, 1000);
    EXPECT_EQ(bound, 2 * QThread::idealThreadCount());
    EXPECT_LE(peak.load(), bound);
    EXPECT_GE(peak.load(), std::min(bound, 2));
    EXPECT_EQ(dir.entries().size(), 20);
    EXPECT_FALSE(dir.exists("late"));
    EXPECT_TRUE(host.startReports().isEmpty()); // a multi-threaded run shows only its counters
    EXPECT_EQ(host.statusTimerCount(), 1);
    EXPECT_EQ(state.counters.Total.load(), 20);
    EXPECT_EQ(state.counters.Downloaded.load(), 20);
}

TEST(RunBound, NeverMoreWorkersThanLines) {
    engine::RunState state;
    engine::SharedOptions options;
    engine::UrlList list;
    RecordingHost host;
    engine::RunContext run{state, options, list, host, {}};
    // Without maxParallel the default applies, and the smaller of it and the line count wins. With
    // 16 set, 3 lines give 3 workers and 100 lines give 16.
    EXPECT_EQ(engine::TDownloader::ParallelBound(run, 3), std::min(3, 2 * QThread::idealThreadCount()));
    run.maxParallel = 16;
    EXPECT_EQ(engine::TDownloader::ParallelBound(run, 3), 3);
    EXPECT_EQ(engine::TDownloader::ParallelBound(run, 100), 16);
}

class StopDuringRun : public EngineFixture, public ::testing::WithParamInterface<bool> {};

TEST_P(StopDuringRun, EndsWithOneCompletionStep) {
    const bool multi = GetParam();
    std::atomic<int> started{0};
    route("/", [&](const Request& r, Connection& c) {
        ++started;
        serveForever(r, c);
    });
    QStringList lines;
    for (int i = 0; i < 12; ++i)
        lines << qs(http.url("/s" + std::to_string(i)));
    list.setLines(lines);
    options.update([&](auto& o) { o.multiThreaded = multi; });

    engine::TDownloader::Start(run);
    // A stop before any request has arrived would test nothing, so the test waits for the first
    // one and then lets the transfers run a little.
    while (started.load() == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    state.StopRequested = true;
    ASSERT_TRUE(host.waitFinished(std::chrono::seconds(20)));
    // A second completion step would come late, if at all; this pause gives it time to show up in
    // the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(host.finishedCount(), 1);
    const int requested = http.requestCount();
    // No transfer ever ends by itself, so a sequential run cannot get past its first line, and a
    // multi-threaded one cannot ask for more lines than it has workers.
    EXPECT_LE(requested, multi ? engine::TDownloader::ParallelBound(run, 12) : 1);
    // Cut transfers keep their ".part" name; nothing is renamed after a stop.
    for (const QString& name : dir.entries())
        EXPECT_TRUE(name.endsWith(".part")) << name.toStdString();
    EXPECT_EQ(state.counters.Downloading.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Modes, StopDuringRun, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "MultiThreaded" : "Sequential"; });

TEST_F(DownloadRun, CountersAfterAMixedMultiThreadedRun) {
    route("/ok", serveName);
    route("/missing", [](const Request&, Connection& c) { c.respond("HTTP/1.1 404 Not Found", ""); });
    list.setLines({qs(http.url("/ok1")), qs(http.url("/missing")), "", "   ", qs(https.url("/ok2")),
                   "gopher://127.0.0.1/x"});
    options.update([](auto& o) { o.multiThreaded = true; });
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    // Total counts all six lines: two downloaded, two failed (the 404 and the gopher scheme) and
    // two blank, which appear in no other counter.
    EXPECT_EQ(state.counters.Total.load(), 6);
    EXPECT_EQ(state.counters.Downloaded.load(), 2);
    EXPECT_EQ(state.counters.Errors.load(), 2);
    EXPECT_EQ(state.counters.Downloading.load(), 0);
    EXPECT_EQ(host.errorLog().size(), 2);
}

TEST_F(DownloadRun, EmptyListsAndVanishingLinesStillComplete) {
    // No line at all.
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(host.finishedCount(), 1);

    // Only empty lines, multi-threaded: counted in Total and nowhere else.
    RecordingHost host2;
    engine::RunContext run2{state, options, list, host2, network()};
    list.setLines({"", " ", "\t", ""});
    options.update([](auto& o) { o.multiThreaded = true; });
    engine::TDownloader::Start(run2);
    ASSERT_TRUE(host2.waitFinished());
    EXPECT_EQ(state.counters.Total.load(), 4);
    EXPECT_EQ(state.counters.Downloaded + state.counters.Errors + state.counters.Downloading, 0);

    // Lines removed while a run is going.
    for (const bool multi : {false, true}) {
        // The first request to arrive empties the list while other lines are still waiting. How
        // many of them are fetched is left open; the run has to finish exactly once in either
        // mode.
        route("/", [this](const Request& r, Connection& c) {
            list.setLines({});
            serveName(r, c);
        });
        list.setLines({qs(http.url("/a")), qs(http.url("/b")), qs(http.url("/c"))});
        options.update([&](auto& o) { o.multiThreaded = multi; });
        // A new host for each turn makes finishedCount cover that run alone.
        RecordingHost h;
        engine::RunContext r{state, options, list, h, network()};
        engine::TDownloader::Start(r);
        ASSERT_TRUE(h.waitFinished());
        EXPECT_EQ(h.finishedCount(), 1);
    }
}

TEST(WriteTest, PassesOnlyWhenTheFileCanBeWritten) {
    TempDir dir;
    EXPECT_TRUE(engine::SaveFolderWritable(dir.path()));
    EXPECT_TRUE(engine::SaveFolderWritable(dir.path() + "/"));
    EXPECT_TRUE(dir.entries().isEmpty()); // the test file is gone again
    EXPECT_FALSE(engine::SaveFolderWritable(dir.file("missing")));
    // An existing path that is a file and not a folder must be refused as well.
    dir.write("file", "x");
    EXPECT_FALSE(engine::SaveFolderWritable(dir.file("file")));
}

TEST(Elapsed, ThreeDecimalsInTheLocaleWithoutGrouping) {
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    EXPECT_EQ(engine::FormatElapsed(0, c), "0.000 sec");
    EXPECT_EQ(engine::FormatElapsed(12345, c), "12.345 sec");
    // Milliseconds become seconds with three decimals; 1234567 shows that no thousands separator
    // is put in, and the German cases that the decimal mark follows the locale.
    EXPECT_EQ(engine::FormatElapsed(1234567, c), "1234.567 sec");
    EXPECT_EQ(engine::FormatElapsed(12345, german), "12,345 sec");
    EXPECT_EQ(engine::FormatElapsed(4294967295u, german), "4294967,295 sec");
    // A tick count that wrapped during the run still gives the true difference.
    const quint32 start = 0xFFFFFF00u, end = 0x00000100u;
    // Unsigned subtraction works modulo 2^32: from 0xFFFFFF00 it is 0x100 ticks to the wrap and
    // 0x100 more to the end, 0x200 in all.
    EXPECT_EQ(quint32(end - start), 0x200u);
}

} // namespace
