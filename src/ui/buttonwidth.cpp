/*
 * Measures captions in the button's own font and style to find a width that fits them.
 */
#include "ui/buttonwidth.h"

#include "ui/visiblecaption.h"

#include <QPushButton>
#include <QStyle>
#include <algorithm>

namespace ornivex::ui {

int ButtonWidth(const QPushButton& button, int least, const QStringList& captions) {
    const QFontMetrics metrics = button.fontMetrics();
    const int icon = button.icon().isNull() ? 0 : button.iconSize().width() + 4;
    // With a frame width of 2 the margins are 8; a 16 pixel icon adds 20, so a 70 pixel caption
    // needs 98.
    const int margins = 2 * (button.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &button) + 2);
    int width = least;
    for (const QString& caption : captions.isEmpty() ? QStringList{button.text()} : captions)
        width = std::max(width, metrics.horizontalAdvance(VisibleCaption(caption)) + icon + margins);
    return width;
}

} // namespace ornivex::ui
