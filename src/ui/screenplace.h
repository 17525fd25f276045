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
// Puts a window, frame included, in the middle of another window's frame, inside the free area.
void CentreOver(QWidget& window, const QWidget& over);
// Moves and shrinks a window, frame included, into the free area of its screen.
void KeepOnScreen(QWidget& window);

// Places every dialog when it is shown: one that no one placed goes over the middle of its parent's
// window (of the screen without a parent), and any dialog is kept inside the free area of its screen. Qt
// centres a dialog only after its show event and only while it was never moved, so the move that keeps
// it on the screen must do the centring too.
class DialogsOnScreen final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ornivex::ui
