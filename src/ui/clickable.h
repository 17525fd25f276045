#pragma once

#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace ornivex::ui {

// A widget that runs onClick when the left button is pressed and released over it. Children that take no
// mouse input of their own (labels, images) pass their clicks on to it.
template <typename Base> class Clickable : public Base {
public:
    using Base::Base;
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton)
            event->accept();
        else
            Base::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && this->rect().contains(event->position().toPoint()) &&
            onClick)
            onClick();
        else
            Base::mouseReleaseEvent(event);
    }
};

using ClickLabel = Clickable<QLabel>;
using ClickPanel = Clickable<QFrame>;

} // namespace ornivex::ui
