// An update service answer of any text through the line splitting and the tag reader.

#include "services/checkresponse.h"

#include <cstdlib>

using namespace ornivex::services;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const QStringList lines = ResponseLines(text);
    for (int n = 0; n <= 9; ++n) {
        const QString line = ResponseLine(lines, n);
        for (const char* tag : {"version", "url", "message", "a"}) {
            const QString value = ReadTaggedValue(line, QString::fromLatin1(tag));
            if (value.size() > line.size())
                std::abort();
        }
    }
    return 0;
}
