#pragma once

#include "services/appidentity.h"
#include "services/popupguard.h"
#include "services/rain.h"
#include "ui/clickable.h"

#include <QDialog>
#include <QImage>
#include <functional>

class QLabel;
class QMenu;
class QPushButton;
class QTimer;

namespace ornivex::ui {

class Desktop;
class WindowDrag;

// The about window: the program's name, version and icon under the maker's logo, the maker's web
// address, an "Info" menu of the maker's pages and the licence, and green letters raining in the black
// margin around its panel.
class TAboutBox final : public QDialog {
    Q_OBJECT

public:
    // executablePath: where license.txt is looked for.
    TAboutBox(const services::AppIdentity& identity, const QString& executablePath, Desktop& desktop,
              QWidget* owner);

    void BitBtn2Click();
    void Label5Click();
    void Credits1Click();
    void Howtouninstall1Click();
    void LicensePrivacyPolicy1Click();
    void tmTimerTimer();
    // Renders the maker's logo for the window's current pixel density.
    void HighDPIImageYukle();
    // Shows menu under button and returns when it has closed, unless this click closed it.
    void PopupBelow(QPushButton* button, QMenu* menu);

    // Seams for tests: how a menu is shown (until it closes), and the millisecond clock.
    void setMenuRunner(std::function<void(QMenu&, const QPoint&)> runner) {
        m_menuRunner = std::move(runner);
    }
    void setTickSource(std::function<quint32()> tick) { m_tick = std::move(tick); }

    const services::RainModel& rain() const { return m_rain; }
    const QImage& rainSurface() const { return m_surface; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void StartRain();
    void ResetRain();

    QString m_executablePath;
    Desktop& m_desktop;
    WindowDrag* m_drag;
    services::RainModel m_rain;
    QImage m_surface; // the window's own drawing surface, shown by paintEvent
    bool m_shownOnce = false;
    services::PopupGuard m_popupGuard;
    std::function<void(QMenu&, const QPoint&)> m_menuRunner;
    std::function<quint32()> m_tick;

    QWidget* Panel1;
    QLabel* Image2;
    QWidget* Bevel1;
    QLabel* Image1;
    QLabel* Label2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    ClickLabel* Label5;
    QMenu* PopupMenu1;
    QAction* Credits1;
    QAction* Howtouninstall1;
    QAction* LicensePrivacyPolicy1;
    QTimer* tmTimer;
};

} // namespace ornivex::ui
