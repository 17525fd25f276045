#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace ornivex::app {

// The text of an INI file in private-profile form: "[section]" header lines followed by key=value lines.
// Section and key names match regardless of ASCII case, blanks around names and values are not part of
// them, and a value wrapped in a pair of matching quotes is read without them. The first matching section
// and key count. Text is UTF-8; a leading UTF-8 mark is ignored.

// The value of key in section, or nothing when the section or the key is missing.
std::optional<QString> ProfileValue(QByteArrayView file, QByteArrayView section, QByteArrayView key);

// The file with key in section set to value; every other line is kept byte for byte. A missing key is
// added at the end of its section, a missing section at the end of the file. New lines end like the
// file's first line (LF when there is none).
QByteArray WithProfileValue(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                            const QString& value);

} // namespace ornivex::app
