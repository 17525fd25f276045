// Output names from any line: never a name outside the allowed characters or longer than 100, and a
// name that is usable as a file of the save folder.

#include "engine/outputname.h"
#include "engine/savepath.h"

#include <QString>
#include <cstdlib>

using namespace ornivex::engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString line = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    for (int form = 0; form < 4; ++form) {
        const QString name = MakeOutputName(line, form & 1, form & 2);
        if (name.size() > 100 || name.contains(QLatin1String("--")))
            std::abort();
        for (const QChar c : name)
            if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != u'-' && c != u'.' && c != u'_' &&
                c != u' ')
                std::abort();
        const QString usable = UsableFileName(name);
        if (usable.isEmpty() || usable.startsWith(u'.') || usable.contains(u'/'))
            std::abort();
    }
    return 0;
}
