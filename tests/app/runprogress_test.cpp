// Where a run stands, as the window's status bar and the terminal show it: the time left is told only
// while lines are in flight.

#include "app/runprogress.h"
#include "engine/runstate.h"

#include <gtest/gtest.h>
#include <optional>

namespace ornivex::test {
namespace {

TEST(RunProgressTest, TimeLeftIsToldOnlyWhileALineIsInFlight) {
    engine::RunState state;
    state.counters.reset(2);
    ++state.counters.Downloaded; // the first line is done
    app::RunProgress progress;
    {
        engine::TransferBoard::Slot slot(state.board, 2, QStringLiteral("b"));
        slot.progress(100, 1000, 0);
        progress.sample(state, 0);
        slot.progress(600, 1000, 0);
        progress.sample(state, 1000);
        EXPECT_EQ(progress.secondsLeft(), std::optional<qint64>(1)) << progress.text().toStdString();
        EXPECT_TRUE(progress.text().endsWith(QStringLiteral(", 0:01 left"))) << progress.text().toStdString();
        slot.finish("stopped");
    }
    // Stopped in the middle (or ended): the speed is still known, but nothing is on its way.
    ++state.counters.Errors;
    progress.sample(state, 1500);
    EXPECT_TRUE(progress.speed().has_value());
    EXPECT_EQ(progress.secondsLeft(), std::nullopt);
    EXPECT_FALSE(progress.text().contains(QStringLiteral("left"))) << progress.text().toStdString();
}

// Many small files that ended and a few large ones on their way: the share done goes by bytes, not by
// lines; a paused line is not on its way.
TEST(RunProgressTest, TheShareDoneGoesByBytesWhereTheSizesAreKnown) {
    engine::RunState state;
    state.counters.reset(10);
    {
        engine::TransferBoard::Slot small(state.board, 1, QStringLiteral("small"));
        small.progress(1000, 1000, 0);
    }
    state.counters.Downloaded = 7; // seven small files of a thousand bytes, say
    engine::TransferBoard::Slot large(state.board, 8, QStringLiteral("large"));
    large.progress(10'000, 1'000'000, 0);
    engine::TransferBoard::Slot paused(state.board, 9, QStringLiteral("paused"));
    paused.progress(5'000, 1'000'000, 0);
    paused.setState(engine::JobState::Paused);
    app::RunProgress progress;
    progress.sample(state, 0);
    // By lines it would say 70 % and more; by bytes it is about 1 %.
    EXPECT_LE(progress.percent(), 5);
    large.progress(1'000'000, 1'000'000, 0);
    progress.sample(state, 100);
    EXPECT_GE(progress.percent(), 30);
}

} // namespace
} // namespace ornivex::test
