#pragma once

#include "ui/clickable.h"

#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QVariantAnimation;

namespace ornivex::ui {

class Desktop;
class WindowDrag;

// The notice's timers; tests run them on a short second or drive the handlers themselves.
struct NewVerTiming {
    int startMs = 1;
    int closeMs = 1000;
    int linkMs = 100;
    int animationMs = 100; // 0: no opening and closing effect

    // The same timing with secondMs for a second.
    static NewVerTiming WithSecond(int secondMs);
};

// The update notice: a small borderless window at the top right of the screen, above other windows,
// with a link to the announced version. It closes itself after eleven ticks of its close timer, or when
// its link or close button is clicked, and is destroyed then.
class TNewVer final : public QWidget {
    Q_OBJECT

public:
    TNewVer(const QString& productName, const QString& announcedVersion, const QString& announcedUrl,
            Desktop& desktop, QWidget* mainWindow, const NewVerTiming& timing = {});

    // Where the notice goes on a screen: 5 pixels inside its right edge, 5 from its top.
    static QPoint NoticeTopLeft(const QRect& screen, int clientWidth);

    void TimerStartTimer();
    void TimerCloseTimer();
    void TimerLinkTimer();
    void Label2Click();
    void Button1Click();

    int CloseCountdown() const { return m_closeCountdown; }
    bool dragging() const;

private:
    // Grows the visible part of the window from its centre (or shrinks it), then runs done.
    void animate(bool open, std::function<void()> done);

    Desktop& m_desktop;
    QPointer<QWidget> m_mainWindow;
    QString m_announcedUrl;
    NewVerTiming m_timing;
    int m_closeCountdown = 11;
    WindowDrag* m_drag;
    QVariantAnimation* m_animation = nullptr;

    QWidget* Panel1;
    QLabel* Image1;
    QLabel* Label1;
    ClickLabel* Label2;
    QPushButton* Button1;
    QTimer* TimerStart;
    QTimer* TimerClose;
    QTimer* TimerLink;
};

} // namespace ornivex::ui
