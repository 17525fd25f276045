#include "ui/trayicon.h"

#include "app/runhandover.h"
#include "ui/appicons.h"
#include "ui/errortext.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

namespace ornivex::ui {

namespace {
// The button's caption and the run's progress change without a signal; this is often enough to follow.
constexpr int kRefreshMs = 500;
} // namespace

TrayIcon::TrayIcon(QWidget* window, QPushButton* startButton, QLabel* progress, const app::RunHandOver& run,
                   QAction* exit)
    : QObject(window), m_window(window), m_startButton(startButton), m_progress(progress), m_runState(run),
      m_menu(new QMenu(window)), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("TrayIcon"));
    m_menu->setObjectName(QStringLiteral("TrayMenu"));
    m_show = m_menu->addAction(tr("Show"));
    m_run = m_menu->addAction(m_startButton->text());
    m_menu->addSeparator();
    m_exit = m_menu->addAction(tr("Exit"));
    connect(m_show, &QAction::triggered, this, [this] { ShowOverOthers(m_window); });
    // What a click of the button does, including its refusal while it is disabled ("STOPPING...").
    connect(m_run, &QAction::triggered, m_startButton, [this] {
        if (m_startButton->isEnabled())
            m_startButton->click();
        refresh();
    });
    connect(m_exit, &QAction::triggered, exit, &QAction::trigger);
    connect(m_menu, &QMenu::aboutToShow, this, &TrayIcon::refresh);
    m_timer->setInterval(kRefreshMs);
    connect(m_timer, &QTimer::timeout, this, &TrayIcon::refresh);
}

TrayIcon::~TrayIcon() {
    // The menu is the window's child and outlives the icon that shows it.
    delete m_icon;
}

void TrayIcon::setActive(bool active) {
    if (m_active == active)
        return;
    m_active = active;
    if (!active) {
        m_timer->stop();
        if (m_icon)
            m_icon->hide();
        return;
    }
    refresh();
    m_timer->start();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_icon) {
        m_icon = new QSystemTrayIcon(AppIcon());
        m_icon->setContextMenu(m_menu);
        m_icon->setToolTip(toolTip());
        connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger)
                ShowOverOthers(m_window);
        });
    }
    m_icon->show();
}

bool TrayIcon::shown() const {
    return m_icon && m_icon->isVisible();
}

QString TrayIcon::toolTip() const {
    const QString progress = m_progress->text();
    return m_runState.going() && !progress.isEmpty() ? progress : QString::fromLatin1(ApplicationTitle);
}

void TrayIcon::refresh() {
    m_run->setText(m_startButton->text());
    m_run->setEnabled(m_startButton->isEnabled());
    if (m_icon && m_icon->toolTip() != toolTip())
        m_icon->setToolTip(toolTip());
}

void ShowOverOthers(QWidget* window) {
    window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ornivex::ui
