#pragma once

#include <QString>

namespace ornivex::engine {

// The most bytes a name's UTF-8 may take, so that the name with the " (n)" and ".n.part" the engine adds
// still fits the 255 bytes a file system allows for one name.
constexpr qsizetype kMaxNameBytes = 220;

// The file name under which one list line is saved: at most 100 characters of [A-Za-z0-9._ -],
// made from the last path segment (or the whole line with fullUrl), with or without the query.
// keepUnicode also keeps the letters, digits and marks of other scripts (see FilterOutputName).
QString MakeOutputName(const QString& line, bool fullUrl, bool includeParameters, bool keepUnicode = false);

// The character rules of an output name applied to a name chosen elsewhere (the server's): every
// character outside the allowed set becomes "-", runs of "-" collapse, a "-" at either end of a name
// longer than 3 goes, and at most 100 characters remain. With keepUnicode the name is NFC-normalised and
// letters, digits and combining marks of every script stay too (never a control, a format character such
// as a bidi override or a zero-width one, or a mark with nothing before it to combine with), and the
// cut falls on a character boundary within kMaxNameBytes of UTF-8.
QString FilterOutputName(const QString& raw, bool keepUnicode);

} // namespace ornivex::engine
