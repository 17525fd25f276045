// The user's say over each line of a run: the order lines start in, pause and resume by range, cancel.

#include "engine/downloader.h"
#include "engine/runcontrol.h"
#include "enginefixture.h"

#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <thread>

using namespace ornivex;
using namespace ornivex::test;
using engine::LineCommand;
using engine::RunControl;
using Outcome = engine::LineRecord::Outcome;

namespace {

std::vector<qsizetype> takeAll(RunControl& control, qsizetype lines) {
    std::vector<qsizetype> order;
    while (const auto taken = control.take(lines))
        order.push_back(taken->index);
    return order;
}

TEST(RunControlOrder, MovedPausedAndResumedLinesStartInTheOrderTheUserGave) {
    RunControl control;
    control.beginRun();
    control.moveToTop({4});
    control.moveToBottom({1});
    control.command({2}, LineCommand::Pause);
    EXPECT_EQ(control.upcoming(5, 10), (std::vector<qsizetype>{3, 2, 4, 0}));
    EXPECT_EQ(takeAll(control, 5), (std::vector<qsizetype>{3, 2, 4, 0}));
    EXPECT_TRUE(control.waitsForResume());
    // A line that started does not move any more.
    control.moveToTop({1});
    EXPECT_FALSE(control.take(5).has_value());

    control.command({2}, LineCommand::None);
    const auto resumed = control.take(5);
    ASSERT_TRUE(resumed.has_value());
    EXPECT_EQ(resumed->index, 1);
    EXPECT_FALSE(resumed->continues); // it never began: nothing to continue
    EXPECT_FALSE(control.waitsForResume());
}

TEST(RunControlOrder, ACancelledLineIsTakenAtOnceToBeReported) {
    RunControl control;
    control.beginRun();
    control.command({3}, LineCommand::Cancel);
    const auto first = control.take(3);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->index, 2);
    EXPECT_TRUE(first->cancelled);
    EXPECT_EQ(takeAll(control, 3), (std::vector<qsizetype>{0, 1}));
}

TEST(RunControlOrder, PauseAllHoldsEveryLineNotStartedAndResumeAllLetsThemGo) {
    RunControl control;
    control.beginRun();
    ASSERT_EQ(control.take(4)->index, 0);
    std::vector<std::pair<qsizetype, LineCommand>> delivered;
    control.setDeliver([&](qsizetype n, LineCommand c) {
        delivered.emplace_back(n, c);
        return true;
    });
    control.pauseAll();
    EXPECT_EQ(delivered, (std::vector<std::pair<qsizetype, LineCommand>>{{1, LineCommand::Pause}}));
    EXPECT_FALSE(control.take(4).has_value());
    control.notePaused(0); // the line in flight ended paused
    EXPECT_TRUE(control.waitsForResume());
    EXPECT_EQ(control.pausedCount(), 1); // the lines not started stay in their place, unmarked
    control.resumeAll();
    const auto again = control.take(4);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->index, 0);
    EXPECT_TRUE(again->continues);
    EXPECT_EQ(takeAll(control, 4), (std::vector<qsizetype>{1, 2, 3}));
}

// A Pause taken back before the line's job saw it end: the line starts again at once, going on from its
// ".part", and no lane waits for a Resume.
TEST(RunControlOrder, APauseTakenBackAtOnceStartsTheLineAgain) {
    RunControl control;
    control.beginRun();
    ASSERT_EQ(control.take(2)->index, 0);
    control.command({1}, LineCommand::Pause);
    control.command({1}, LineCommand::None);
    control.notePaused(0); // the transfer had ended by the pause
    EXPECT_FALSE(control.waitsForResume());
    const auto again = control.take(2);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->index, 0);
    EXPECT_TRUE(again->continues);
}

TEST(RunControlOrder, AStopHandsOutEveryLineNotStartedToBeReportedEvenUnderPauseAll) {
    RunControl control;
    control.beginRun();
    control.pauseAll();
    EXPECT_FALSE(control.take(3).has_value());
    std::vector<qsizetype> order;
    while (const auto taken = control.take(3, true))
        order.push_back(taken->index);
    EXPECT_EQ(order, (std::vector<qsizetype>{0, 1, 2}));
}

// A large file whose first reply stops after a part of its body and holds the connection until the
// client leaves; a request for the rest by range gets it whole.
struct HeldFile {
    // A hundred times 5,120 bytes, so that the host's percentage reaches 12 exactly when the first part
    // (12 x 5,120 bytes) is in.
    std::string body = std::string(100 * 5120, 'x');
    std::atomic<int> requests{0};
    std::mutex mutex;
    std::vector<std::string> ranges;

    HeldFile() {
        for (size_t i = 0; i < body.size(); ++i)
            body[i] = char('a' + i % 23);
    }

    void serve(const Request& r, Connection& c) {
        const std::string range = r.header("Range");
        {
            std::lock_guard lock(mutex);
            ranges.push_back(range);
        }
        if (requests++ == 0) {
            c.write("HTTP/1.1 200 OK\r\nETag: \"v1\"\r\nContent-Length: " + std::to_string(body.size()) +
                    "\r\n\r\n" + body.substr(0, kFirst));
            while (!c.peerClosed())
                c.sleepMs(10);
            return;
        }
        const size_t from = range.empty() ? 0 : std::stoul(range.substr(6));
        const std::string rest = body.substr(from);
        c.write((from ? "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " + std::to_string(from) + "-" +
                            std::to_string(body.size() - 1) + "/" + std::to_string(body.size()) + "\r\n"
                      : std::string("HTTP/1.1 200 OK\r\n")) +
                "ETag: \"v1\"\r\nContent-Length: " + std::to_string(rest.size()) +
                "\r\nConnection: close\r\n\r\n" + rest);
    }

