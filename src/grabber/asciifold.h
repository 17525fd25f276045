#pragma once

#include <QString>
#include <QStringView>

namespace ornivex::grabber {

// Letter case in the grabber is folded for the ASCII letters A to Z only, so that a folded copy of a text
// has the same length and a position found in it is the same position in the original.
inline char16_t AsciiLower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? char16_t(c + (u'a' - u'A')) : c;
}

inline QString AsciiLowered(QStringView text) {
    QString out(text.size(), Qt::Uninitialized);
    char16_t* to = reinterpret_cast<char16_t*>(out.data());
    const char16_t* from = text.utf16();
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        to[i] = AsciiLower(from[i]);
    return out;
}

// Whether text begins with prefix, ASCII letters compared without their case.
inline bool StartsWithAsciiNoCase(QStringView text, QStringView prefix) {
    if (text.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i)
        if (AsciiLower(text[i].unicode()) != AsciiLower(prefix[i].unicode()))
            return false;
    return true;
}

} // namespace ornivex::grabber
