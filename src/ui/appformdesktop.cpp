// The main window's part in the desktop: the tray icon, the clipboard's addresses and the addresses
// handed to the program.
#include "ui/appform.h"
#include "ui/appicons.h"
#include "ui/clipboardwatch.h"
#include "ui/listappender.h"
#include "ui/runview.h"
#include "ui/trayicon.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPushButton>

namespace ornivex::ui {

void TAppForm::buildDesktopItems(QMenu* options) {
    options->addSeparator();
    // Switches show their state by a check mark alone.
    TrayIcon1 = options->addAction(tr("&Tray Icon"));
    TrayIcon1->setObjectName(QStringLiteral("TrayIcon1"));
    TrayIcon1->setCheckable(true);
    WatchClipboard1 = options->addAction(tr("&Watch Clipboard"));
    WatchClipboard1->setObjectName(QStringLiteral("WatchClipboard1"));
    WatchClipboard1->setCheckable(true);
}

void TAppForm::connectDesktop() {
    m_tray = new TrayIcon(this, BitBtn1, m_runView->progressLabel(), m_session->run(), Exit1);
    m_clipboardWatch = new ClipboardWatch(
        QApplication::clipboard(),
        [this](const QStringList& addresses) { return m_appender->appendNew(addresses); },
        [this](const QString& text) { setStatusText(text); }, this);
    // Both follow their option, however it changed: a click, settings.ini at start-up, a reset.
    connect(&m_session->options(), &app::SessionOptions::changed, this, [this](app::Option id) {
        if (id == app::Option::TrayIcon)
            m_tray->setActive(m_session->options().flag(id));
        else if (id == app::Option::WatchClipboard)
            m_clipboardWatch->setActive(m_session->options().flag(id));
    });
}

int TAppForm::AppendHandedUrls(const QStringList& addresses) {
    const QStringList added = m_appender->appendNew(addresses);
    if (!added.isEmpty())
        setStatusText(AddedStatusText(added));
    return int(added.size());
}

} // namespace ornivex::ui
