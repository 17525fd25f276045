#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace ornivex::services {

// The per-user store of the update switch and of what the last checks announced: the platform's native
// settings of organisation companyName and application productName, group "Settings", every value text.
class UpdateCheckStore {
public:
    UpdateCheckStore(const QString& companyName, const QString& productName);
    ~UpdateCheckStore();
    UpdateCheckStore(const UpdateCheckStore&) = delete;
    UpdateCheckStore& operator=(const UpdateCheckStore&) = delete;

    // False when the store could not be read (a broken or unreadable file): it is then left alone.
    bool isOpen() const { return m_open; }

    // ShowUpdate as a whole number; 1 when it is missing, not a whole number or cannot be read.
    int ReadShowUpdate() const;
    // Writes one value and puts it on disk; false when that failed or the store is not open.
    bool Write(const QString& name, const QString& value);

private:
    std::unique_ptr<QSettings> m_settings;
    bool m_open = false;
};

} // namespace ornivex::services
