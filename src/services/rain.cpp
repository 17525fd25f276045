/*
 * Simulates drops of falling letters and draws them through RainCanvas. StartRain has to come
 * first: it stores the bitmap size from which ResetRain works out the grid and lays the drops.
 * Each RainStep then draws every drop and moves those that are due. The model keeps no picture, so
 * older letters stay on the canvas until a drop erases their cell.
 */
#include "services/rain.h"

#include <QRandomGenerator>

namespace ornivex::services {

namespace {

RainColor green(int b) {
    // Integer arithmetic, multiplied before dividing to keep precision: brightness 99 makes b 252
    // for the head, giving 148, 252, 98, and 84 for the trail, giving 49, 84, 32.
    return {b * 150 / 255, b, b * 100 / 255};
}

} // namespace

RainColor HeadColor(int brightness) {
    return green(brightness * 255 / 100);
}

RainColor TrailColor(int brightness) {
    return green(brightness * 255 / 100 / 3);
}

// With a height of 50, row 10 gives -30 and wraps to 21. The height must not be negative, or the
// loop might add nothing and never end.
int ErasedRow(int row, int matrixHeight) {
    int r = row - 40;
    while (r < 0)
        r += matrixHeight + 1;
    return r;
}

RainModel::RainModel(Random random) : m_random(std::move(random)) {
    // Calling an empty std::function would throw, so Qt's global generator takes its place.
    if (!m_random)
        m_random = [](int bound) {
            return static_cast<int>(QRandomGenerator::global()->bounded(bound));
        };
}

void RainModel::StartRain(int outerWidth, int outerHeight, RainCanvas& canvas) {
    RainFrame = 0;
    bitmapWidth = outerWidth;
    bitmapHeight = outerHeight;
    ResetRain(outerWidth, outerHeight, canvas);
}

void RainModel::ResetRain(int width, int height, RainCanvas& canvas) {
    canvas.fillBlack(QRect(0, 0, width, height));
    charWidth = 8;
    charHeight = 12;
    matrixWidth = bitmapWidth / charWidth;
    matrixHeight = bitmapHeight / charHeight;
    RainDrops.clear();
    // A window smaller than one cell gets no drops, and m_random is not asked for a number below 0
    // or 1 column's worth of nothing; RainStep then only counts frames.
    if (matrixWidth <= 0 || matrixHeight <= 0)
        return;
    // Goes over the columns twice, so each gets two drops unless MaxDrops cuts in: 1000 pixels
    // make 125 columns and 250 drops.
    for (int i = 0; i < matrixWidth * 2 && static_cast<int>(RainDrops.size()) < MaxDrops; ++i) {
        RainDrop drop;
        drop.column = i % matrixWidth;
        drop.row = m_random(matrixHeight);
        drop.speed = 1 + m_random(3);
        drop.brightness = m_random(100);
        RainDrops.push_back(drop);
    }
}

void RainModel::RainStep(RainCanvas& canvas) {
    for (RainDrop& drop : RainDrops) {
        DrawDropLetter(drop, RainLetters.at(m_random(static_cast<int>(RainLetters.size()))), canvas);
        // A drop of speed 3 moves on frames 0, 3, 6 and so on; in between it stays in place but
        // still changes its letter, being drawn above.
        if (RainFrame % static_cast<quint64>(drop.speed) != 0)
            continue;
        if (++drop.row > matrixHeight + 1) {
            drop.row = 0;
            drop.speed = 1 + m_random(3);
            drop.brightness = m_random(100);
        }
    }
    ++RainFrame;
}

void RainModel::DrawDropLetter(const RainDrop& drop, QChar letter, RainCanvas& canvas) const {
    const int x = drop.column * charWidth;
    const int erased = ErasedRow(drop.row, matrixHeight);
    // Erasing has to come before drawing, because the wrapped row can be the drop's own: with a
    // height of 39, row 5 gives -35 + 40 = 5.
    canvas.fillBlack(QRect(x, erased * charHeight, charWidth, charHeight));
    if (drop.row > 0)
        canvas.drawLetter(x, (drop.row - 1) * charHeight, letter, TrailColor(drop.brightness));
    canvas.drawLetter(x, drop.row * charHeight, letter, HeadColor(drop.brightness));
}

} // namespace ornivex::services
