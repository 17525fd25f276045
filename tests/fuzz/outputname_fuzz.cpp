// Output names from any line, and server names from any Content-Disposition: never a name outside the
// allowed characters or longer than 100 characters, and a name that is usable as a file of the save
// folder. With other scripts kept: only letters, digits and marks beyond ASCII, no mark first, and a
// UTF-8 name that leaves room for the engine's suffixes.

#include "engine/outputname.h"
#include "engine/savepath.h"
#include "engine/servername.h"

#include <QList>
#include <QString>
#include <cstdlib>

using namespace ornivex::engine;

namespace {

void check(const QString& name, bool keepUnicode) {
    if (name.contains(QLatin1String("--")))
        std::abort();
    const QList<uint> points = name.toUcs4();
    if (points.size() > 100 || name.toUtf8().size() > kMaxNameBytes)
        std::abort();
    for (qsizetype i = 0; i < points.size(); ++i) {
        const char32_t u = points[i];
        const bool ascii = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                           u == '-' || u == '.' || u == '_' || u == ' ';
        const bool other =
            keepUnicode && u >= 128 && (QChar::isLetterOrNumber(u) || (QChar::isMark(u) && i > 0));
        if (!ascii && !other)
            std::abort();
    }
    const QString usable = UsableFileName(name);
    if (usable.isEmpty() || usable.startsWith(u'.') || usable.contains(u'/') || usable == u"..")
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString line = QString::fromUtf8(bytes);
    for (int form = 0; form < 8; ++form) {
        const bool keepUnicode = form & 4;
        const QString name = MakeOutputName(line, form & 1, form & 2, keepUnicode);
        check(name, keepUnicode);
        if (!keepUnicode && name != MakeOutputName(line, form & 1, form & 2))
            std::abort();
    }
    for (const bool keepUnicode : {false, true}) {
        const QString name = ServerOutputName(bytes, QStringLiteral("http://127.0.0.1/") + line, keepUnicode);
        if (!name.isEmpty())
            check(name.startsWith(u'_') ? name.mid(1) : name, keepUnicode);
    }
    return 0;
}
