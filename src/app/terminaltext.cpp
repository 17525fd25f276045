/*
 * Hands text back unchanged when every character is plain, and otherwise builds a copy in which
 * each other character is spelled out. The same test decides both, so the quick path cannot let
 * through something the loop would escape.
 */
#include "app/terminaltext.h"

#include <algorithm>

namespace ornivex::app {

namespace {

bool reordersOrBreaks(char16_t c) {
    return (c >= 0x200E && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
           c == 0x061C;
}

} // namespace

QString EscapeForTerminal(QStringView text) {
    const auto plain = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0x20 && u != 0x7F && !(u >= 0x80 && u <= 0x9F) && !reordersOrBreaks(u);
    };
    if (std::all_of(text.begin(), text.end(), plain))
        return text.toString();
    QString out;
    out.reserve(text.size() + 16);
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (plain(c))
            out += c;
        else if (u == u'\t')
            out += u"\\t";
        else if (u == u'\n')
            out += u"\\n";
        else if (u == u'\r')
            out += u"\\r";
        else if (u == 0x1B)
            out += u"\\e";
        else if (u <= 0xFF)
            out += QStringLiteral("\\x%1").arg(uint(u), 2, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\u{%1}").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace ornivex::app
