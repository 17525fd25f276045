#pragma once

#include <QString>

namespace ornivex::app {

// settings.ini: the options in section "Settings", one key=value line each. Every call goes to the file,
// so a second instance sharing it keeps its own keys; each write replaces the file atomically.
class SettingsStore {
public:
    // A value is read back with at most this many characters.
    static constexpr qsizetype MaxValueLength = 2047;

    explicit SettingsStore(QString path);

    const QString& path() const { return m_path; }

    // The value stored under key, or defaultValue when the file, the section or the key is missing.
    QString ReadSetting(const QString& key, const QString& defaultValue) const;

    // Stores value under key, creating the file and its section when needed; other sections, keys and
    // lines stay as they are. Throws FileError "Unable to write to <path>" when the file cannot be
    // written; it then keeps its old contents.
    void WriteSetting(const QString& key, const QString& value);

private:
    QString m_path;
};

} // namespace ornivex::app
