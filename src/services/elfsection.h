#pragma once

#include <QByteArray>
#include <QString>

namespace ornivex::services {

// The contents of one named section of an ELF file (32 or 64 bits, either byte order). Every offset
// and size read from the file is checked against the file's size before it is used.
struct ElfSection {
    QByteArray data;
    // 0, or an errno value: the file's own open/read error, ENOEXEC when it is not a well-formed ELF
    // file, ENODATA when it has no such section, EBADMSG when the section's data lies outside the file.
    int error = 0;
};

ElfSection ReadElfSection(const QString& path, const QByteArray& name);

} // namespace ornivex::services
