// The settings file reader and writer on any file: no crash, and a value that was written reads back
// as written.

#include "app/privateprofile.h"

#include <cstdlib>

using namespace ornivex::app;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView file(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)ProfileValue(file, "Settings", "SaveLocation");
    const QString value = QStringLiteral("C:/some folder/x=y");
    const QByteArray written = WithProfileValue(file, "Settings", "SaveLocation", value);
    if (ProfileValue(written, "Settings", "SaveLocation") != value)
        std::abort();
    return 0;
}
