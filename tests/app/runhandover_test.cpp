#include "app/runhandover.h"
#include "app/session.h"
#include "engine/downloadrecord.h"
#include "tempdir.h"
#include "testserver.h"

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

// The window's runs keep a server's name off the session's own files, in a save folder that is the data
// folder: even where the record says that the line's address saved list.txt, its server does not get it.
TEST(SessionRun, AServerNameNeverTakesTheListFile) {
    ornivex::test::TestServer server;
    server.route("/get", [](const ornivex::test::Request&, ornivex::test::Connection& c) {
        c.respond("HTTP/1.1 200 OK", "BODY", {"Content-Disposition: attachment; filename=\"list.txt\""});
    });
    ornivex::test::TempDir data;
    const QString line = QString::fromStdString(server.url("/get"));
    data.write("list.txt", line.toUtf8());
    {
        ornivex::engine::DownloadRecord record(data.file("downloads.sqlite"));
        record.noteFile(ornivex::engine::DownloadRecord::FolderKey(data.path()), line,
                        {"server:get", "list.txt", {}, line.toUtf8().size(), {}});
    }
    ornivex::app::Session session{ornivex::engine::NetworkSettings{}};
    session.open(data.path() + '/', [](std::exception_ptr) {});
    using ornivex::app::Option;
    session.options().setText(Option::SaveLocation, data.path());
    for (const Option flag : {Option::ServerNames, Option::Overwrite, Option::SkipUnchanged})
        session.options().setFlag(flag, true);
    session.list().setBlocks({line});

    int finished = 0;
    QObject::connect(&session.run(), &RunHandOver::finished, [&] { ++finished; });
    session.run().start();
    QElapsedTimer timer;
    timer.start();
    while (finished == 0 && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(finished, 1);
    EXPECT_EQ(data.read("list.txt"), line.toUtf8());
    EXPECT_EQ(data.read("list (2).txt"), "BODY");
}
