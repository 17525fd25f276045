/*
 * Takes a plain-text answer apart: the text becomes lines, a line is fetched by number, and a
 * tagged value is cut out of a line, with an empty string standing for whatever is absent.
 */
#include "services/checkresponse.h"

#include "text/linebreaks.h"

namespace ornivex::services {

QStringList ResponseLines(const QString& text) {
    QStringList lines = text::SplitLines(text);
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QString ResponseLine(const QStringList& lines, int number) {
    return number >= 1 && number <= lines.size() ? lines.at(number - 1) : QString();
}

QString ReadTaggedValue(const QString& line, const QString& tagName) {
    if (line.isEmpty() || tagName.isEmpty())
        return {};
    const QString name = tagName.toLower();
    const QString open = u'<' + name + u'>';
    const QString close = QStringLiteral("</") + name + u'>';
    // For "a" the tags take 3 + 4 characters, so "<a>x</a>" yields "x", while "<a></a>" yields an
    // empty string that isEmpty() cannot tell from a mismatch.
    if (line.size() < open.size() + close.size() || !line.startsWith(open) || !line.endsWith(close))
        return {};
    return line.mid(open.size(), line.size() - open.size() - close.size());
}

} // namespace ornivex::services
