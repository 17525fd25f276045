#include "ui/clipboardwatch.h"

#include "app/webaddress.h"

#include <QClipboard>

namespace ornivex::ui {

QString AddedStatusText(const QStringList& added, const QString& from) {
    if (added.isEmpty())
        return {};
    if (added.size() == 1)
        return QStringLiteral("Added%1: %2").arg(from, added.constFirst());
    return QStringLiteral("%1 addresses added%2").arg(added.size()).arg(from);
}

ClipboardWatch::ClipboardWatch(QClipboard* clipboard, std::function<QStringList(const QStringList&)> append,
                               std::function<void(const QString&)> status, QObject* parent)
    : QObject(parent), m_clipboard(clipboard), m_append(std::move(append)), m_status(std::move(status)) {
    connect(m_clipboard, &QClipboard::dataChanged, this, &ClipboardWatch::copied);
}

void ClipboardWatch::copied() {
    if (!m_active)
        return;
    const QStringList addresses = app::WebAddressesIn(m_clipboard->text(QClipboard::Clipboard));
    if (addresses.isEmpty())
        return;
    const QStringList added = m_append(addresses);
    if (!added.isEmpty())
        m_status(AddedStatusText(added, QStringLiteral(" from the clipboard")));
}

} // namespace ornivex::ui
