#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace ornivex::ui {

// Moves a window with the mouse: a press of any button but the right one on a watched widget starts a
// drag, each move shifts the window by the mouse's travel, the release ends it. The window's size stays.
class WindowDrag final : public QObject {
public:
    explicit WindowDrag(QWidget* window);

    void watch(QWidget* widget);
    bool dragging() const { return m_dragging; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    bool m_dragging = false;
    int dx = 0; // the mouse's screen position at the last step
    int dy = 0;
};

} // namespace ornivex::ui
