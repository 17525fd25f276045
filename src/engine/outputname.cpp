#include "engine/outputname.h"

#include "text/trim.h"

namespace ornivex::engine {

namespace {

constexpr qsizetype kMaxNameLength = 100;

bool passesFilter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
           u == '.' || u == '_' || u == ' ';
}

} // namespace

QString MakeOutputName(const QString& line, bool fullUrl, bool includeParameters) {
    QString s = line;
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
    const QString& raw = (fullUrl || t.isEmpty()) ? s : t;

    // Filter and collapse in one pass: a "-" is never written after another "-", which is what
    // replacing "--" by "-" until none is left amounts to. A surrogate pair (one character beyond
    // the BMP) yields two "-" that collapse like any other run, so the encoding of the line does
    // not matter.
    QString out;
    out.reserve(raw.size());
    for (const QChar c : raw) {
        const QChar mapped = passesFilter(c) ? c : QLatin1Char('-');
        if (mapped == QLatin1Char('-') && !out.isEmpty() && out.back() == QLatin1Char('-'))
            continue;
        out.append(mapped);
    }

    if (out.size() > 3) {
        if (out.front() == QLatin1Char('-'))
            out.remove(0, 1);
        if (out.back() == QLatin1Char('-'))
            out.chop(1);
    }
    if (out.size() > kMaxNameLength)
        out.truncate(kMaxNameLength);
    return out;
}

} // namespace ornivex::engine
