#pragma once

#include <QString>
#include <optional>

namespace ornivex::engine {

// Room kept free beside a file whose size is known: the file system's own records and the other files
// being written meanwhile need some, and a disk filled to the last byte troubles the whole desktop.
constexpr qint64 kFreeSpaceMargin = 16 * 1024 * 1024;

// The bytes an ordinary user may still write in the file system that holds folder; nothing when that
// cannot be told (the folder is missing, the call failed).
std::optional<qint64> FreeBytes(const QString& folder);

// Whether a body of `needed` bytes fits in the folder with the margin to spare. When it does not, `error`
// reads "not enough space: needs X, Y free". A folder whose free space cannot be told is given the
// benefit of the doubt: the writes themselves still fail cleanly.
bool RoomFor(const QString& folder, qint64 needed, QString& error);

// "512 B", "1.50 KiB", "12.3 MiB", "256 GiB": binary units, three figures.
QString ByteCountText(qint64 bytes);

} // namespace ornivex::engine
