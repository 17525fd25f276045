#include "services/elfsection.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ornivex::services {

namespace {

// A version record or section table is far smaller; this bounds what a damaged file can make us allocate.
constexpr quint64 kMaxSectionSize = 16 * 1024 * 1024;

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

struct Layout {
    bool is64 = false;
    bool bigEndian = false;

    quint64 get(const QByteArray& bytes, qsizetype offset, int size) const {
        quint64 v = 0;
        for (int i = 0; i < size; ++i) {
            const int at = bigEndian ? i : size - 1 - i;
            v = (v << 8) | static_cast<quint8>(bytes[offset + at]);
        }
        return v;
    }
    quint64 word(const QByteArray& bytes, qsizetype offset32, qsizetype offset64) const {
        return is64 ? get(bytes, offset64, 8) : get(bytes, offset32, 4);
    }
};

struct SectionHeader {
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

SectionHeader parseSectionHeader(const Layout& l, const QByteArray& b, qsizetype at) {
    SectionHeader h;
    h.name = static_cast<quint32>(l.get(b, at, 4));
    h.type = static_cast<quint32>(l.get(b, at + 4, 4));
    h.offset = l.word(b, at + 16, at + 24);
    h.size = l.word(b, at + 20, at + 32);
    h.link = static_cast<quint32>(l.get(b, at + (l.is64 ? 40 : 24), 4));
    return h;
}

bool fits(quint64 offset, quint64 size, quint64 fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Reads exactly size bytes at offset; 0 or an errno value.
int readAt(int fd, quint64 offset, quint64 size, QByteArray& out) {
    out.resize(static_cast<qsizetype>(size));
    quint64 done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, out.data() + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (n == 0)
            return EBADMSG; // the file shrank under us
        done += static_cast<quint64>(n);
    }
    return 0;
}

constexpr quint32 kNoBits = 8;             // SHT_NOBITS: the section occupies no bytes in the file
constexpr quint32 kExtendedIndex = 0xffff; // SHN_XINDEX

} // namespace

ElfSection ReadElfSection(const QString& path, const QByteArray& name) {
    ElfSection result;
    // Non-blocking so that a FIFO given as the path cannot hang the caller.
    const Fd fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.get() < 0) {
        result.error = errno;
        return result;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0) {
        result.error = errno;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = EISDIR;
        return result;
    }
    if (!S_ISREG(st.st_mode)) {
        result.error = ENOEXEC;
        return result;
    }
    const quint64 fileSize = static_cast<quint64>(st.st_size);

    QByteArray header;
    if (fileSize < 52) {
        result.error = ENOEXEC;
        return result;
    }
    if ((result.error = readAt(fd.get(), 0, qMin<quint64>(fileSize, 64), header)) != 0)
        return result;
    if (!header.startsWith("\x7f"
                           "ELF") ||
        (header[4] != 1 && header[4] != 2) || (header[5] != 1 && header[5] != 2) ||
        (header[4] == 2 && header.size() < 64)) {
        result.error = ENOEXEC;
        return result;
    }
    Layout l;
    l.is64 = header[4] == 2;
    l.bigEndian = header[5] == 2;
    const quint64 shoff = l.word(header, 0x20, 0x28);
    const quint64 shentsize = l.get(header, l.is64 ? 0x3a : 0x2e, 2);
    quint64 shnum = l.get(header, l.is64 ? 0x3c : 0x30, 2);
    quint64 shstrndx = l.get(header, l.is64 ? 0x3e : 0x32, 2);
    if (shoff == 0) {
        result.error = ENODATA; // no section table, so no section of ours
        return result;
    }
    if (shentsize < (l.is64 ? 64u : 40u) || !fits(shoff, shentsize, fileSize)) {
        result.error = ENOEXEC;
        return result;
    }
    // Files with very many sections keep the true count and string-table index in section 0.
    if (shnum == 0 || shstrndx == kExtendedIndex) {
        QByteArray first;
        if ((result.error = readAt(fd.get(), shoff, shentsize, first)) != 0)
            return result;
        const SectionHeader zero = parseSectionHeader(l, first, 0);
        if (shnum == 0)
            shnum = zero.size;
        if (shstrndx == kExtendedIndex)
            shstrndx = zero.link;
    }
    if (shnum == 0 || shnum > kMaxSectionSize / shentsize || !fits(shoff, shnum * shentsize, fileSize) ||
        shstrndx >= shnum) {
        result.error = ENOEXEC;
        return result;
    }
    QByteArray table;
    if ((result.error = readAt(fd.get(), shoff, shnum * shentsize, table)) != 0)
        return result;
    const auto section = [&](quint64 i) {
        return parseSectionHeader(l, table, static_cast<qsizetype>(i * shentsize));
    };

    const SectionHeader strtab = section(shstrndx);
    if (strtab.type == kNoBits || strtab.size > kMaxSectionSize ||
        !fits(strtab.offset, strtab.size, fileSize)) {
        result.error = ENOEXEC;
        return result;
    }
    QByteArray names;
    if ((result.error = readAt(fd.get(), strtab.offset, strtab.size, names)) != 0)
        return result;

    for (quint64 i = 0; i < shnum; ++i) {
        const SectionHeader h = section(i);
        if (h.name >= static_cast<quint64>(names.size()))
            continue;
        const qsizetype end = names.indexOf('\0', h.name);
        if (end < 0 || QByteArrayView(names).sliced(h.name, end - h.name) != name)
            continue;
        if (h.type == kNoBits || h.size > kMaxSectionSize || !fits(h.offset, h.size, fileSize)) {
            result.error = EBADMSG;
            return result;
        }
        result.error = readAt(fd.get(), h.offset, h.size, result.data);
        if (result.error != 0)
            result.data.clear();
        return result;
    }
    result.error = ENODATA;
    return result;
}

} // namespace ornivex::services
