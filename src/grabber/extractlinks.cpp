#include "grabber/extractlinks.h"

#include "grabber/asciifold.h"

namespace ornivex::grabber {

namespace {

struct Scan {
    QStringView marker; // lower case; the attribute markers end with a quote, filled in per pass
    bool attribute;     // ends at the pass's quote; the loc scan ends at "<"
    bool href;          // a "mailto:" value gets no base
};

} // namespace

void ExtractLinks(QStringView page, const QString& startUrl, const LinkFound& found) {
    if (page.isEmpty())
        return;
    const QString lowered = AsciiLowered(page);
    const QString noBase;
    for (const char16_t quote : {u'"', u'\''}) {
        const QString href = QStringLiteral(" href=") + QChar(quote);
        const QString src = QStringLiteral(" src=") + QChar(quote);
        const QString dataSrc = QStringLiteral(" data-src=") + QChar(quote);
        const Scan scans[] = {
            {href, true, true}, {src, true, false}, {dataSrc, true, false}, {u"<loc>", false, false}};
        for (const Scan& scan : scans) {
            const char16_t terminator = scan.attribute ? quote : u'<';
            qsizetype from = 0;
            for (;;) {
                const qsizetype at = lowered.indexOf(scan.marker, from);
                if (at < 0)
                    break;
                const qsizetype rest = at + scan.marker.size();
                const qsizetype end = page.indexOf(QChar(terminator), rest);
                // Without a terminator the value is empty and the scan goes on after the marker. A
                // terminator always exists while further markers do (each marker holds one), so no
                // search runs over the same text twice.
                const QStringView value = end < 0 ? QStringView() : page.sliced(rest, end - rest);
                const bool mailto = scan.href && StartsWithAsciiNoCase(value, u"mailto:");
                if (!found(value, mailto ? noBase : startUrl))
                    return;
                from = end < 0 ? rest : end + 1;
            }
        }
    }
}

} // namespace ornivex::grabber
