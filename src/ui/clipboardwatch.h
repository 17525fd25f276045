#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

class QClipboard;

namespace ornivex::ui {

// "Added: URL" or "N addresses added", each with "from the clipboard" when they came from there;
// nothing when added is empty.
QString AddedStatusText(const QStringList& added, bool fromClipboard = false);

// "Watch Clipboard": while active, text copied anywhere that is nothing but http or https addresses (one,
// or one a line) goes to the URL list, and the status bar says what was added. Copies made while it is
// off are never looked at.
class ClipboardWatch final : public QObject {
    Q_OBJECT

public:
    // append: takes the addresses not yet in the list and returns them; status: the status bar's text.
    ClipboardWatch(QClipboard* clipboard, std::function<QStringList(const QStringList&)> append,
                   std::function<void(const QString&)> status, QObject* parent = nullptr);

    void setActive(bool active) { m_active = active; }
    bool active() const { return m_active; }

private:
    void copied();

    QClipboard* m_clipboard;
    std::function<QStringList(const QStringList&)> m_append;
    std::function<void(const QString&)> m_status;
    bool m_active = false;
};

} // namespace ornivex::ui
