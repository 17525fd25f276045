#pragma once

#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSystemTrayIcon;
class QTimer;
class QWidget;

namespace ornivex::app {
class RunHandOver;
}

namespace ornivex::ui {

// Shows a window, not minimised, over the others (as far as the window manager lets it).
void ShowOverOthers(QWidget* window);

// "Tray Icon": the program's icon in the desktop's tray while the option is on. Its tooltip is the run's
// progress as the status bar shows it ("Ornivex" when no run is going on); its menu shows the window,
// clicks the start button (under the button's own caption: "DOWNLOAD ALL", "STOP") and ends the program.
// The menu and the texts live here whether or not the desktop has a tray, so the option can be on
// where none is (it then shows nothing).
class TrayIcon final : public QObject {
    Q_OBJECT

public:
    // window: what "Show" brings up; startButton and progress: the main window's own, which the menu and
    // the tooltip follow; exit: the action that ends the program.
    TrayIcon(QWidget* window, QPushButton* startButton, QLabel* progress, const app::RunHandOver& run,
             QAction* exit);
    ~TrayIcon() override;

    void setActive(bool active);
    bool active() const { return m_active; }
    // Whether the icon is in a tray now: active, and the desktop has one.
    bool shown() const;

    QMenu* menu() const { return m_menu; }
    QAction* showAction() const { return m_show; }
    QAction* runAction() const { return m_run; }
    QAction* exitAction() const { return m_exit; }
    QString toolTip() const;

    // Brings the run item and the tooltip up to date with the window.
    void refresh();

private:
    QWidget* m_window;
    QPushButton* m_startButton;
    QLabel* m_progress;
    const app::RunHandOver& m_runState;
    QMenu* m_menu;
    QAction* m_show;
    QAction* m_run;
    QAction* m_exit;
    QTimer* m_timer;
    QSystemTrayIcon* m_icon = nullptr; // made when first shown in a tray
    bool m_active = false;
};

} // namespace ornivex::ui
