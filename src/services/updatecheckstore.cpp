#include "services/updatecheckstore.h"

#include <QSettings>

namespace ornivex::services {

UpdateCheckStore::UpdateCheckStore(const QString& companyName, const QString& productName)
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, companyName,
                                             productName)) {
    // Opened on the check's thread, written later by the UI thread: every write syncs at once, so it needs
    // no thread's event loop for its deferred writes.
    m_settings->moveToThread(nullptr);
    m_open = m_settings->status() == QSettings::NoError;
    m_settings->beginGroup(QStringLiteral("Settings"));
}

UpdateCheckStore::~UpdateCheckStore() = default;

int UpdateCheckStore::ReadShowUpdate() const {
    if (!m_open)
        return 1;
    bool ok = false;
    const int value = m_settings->value(QStringLiteral("ShowUpdate")).toString().toInt(&ok, 10);
    return ok ? value : 1;
}

bool UpdateCheckStore::Write(const QString& name, const QString& value) {
    if (!m_open)
        return false;
    m_settings->setValue(name, value);
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

} // namespace ornivex::services
