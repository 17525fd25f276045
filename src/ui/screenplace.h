#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>

class QWidget;

namespace ornivex::ui {

// A window's frame moved (and shrunk where it is larger) so that it lies inside the available area of
// its screen. A frame that cannot shrink that far keeps its top left corner inside, so its title bar
// stays reachable.
QRect FitInside(const QRect& available, const QRect& frame, const QSize& leastFrame = {});

// Where a window of frameSize goes after the one whose frame is previous: step down and right, back to
// the area's top or left edge once it would leave the area there.
QPoint CascadeFrom(const QRect& available, const QRect& previous, const QSize& frameSize, int step = 30);

// Puts a window, frame included, in the middle of the free area of its screen, inside that area.
void CentreOnScreen(QWidget& window);
// Puts a window, frame included, one step below and right of another window, inside the free area.
void CascadeAfter(QWidget& window, const QWidget& previous);
// Moves and shrinks a window, frame included, into the free area of its screen.
void KeepOnScreen(QWidget& window);

// Keeps every dialog inside the free area of its screen when it is shown (Qt centres a dialog on its
// parent, which may put a large one partly off the screen).
class DialogsOnScreen final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ornivex::ui
