/*
 * Sends notifications over the session bus and opens a folder when their button is pressed.
 * notify() subscribes to the service's signals, sends the call and returns at once; the reply
 * later brings the id under which m_folders keeps the folder. actionInvoked() looks that id up,
 * and closed() drops it.
 */
#include "ui/desktopnotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QVariantMap>

namespace ornivex::ui {

namespace {
constexpr auto kService = "org.freedesktop.Notifications";
constexpr auto kPath = "/org/freedesktop/Notifications";
constexpr auto kInterface = "org.freedesktop.Notifications";
constexpr auto kOpenFolder = "open-folder";
} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {
}

void DesktopNotifier::notify(const QString& title, const QString& text, const QUrl& folder) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Subscribed once per object: repeating it for each notification would run the slots several
    // times for one signal.
    if (!m_connected) {
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                    QString::fromLatin1(kInterface), QStringLiteral("ActionInvoked"), this,
                    SLOT(actionInvoked(uint, QString)));
        bus.connect(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                    QString::fromLatin1(kInterface), QStringLiteral("NotificationClosed"), this,
                    SLOT(closed(uint, uint)));
        m_connected = true;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromLatin1(kService), QString::fromLatin1(kPath),
                                       QString::fromLatin1(kInterface), QStringLiteral("Notify"));
    const QStringList actions = {QString::fromLatin1(kOpenFolder), tr("Open Folder")};
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("ornivex"));
    // Order and D-Bus types must match the Notify method, hence the explicit uint and int. The id
    // 0 asks for a new notification instead of replacing one, and -1 leaves the display time to
    // the service.
    call << QStringLiteral("Ornivex") << uint(0) << QStringLiteral("ornivex") << title << text << actions
         << hints << int(-1);
    // Asynchronous: a missing service must not hold the window.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, folder] {
        const QDBusPendingReply<uint> reply = *watcher;
        // An error reply carries no id, so nothing is stored for it.
        if (reply.isValid() && folder.isValid())
            m_folders[reply.value()] = folder;
        watcher->deleteLater();
    });
}

void DesktopNotifier::actionInvoked(uint id, const QString& action) {
    // Ids not in the map, such as those of other programs' notifications, are ignored.
    const auto it = m_folders.find(id);
    if (it != m_folders.end() && action == QLatin1StringView(kOpenFolder))
        QDesktopServices::openUrl(it->second);
}

void DesktopNotifier::closed(uint id, uint) {
    m_folders.erase(id);
}

} // namespace ornivex::ui
