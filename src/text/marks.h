#pragma once

#include <QByteArrayView>

namespace ornivex::text {

// The byte-order marks that tell a file's encoding; a UTF-8 file may start with its mark or not.
inline constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
inline constexpr QByteArrayView kUtf16LEMark("\xFF\xFE");
inline constexpr QByteArrayView kUtf16BEMark("\xFE\xFF");

// The bytes after a leading UTF-8 mark; the bytes themselves when there is none.
inline QByteArrayView WithoutUtf8Mark(QByteArrayView bytes) {
    return bytes.startsWith(kUtf8Mark) ? bytes.sliced(kUtf8Mark.size()) : bytes;
}

} // namespace ornivex::text
