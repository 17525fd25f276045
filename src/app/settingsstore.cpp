/*
 * Reads and writes one key at a time and keeps nothing of the file in memory. A write takes the
 * old bytes, changes one value in them and hands the whole to ReplaceFile.
 */
#include "app/settingsstore.h"

#include "app/atomicfile.h"
#include "app/fileerror.h"
#include "app/privateprofile.h"

#include <QCoreApplication>
#include <QFile>

namespace ornivex::app {

namespace {

constexpr QByteArrayView kSection("Settings");

} // namespace

SettingsStore::SettingsStore(QString path) : m_path(std::move(path)) {
}

QString SettingsStore::ReadSetting(const QString& key, const QString& defaultValue) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    std::optional<QString> value = ProfileValue(file.readAll(), kSection, key.toUtf8());
    if (!value)
        return defaultValue;
    if (value->size() > MaxValueLength) {
        value->truncate(MaxValueLength);
        // The length counts UTF-16 units, so the cut can split a surrogate pair. If the last of
        // the 2047 units is a high surrogate it goes too, and 2046 remain.
        if (value->back().isHighSurrogate())
            value->chop(1);
    }
    return *value;
}

void SettingsStore::WriteSetting(const QString& key, const QString& value) {
    // Stays empty when there is no file yet, and the first write then creates it.
    QByteArray old;
    QFile file(m_path);
    if (file.open(QIODevice::ReadOnly)) {
        old = file.readAll();
        // readAll() returns what it got before an error, and writing that back would lose the
        // rest.
        if (file.error() != QFileDevice::NoError)
            throw FileError(QCoreApplication::translate("FileError", "Unable to write to %1").arg(m_path));
    } else if (file.exists()) {
        // Writing without the old contents would drop every other key.
        throw FileError(QCoreApplication::translate("FileError", "Unable to write to %1").arg(m_path));
    }
    // Small and rarely written: worth the flush to disk.
    if (!ReplaceFile(m_path, WithProfileValue(old, kSection, key.toUtf8(), value), SyncToDisk::Yes).isEmpty())
        throw FileError(QCoreApplication::translate("FileError", "Unable to write to %1").arg(m_path));
}

} // namespace ornivex::app
