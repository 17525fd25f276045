#pragma once

#include <QChar>
#include <QRect>
#include <QString>
#include <functional>
#include <vector>

namespace ornivex::services {

// The about window's falling letters, drawn on a surface of the window's size.

struct RainColor {
    int red = 0, green = 0, blue = 0;
    bool operator==(const RainColor&) const = default;
};

// The green of a head letter of brightness 0 .. 99, and of the letter one row above it.
RainColor HeadColor(int brightness);
RainColor TrailColor(int brightness);

// The row a drop with its head at row erases: 40 rows above, wrapped into the grid's height + 1 rows.
int ErasedRow(int row, int matrixHeight);

// Where the letters go.
class RainCanvas {
public:
    virtual ~RainCanvas() = default;
    virtual void fillBlack(const QRect& rect) = 0;
    // A letter in a font 12 pixels high with its top-left corner at x, y, on a black background that
    // replaces its whole cell.
    virtual void drawLetter(int x, int y, QChar letter, RainColor color) = 0;
};

struct RainDrop {
    int column = 0;
    int row = 0;
    int speed = 1;      // moves one row every speed-th tick
    int brightness = 0; // 0 .. 99
};

class RainModel {
public:
    // 0 .. bound - 1.
    using Random = std::function<int(int bound)>;
    static constexpr int MaxDrops = 5000;
    static inline const QString RainLetters = QStringLiteral("qel");

    explicit RainModel(Random random = {});

    // Starts over on a window of that outer size (caption and border included), which sets the grid.
    void StartRain(int outerWidth, int outerHeight, RainCanvas& canvas);
    // Clears width x height and lays out new drops on the grid of the size the rain started with.
    void ResetRain(int width, int height, RainCanvas& canvas);
    // One tick: every drop draws a random letter, those due move down a row.
    void RainStep(RainCanvas& canvas);
    void DrawDropLetter(const RainDrop& drop, QChar letter, RainCanvas& canvas) const;

    int matrixWidth = 0;
    int matrixHeight = 0;
    int charWidth = 8;
    int charHeight = 12;
    int bitmapWidth = 0;
    int bitmapHeight = 0;
    std::vector<RainDrop> RainDrops;
    quint64 RainFrame = 0;

private:
    Random m_random;
};

} // namespace ornivex::services
