#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <map>

namespace ornivex::ui {

// Desktop notifications over the session bus (the freedesktop notification service), with a button that
// opens a folder. Where no bus or no service is there, nothing is shown and nothing fails.
class DesktopNotifier final : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);
    void notify(const QString& title, const QString& text, const QUrl& folder);

private slots:
    void actionInvoked(uint id, const QString& action);
    void closed(uint id, uint reason);

private:
    bool m_connected = false;
    std::map<uint, QUrl> m_folders; // of the notifications still shown
};

} // namespace ornivex::ui
