// The about window's rain as figures: the grid, the drops, the colours and the cells each step touches;
// and the guard of its "Info" menu.

#include "qtprinters.h"
#include "services/popupguard.h"
#include "services/rain.h"

#include <gtest/gtest.h>
#include <vector>

namespace ornivex::test {
namespace {

using services::RainColor;
using services::RainModel;

struct Drawn {
    bool fill; // a black fill, else a letter
    QRect rect;
    QChar letter;
    RainColor color;
};

class RecordingCanvas final : public services::RainCanvas {
public:
    void fillBlack(const QRect& rect) override { drawn.push_back({true, rect, {}, {}}); }
    void drawLetter(int x, int y, QChar letter, RainColor color) override {
        drawn.push_back({false, QRect(x, y, 8, 12), letter, color});
    }
    std::vector<Drawn> drawn;
};

// Answers the model's draws from a list, then the largest value allowed.
RainModel::Random scripted(std::vector<int> values) {
    return [values, i = size_t(0)](int bound) mutable {
        return i < values.size() ? values[i++] : bound - 1;
    };
}

TEST(RainTest, AWindowOf452By400StartsA56By33GridWith112Drops) {
    RecordingCanvas canvas;
    RainModel rain;
    rain.StartRain(452, 400, canvas);
    EXPECT_EQ(rain.matrixWidth, 56);
    EXPECT_EQ(rain.matrixHeight, 33);
    EXPECT_EQ(rain.charWidth, 8);
    EXPECT_EQ(rain.charHeight, 12);
    ASSERT_EQ(rain.RainDrops.size(), 112u);
    for (size_t i = 0; i < rain.RainDrops.size(); ++i) {
        const services::RainDrop& d = rain.RainDrops[i];
        EXPECT_EQ(d.column, int(i % 56));
        EXPECT_TRUE(d.row >= 0 && d.row < 33 && d.speed >= 1 && d.speed <= 3 && d.brightness >= 0 &&
                    d.brightness <= 99);
    }
    ASSERT_EQ(canvas.drawn.size(), 1u);
    EXPECT_TRUE(canvas.drawn[0].fill);
    EXPECT_EQ(canvas.drawn[0].rect, QRect(0, 0, 452, 400));

    // A resize clears the new size but keeps the grid of the start.
    rain.ResetRain(600, 500, canvas);
    EXPECT_EQ(canvas.drawn.back().rect, QRect(0, 0, 600, 500));
    EXPECT_EQ(rain.matrixWidth, 56);
    EXPECT_EQ(rain.matrixHeight, 33);
    EXPECT_EQ(rain.RainDrops.size(), 112u);
}

TEST(RainTest, NoMoreThan5000Drops) {
    RecordingCanvas canvas;
    RainModel rain;
    rain.StartRain(8 * 3000, 120, canvas);
    EXPECT_EQ(rain.RainDrops.size(), 5000u);
}

TEST(RainTest, BrightnessGivesTheGreensOfHeadAndTrail) {
    EXPECT_EQ(services::HeadColor(99), (RainColor{148, 252, 98}));
    EXPECT_EQ(services::TrailColor(99), (RainColor{49, 84, 32}));
    EXPECT_EQ(services::HeadColor(0), (RainColor{0, 0, 0}));
    EXPECT_EQ(services::HeadColor(50), (RainColor{74, 127, 49}));
}

TEST(RainTest, TheErasedCellLiesFortyRowsUpWrappedIntoTheGrid) {
    EXPECT_EQ(services::ErasedRow(5, 33), 33);
    EXPECT_EQ(services::ErasedRow(10, 33), 4);
    EXPECT_EQ(services::ErasedRow(45, 60), 5);
    EXPECT_EQ(services::ErasedRow(0, 33), 28);
}

TEST(RainTest, ADropErasesItsCellThenDrawsTrailAndHead) {
    RecordingCanvas canvas;
    RainModel rain;
    rain.StartRain(452, 400, canvas);
    canvas.drawn.clear();
    rain.DrawDropLetter({3, 10, 1, 99}, u'e', canvas);
    ASSERT_EQ(canvas.drawn.size(), 3u);
    EXPECT_TRUE(canvas.drawn[0].fill);
    EXPECT_EQ(canvas.drawn[0].rect, QRect(24, 48, 8, 12)); // row 4
    EXPECT_EQ(canvas.drawn[1].rect.topLeft(), QPoint(24, 108));
    EXPECT_EQ(canvas.drawn[1].color, services::TrailColor(99));
    EXPECT_EQ(canvas.drawn[2].rect.topLeft(), QPoint(24, 120));
    EXPECT_EQ(canvas.drawn[2].color, services::HeadColor(99));
    EXPECT_EQ(canvas.drawn[2].letter, u'e');

    canvas.drawn.clear();
    rain.DrawDropLetter({0, 0, 1, 10}, u'q', canvas); // no trail above the top row
    ASSERT_EQ(canvas.drawn.size(), 2u);
    EXPECT_EQ(canvas.drawn[1].rect.topLeft(), QPoint(0, 0));
}

TEST(RainTest, ADropRunsFromRowZeroTo34ThenStartsAgainWithANewSpeedAndBrightness) {
    RecordingCanvas canvas;
    // 56 x 33 grid: for each of the 112 drops a row, a speed and a brightness.
    std::vector<int> start;
    for (int i = 0; i < 112; ++i)
        start.insert(start.end(), {0, 0, 50}); // row 0, speed 1, brightness 50
    RainModel rain(scripted(start));
    rain.StartRain(452, 400, canvas);
    std::vector<int> rows;
    for (int tick = 0; tick < 36; ++tick) {
        rows.push_back(rain.RainDrops[0].row);
        rain.RainStep(canvas);
    }
    EXPECT_EQ(rows.front(), 0);
    EXPECT_EQ(rows[34], 34);
    EXPECT_EQ(rows[35], 0);
    EXPECT_EQ(rain.RainFrame, 36u);
    // The scripted values ran out: a restarted drop takes the largest speed and brightness.
    EXPECT_EQ(rain.RainDrops[0].speed, 3);
    EXPECT_EQ(rain.RainDrops[0].brightness, 99);
    EXPECT_EQ(rain.RainDrops[0].column, 0);
}

TEST(RainTest, ASlowDropRedrawsItsHeadWithoutMoving) {
    RecordingCanvas canvas;
    RainModel rain(scripted({5, 2, 70, 6, 0, 70})); // a 1-column grid: two drops, speeds 3 and 1
    rain.StartRain(8, 400, canvas);
    ASSERT_EQ(rain.RainDrops.size(), 2u);
    std::vector<int> rows;
    for (int tick = 0; tick < 4; ++tick) {
        rain.RainStep(canvas);
        rows.push_back(rain.RainDrops[0].row);
    }
    EXPECT_EQ(rows, (std::vector<int>{6, 6, 6, 7})); // moves on frames 0 and 3
    EXPECT_EQ(rain.RainDrops[1].row, 10);
    // Every tick draws every drop: an erased cell, a trail letter and a head letter each.
    EXPECT_EQ(canvas.drawn.size(), 1u + 4 * 2 * 3);
}

TEST(PopupGuardTest, TheClickThatClosesTheMenuDoesNotOpenItAgain) {
    services::PopupGuard guard;
    int button = 0, menu = 0, otherMenu = 0;
    EXPECT_TRUE(guard.ShouldOpen(&button, &menu, 1000));
    guard.MenuClosed(&button, &menu, 5000);
    EXPECT_FALSE(guard.ShouldOpen(&button, &menu, 5040)); // the closing click
    EXPECT_TRUE(guard.ShouldOpen(&button, &menu, 5060));  // the next one opens again
    guard.MenuClosed(&button, &menu, 6000);
    EXPECT_TRUE(guard.ShouldOpen(&button, &menu, 6100)); // 100 ms later
    guard.MenuClosed(&button, &menu, 7000);
    EXPECT_TRUE(guard.ShouldOpen(&button, &otherMenu, 7010));
    guard.MenuClosed(&button, &menu, 0xFFFFFFF0u); // the tick count wraps
    EXPECT_FALSE(guard.ShouldOpen(&button, &menu, 0x20));
}

} // namespace
} // namespace ornivex::test
