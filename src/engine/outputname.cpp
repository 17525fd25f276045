#include "engine/outputname.h"

#include "engine/checksums.h"
#include "text/trim.h"

#include <QList>
#include <QTextBoundaryFinder>

namespace ornivex::engine {

namespace {

constexpr qsizetype kMaxNameLength = 100;

bool passesFilter(char32_t u) {
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '.' || u == '_' || u == ' ';
}

bool isLetterOrDigit(char32_t u) {
    return u < 128 ? passesFilter(u) && u != '-' && u != '.' && u != '_' && u != ' '
                   : QChar::isLetterOrNumber(u);
}

bool isMark(char32_t u) {
    return u >= 128 && QChar::isMark(u);
}

void appendMapped(QString& out, char32_t c) {
    // A "-" is never written after another "-", which is what replacing "--" by "-" until none is left
    // amounts to.
    if (c == '-' && !out.isEmpty() && out.back() == QLatin1Char('-'))
        return;
    if (QChar::requiresSurrogates(c)) {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    } else {
        out.append(QChar(char16_t(c)));
    }
}

void trimDashes(QString& out) {
    if (out.size() > 3) {
        if (out.front() == QLatin1Char('-'))
            out.remove(0, 1);
        if (out.back() == QLatin1Char('-'))
            out.chop(1);
    }
}

// The longest start of the name that ends on a character boundary (a letter with its marks stays whole)
// and holds at most kMaxNameLength code points and kMaxNameBytes of UTF-8.
qsizetype unicodeCut(const QString& name) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, name);
    qsizetype cut = 0, points = 0, bytes = 0, at = 0;
    for (qsizetype next = graphemes.toNextBoundary(); next > 0; next = graphemes.toNextBoundary()) {
        for (; at < next; ++at) {
            const QChar c = name.at(at);
            if (c.isLowSurrogate())
                continue;
            const char32_t u = c.isHighSurrogate() && at + 1 < name.size()
                                   ? QChar::surrogateToUcs4(c, name.at(at + 1))
                                   : c.unicode();
            ++points;
            bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : 4;
        }
        if (points > kMaxNameLength || bytes > kMaxNameBytes)
            break;
        cut = next;
    }
    return cut;
}

QString filterUnicode(const QString& raw) {
    const QString nfc = raw.normalized(QString::NormalizationForm_C);
    QString out;
    out.reserve(nfc.size());
    bool afterBase = false; // the last character written can carry a combining mark
    for (const uint u : nfc.toUcs4()) {
        const bool mark = isMark(u);
        const bool keep = u < 128 ? passesFilter(u) : (mark ? afterBase : QChar::isLetterOrNumber(u));
        appendMapped(out, keep ? u : U'-');
        afterBase = keep && (isLetterOrDigit(u) || mark);
    }
    trimDashes(out);
    out.truncate(unicodeCut(out));
    return out;
}

} // namespace

QString FilterOutputName(const QString& raw, bool keepUnicode) {
    if (keepUnicode)
        return filterUnicode(raw);
    // A surrogate pair (one character beyond the BMP) yields two "-" that collapse like any other run,
    // so the encoding of the text does not matter.
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw)
        appendMapped(out, passesFilter(c.unicode()) ? c.unicode() : U'-');
    trimDashes(out);
    if (out.size() > kMaxNameLength)
        out.truncate(kMaxNameLength);
    return out;
}

QString MakeOutputName(const QString& line, bool fullUrl, bool includeParameters, bool keepUnicode) {
    // A checksum in the line's fragment is the line's, never a part of its file's name.
    QString s = SplitLineDigest(line).line;
    if (includeParameters) {
        s.replace(QLatin1Char('?'), QLatin1Char('-'));
    } else if (const qsizetype q = s.indexOf(QLatin1Char('?')); q >= 0) {
        s.truncate(q);
    }

    QString t = s;
    if (const qsizetype slash = t.lastIndexOf(QLatin1Char('/')); slash >= 0)
        t = t.mid(slash + 1);

    s = text::TrimControl(s);
    t = text::TrimControl(t);
    return FilterOutputName((fullUrl || t.isEmpty()) ? s : t, keepUnicode);
}

} // namespace ornivex::engine
