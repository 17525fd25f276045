#include "engine/urllist.h"

namespace ornivex::engine {

void UrlList::setText(const QString& text) {
    QStringList lines;
    if (!text.isEmpty()) {
        qsizetype start = 0;
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i) {
            const QChar c = text.at(i);
            if (c == QLatin1Char('\n') || c == QLatin1Char('\r')) {
                lines.append(text.mid(start, i - start));
                if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                    ++i;
                start = i + 1;
            }
        }
        if (start < n)
            lines.append(text.mid(start));
    }
    setLines(std::move(lines));
}

} // namespace ornivex::engine
