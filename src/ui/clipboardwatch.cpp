/*
 * Turns copied text into new list entries through two callbacks. A clipboard change runs copied(),
 * which picks out the addresses, offers them to m_append and passes the wording for those it
 * returns to m_status.
 */
#include "ui/clipboardwatch.h"

#include "app/webaddress.h"

#include <QClipboard>
#include <QCoreApplication>

namespace ornivex::ui {

QString AddedStatusText(const QStringList& added, bool fromClipboard) {
    if (added.isEmpty())
        return {};
    if (added.size() == 1)
        return fromClipboard
                   ? QCoreApplication::translate("ClipboardWatch", "Added from the clipboard: %1")
                         .arg(added.constFirst())
                   : QCoreApplication::translate("ClipboardWatch", "Added: %1").arg(added.constFirst());
    return (fromClipboard
                ? QCoreApplication::translate("ClipboardWatch", "%1 addresses added from the clipboard")
                : QCoreApplication::translate("ClipboardWatch", "%1 addresses added"))
        .arg(added.size());
}

ClipboardWatch::ClipboardWatch(QClipboard* clipboard, std::function<QStringList(const QStringList&)> append,
                               std::function<void(const QString&)> status, QObject* parent)
    : QObject(parent), m_clipboard(clipboard), m_append(std::move(append)), m_status(std::move(status)) {
    // The connection stays for the object's whole life; m_active alone decides whether the text is
    // read.
    connect(m_clipboard, &QClipboard::dataChanged, this, &ClipboardWatch::copied);
}

void ClipboardWatch::copied() {
    if (!m_active)
        return;
    const QStringList addresses = app::WebAddressesIn(m_clipboard->text(QClipboard::Clipboard));
    if (addresses.isEmpty())
        return;
    // Only what m_append returns is reported: three addresses offered and one returned gives
    // "Added from the clipboard:" with that one, and none returned leaves the status alone.
    const QStringList added = m_append(addresses);
    if (!added.isEmpty())
        m_status(AddedStatusText(added, true));
}

} // namespace ornivex::ui
