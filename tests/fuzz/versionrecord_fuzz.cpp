// The version record and the ELF section reader on any bytes.

#include "services/elfsection.h"
#include "services/versionrecord.h"

#include <QString>
#include <sys/mman.h>
#include <unistd.h>

using namespace ornivex::services;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto record = VersionRecord::parse(bytes)) {
        for (const auto& t : record->translations())
            (void)record->queryString(QByteArray::number(t.language, 16), "ProductName");
        (void)record->fileVersionMS();
    }
    // The same bytes as a whole file for the ELF reader.
    static const int fd = memfd_create("fuzz-elf", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return 0;
    static const QString path = QStringLiteral("/proc/self/fd/") + QString::number(fd);
    (void)ReadElfSection(path, VersionRecord::kSectionName);
    return 0;
}