    static constexpr size_t kFirst = 12 * 5120;
};

class LineControl : public EngineFixture, public ::testing::WithParamInterface<bool> {
protected:
    LineControl() {
        run.recordPath = records.file("downloads.sqlite");
        run.keepHistory = true; // as the window's runs do
        route("/big.bin", [this](const Request& r, Connection& c) { big.serve(r, c); });
        route("/small", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "small body"); });
        options.update([](auto& o) {
            o.connections = 1; // one line at a time: a paused line must give its place to the next
            o.resume = false;
        });
    }

    TestServer& server() { return GetParam() ? https : http; }
    QString big_path() const { return dir.file("big.bin"); }

    // Starts the run of the big file and two small ones (one after another, so the host hears each
    // line's percentage), and waits until the big one has its first part.
    void startAndWaitForTheFirstPart() {
        list.setLines({QString::fromStdString(server().url("/big.bin")),
                       QString::fromStdString(server().url("/small1")),
                       QString::fromStdString(server().url("/small2"))});
        engine::TDownloader::Start(run);
        const int firstPercent = int(100 * HeldFile::kFirst / big.body.size());
        ASSERT_TRUE(host.waitUntil([&] {
            for (const QString& percent : host.progress())
                if (percent.toInt() >= firstPercent)
                    return true;
            return false;
        }));
    }

    static bool parked(const engine::RunState& s) {
        for (const auto& v : s.board.snapshot())
            if (v.lineNumber == 1 && v.state == engine::JobState::Paused && !v.ended)
                return true;
        return false;
    }

    TempDir records;
    HeldFile big;
};

TEST_P(LineControl, APausedLineGivesItsPlaceToTheNextAndResumesByRangeIntoAWholeFile) {
    startAndWaitForTheFirstPart();
    state.control.command({1}, LineCommand::Pause);
    // The two small lines run while the big one waits (parked before the next line was taken), with its
    // ".part" kept.
    ASSERT_TRUE(host.waitUntil([&] { return host.linesFinishedCount() == 2; }));
    EXPECT_TRUE(parked(state));
    EXPECT_FALSE(QFileInfo::exists(big_path()));
    EXPECT_TRUE(QFileInfo::exists(big_path() + ".part"));
    EXPECT_EQ(host.finishedCount(), 0); // the run waits for the paused line

    state.control.command({1}, LineCommand::None);
    ASSERT_TRUE(host.waitFinished());
    const QList<engine::LineRecord> records = state.report.records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].outcome, Outcome::Resumed) << records[0].error.toStdString();
    EXPECT_GE(records[0].resumedFrom, qint64(HeldFile::kFirst));
    QFile saved(big_path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == QByteArray::fromStdString(big.body));
    EXPECT_FALSE(QFileInfo::exists(big_path() + ".part"));
    EXPECT_EQ(state.counters.Errors.load(), 0);
    std::lock_guard lock(big.mutex);
    ASSERT_EQ(big.ranges.size(), 2u);
    EXPECT_EQ(big.ranges[1].rfind("bytes=", 0), 0u);
}

TEST_P(LineControl, ACancelledLineLeavesNoPartAndIsNoFailure) {
    startAndWaitForTheFirstPart();
    state.control.command({1}, LineCommand::Cancel);
    ASSERT_TRUE(host.waitFinished());
    const QList<engine::LineRecord> records = state.report.records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].outcome, Outcome::Cancelled);
    EXPECT_EQ(records[1].outcome, Outcome::Downloaded);
    EXPECT_FALSE(QFileInfo::exists(big_path()));
    EXPECT_FALSE(QFileInfo::exists(big_path() + ".part"));
    EXPECT_EQ(state.counters.Errors.load(), 0);
    EXPECT_EQ(state.counters.Cancelled.load(), 1);
    EXPECT_TRUE(host.errorLog().isEmpty());
}

TEST_P(LineControl, AStopWhilePausedReportsTheLineAndKeepsItsPartForLater) {
    startAndWaitForTheFirstPart();
    state.control.command({1}, LineCommand::Pause);
    ASSERT_TRUE(host.waitUntil([&] { return host.linesFinishedCount() == 2; }));
    EXPECT_TRUE(parked(state));
    state.StopRequested = true;
    ASSERT_TRUE(host.waitFinished());
    const QList<engine::LineRecord> records = state.report.records();
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].outcome, Outcome::Stopped);
    EXPECT_TRUE(QFileInfo::exists(big_path() + ".part"));
    EXPECT_FALSE(QFileInfo::exists(big_path()));

    // A later run that continues what was left goes on by range.
    state.StopRequested = false;
    host.reset();
    state.report.clear();
    run.continueParts = true;
    list.setLines({QString::fromStdString(server().url("/big.bin"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    ASSERT_EQ(state.report.records().size(), 1);
    EXPECT_EQ(state.report.records()[0].outcome, Outcome::Resumed);
    QFile saved(big_path());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_TRUE(saved.readAll() == QByteArray::fromStdString(big.body));
}

INSTANTIATE_TEST_SUITE_P(Schemes, LineControl, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

} // namespace
