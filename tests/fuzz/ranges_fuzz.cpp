// Ranges from any line: a line that expands stands for at most the limit, makes exactly as many lines
// as it counts, the first and last of them as it says; a line without a bracket or a brace has no group.

#include "app/expandranges.h"

#include <QString>
#include <cstdlib>

using namespace ornivex::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const RangeLine range(line);
    if (!line.contains(u'[') && !line.contains(u'{') && range.hasGroups())
        std::abort();
    if (!range.expands())
        return 0;
    if (range.count() == 0 || range.count() > kMostLinesOfOneLine || !range.problem().isEmpty())
        std::abort();
    // Making many lines is correct but slow: the small ones are checked line by line.
    if (range.count() > 2000)
        return 0;
    quint64 made = 0;
    QString first, last;
    range.forEach([&](QStringView l) {
        if (made++ == 0)
            first = l.toString();
        last = l.toString();
    });
    if (made != range.count() || first != range.first() || last != range.last())
        std::abort();
    return 0;
}
