#include "ui/windowdrag.h"

#include <QMouseEvent>
#include <QWidget>

namespace ornivex::ui {

WindowDrag::WindowDrag(QWidget* window) : QObject(window), m_window(window) {
}

void WindowDrag::watch(QWidget* widget) {
    widget->installEventFilter(this);
}

bool WindowDrag::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton)
            return false;
        m_dragging = true;
        dx = mouse->globalPosition().toPoint().x();
        dy = mouse->globalPosition().toPoint().y();
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging)
            return false;
        const QPoint at = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        m_window->move(m_window->pos() + QPoint(at.x() - dx, at.y() - dy));
        dx = at.x();
        dy = at.y();
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging)
            return false;
        m_dragging = false;
        return true;
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace ornivex::ui
