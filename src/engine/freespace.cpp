/*
 * Checks a folder's free space before a write and words the sizes for people. An unknown amount of
 * free space or a size of zero or less passes the check.
 */
#include "engine/freespace.h"

#include <QFile>
#include <algorithm>
#include <sys/statvfs.h>

namespace ornivex::engine {

std::optional<qint64> FreeBytes(const QString& folder) {
    struct statvfs fs {};
    if (::statvfs(QFile::encodeName(folder).constData(), &fs) != 0)
        return std::nullopt;
    // f_bavail counts in units of f_frsize, so the product is in bytes.
    return qint64(fs.f_bavail) * qint64(fs.f_frsize);
}

bool RoomFor(const QString& folder, qint64 needed, QString& error) {
    const std::optional<qint64> free = FreeBytes(folder);
    if (!free || needed <= 0 || needed + kFreeSpaceMargin <= *free)
        return true;
    error = QStringLiteral("not enough space: needs %1, %2 free")
                .arg(ByteCountText(needed), ByteCountText(std::max<qint64>(*free, 0)));
    return false;
}

QString ByteCountText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 B").arg(bytes);
    const char* const units[] = {"KiB", "MiB", "GiB", "TiB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // 1536 bytes become 1.5 and print as "1.50 KiB"; the index stops at 3, so larger sizes stay in
    // TiB, however many digits that takes.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2")
        .arg(value, 0, 'f',
             value < 10    ? 2
             : value < 100 ? 1
                           : 0)
        .arg(QLatin1StringView(units[unit]));
}

} // namespace ornivex::engine
