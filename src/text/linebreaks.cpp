/*
 * Cuts a text into lines or rewrites its line breaks, both by walking it once from break to break
 * with the BreakFinder.
 */
#include "text/linebreaks.h"

namespace ornivex::text {

QStringList SplitLines(QStringView text) {
    QStringList lines;
    SplitAtBreaks(text, u'\r', u'\n', [&](qsizetype begin, qsizetype length) {
        lines.append(text.sliced(begin, length).toString());
    });
    return lines;
}

QString WithBreaks(QStringView text, QStringView lineBreak, bool terminateLast) {
    QString out;
    if (text.isEmpty())
        return out;
    // Leaves room for one extra unit per 16 characters, so 1600 characters can take 100 breaks
    // that each grow by one.
    out.reserve(text.size() + text.size() / 16 + lineBreak.size());
    BreakFinder finder(text, u'\r', u'\n');
    qsizetype pos = 0;
    // A text ending in a break leaves pos at its end, so the loop stops and terminateLast adds no
    // second break.
    while (pos < text.size()) {
        const auto brk = finder.next(pos);
        if (brk.at < 0) {
            out.append(text.sliced(pos));
            if (terminateLast)
                out.append(lineBreak);
            break;
        }
        out.append(text.sliced(pos, brk.at - pos));
        out.append(lineBreak);
        pos = brk.at + brk.length;
    }
    return out;
}

} // namespace ornivex::text
