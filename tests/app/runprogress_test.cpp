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

} // namespace
} // namespace ornivex::test
