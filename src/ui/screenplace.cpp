/*
 * Computes where windows go and moves them there. FitInside and CascadeFrom are plain arithmetic
 * on rectangles; the functions taking a window work out a wished frame and pass it to Place, which
 * fits it into the window's screen and applies it. DialogsOnScreen picks one of them when a dialog
 * is shown. Positions and sizes are those of the frame, title bar included, until SetFrame
 * converts them.
 */
#include "ui/screenplace.h"

#include <QDialog>
#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace ornivex::ui {

QRect FitInside(const QRect& available, const QRect& frame, const QSize& leastFrame) {
    // The least size is applied last and so wins over the area's size. In an area of 1000 x 800 at
    // 0,0, a 300 x 200 frame at 900,700 moves to 700,600; the + 1 is there because right() is left
    // + width - 1.
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()).expandedTo(leastFrame));
    // The right and bottom edges first, then the left and top ones: a frame larger than the area keeps
    // its top left corner on the screen.
    fitted.moveLeft(
        std::max(available.left(), std::min(fitted.left(), available.right() - fitted.width() + 1)));
    fitted.moveTop(
        std::max(available.top(), std::min(fitted.top(), available.bottom() - fitted.height() + 1)));
    return fitted;
}

QPoint CascadeFrom(const QRect& available, const QRect& previous, const QSize& frameSize, int step) {
    // Each direction starts over by itself: in a 1000 x 800 area at 0,0, a 300 x 200 window after
    // one at 690,100 would end at x 1019, so it goes to 0,130.
    QPoint at = previous.topLeft() + QPoint(step, step);
    if (at.x() + frameSize.width() - 1 > available.right() || at.x() < available.left())
        at.setX(available.left());
    if (at.y() + frameSize.height() - 1 > available.bottom() || at.y() < available.top())
        at.setY(available.top());
    return at;
}

namespace {

// Moves the window so that its frame has the given geometry; the frame's margins stay as they are.
void SetFrame(QWidget& window, const QRect& frame) {
    const QRect outer = window.frameGeometry();
    const QRect inner = window.geometry();
    // resize() takes the size without the frame, move() the frame's corner, so only the size needs
    // the margins taken off.
    const QSize margins = outer.size() - inner.size();
    if (frame.size() != outer.size())
        window.resize(frame.size() - margins);
    window.move(frame.topLeft());
}

QSize LeastFrame(const QWidget& window) {
    // minimumSize() leaves out the frame, so the margins are added to compare like with like.
    return window.minimumSize() + (window.frameGeometry().size() - window.geometry().size());
}

void Place(QWidget& window, QRect frame) {
    if (const QScreen* screen = window.screen())
        SetFrame(window, FitInside(screen->availableGeometry(), frame, LeastFrame(window)));
}

} // namespace

void CentreOnScreen(QWidget& window) {
    if (const QScreen* screen = window.screen()) {
        QRect frame = window.frameGeometry();
        frame.setSize(frame.size().boundedTo(screen->availableGeometry().size()));
        frame.moveCenter(screen->availableGeometry().center());
        Place(window, frame);
    }
}

void CascadeAfter(QWidget& window, const QWidget& previous) {
    if (const QScreen* screen = previous.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveTopLeft(CascadeFrom(screen->availableGeometry(), previous.frameGeometry(), frame.size()));
        Place(window, frame);
    }
}

void CentreOver(QWidget& window, const QWidget& over) {
    if (over.screen()) {
        QRect frame = window.frameGeometry();
        frame.moveCenter(over.frameGeometry().center());
        Place(window, frame);
    }
}

void KeepOnScreen(QWidget& window) {
    Place(window, window.frameGeometry());
}

bool DialogsOnScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Show && watched->isWidgetType()) {
        // A dialog embedded in another widget is no window and stays where its parent puts it.
        if (auto* dialog = qobject_cast<QDialog*>(watched); dialog && dialog->isWindow()) {
            // move() sets this attribute, so a dialog that already has a place is only pulled back
            // onto the screen, not centred anew.
            if (dialog->testAttribute(Qt::WA_Moved))
                KeepOnScreen(*dialog);
            else if (const QWidget* parent = dialog->parentWidget())
                CentreOver(*dialog, *parent->window());
            else
                CentreOnScreen(*dialog);
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ornivex::ui
