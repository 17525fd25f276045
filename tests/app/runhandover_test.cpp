#include "app/runhandover.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

using ornivex::app::RunHandOver;
using Phase = RunHandOver::Phase;

namespace {

struct RunHandOverTest : ::testing::Test {
    bool waitUntil(const std::function<bool()>& done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    }

    ornivex::engine::SharedOptions options;
    ornivex::engine::UrlList list;
    RunHandOver run{options, list, {}};
};

} // namespace

// The phase is a value of its own: a run starts, is asked to stop and ends with its completion step.
TEST_F(RunHandOverTest, PhasesFollowTheRunFromStartToCompletion) {
    int finished = 0;
    QObject::connect(&run, &RunHandOver::finished, [&] { ++finished; });
    EXPECT_EQ(run.phase(), Phase::Idle);
    run.requestStop(); // nothing to stop
    EXPECT_EQ(run.phase(), Phase::Idle);

    run.start(); // an empty list: the run ends at once
    EXPECT_EQ(run.phase(), Phase::Running);
    EXPECT_FALSE(run.state().StopRequested);
    run.requestStop();
    EXPECT_EQ(run.phase(), Phase::Stopping);
    EXPECT_TRUE(run.state().StopRequested);
    ASSERT_TRUE(waitUntil([&] { return !run.going(); }));
    EXPECT_EQ(finished, 1);

    run.start();
    EXPECT_FALSE(run.state().StopRequested);
    ASSERT_TRUE(waitUntil([&] { return !run.going(); }));
    EXPECT_EQ(finished, 2);
}

// Reports from a run thread arrive on the UI thread in order; progress that comes faster than the UI
// thread takes it is merged into its latest value; the waiting hand-overs return once handled.
TEST_F(RunHandOverTest, HandOversReachTheUiThreadAndProgressIsMerged) {
    QStringList seen;
    QObject::connect(&run, &RunHandOver::fetchStarted, [&](const QString& line) { seen << "start " + line; });
    QObject::connect(&run, &RunHandOver::progress, [&](int percent) { seen << QString::number(percent); });
    QObject::connect(&run, &RunHandOver::errorLogLine, [&](const QString& line) { seen << "log " + line; });
    std::atomic<bool> reported{false};
    std::thread worker([&] {
        run.startReport("a");
        for (int percent = 1; percent <= 100; ++percent)
            run.progressReport(percent);
        reported = true;
        run.appendErrorLog("failed"); // waits for the UI thread
    });
    // The UI thread is busy elsewhere while the reports come in.
    while (!reported)
        std::this_thread::yield();
    ASSERT_TRUE(waitUntil([&] { return seen.contains("log failed"); }));
    worker.join();
    EXPECT_EQ(seen, QStringList({"start a", "100", "log failed"}));
}
