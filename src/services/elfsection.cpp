/*
 * Finds a section of an ELF file by name and returns its bytes or an errno value. ReadElfSection
 * works in stages, each giving the offsets for the next: file header, section header table, the
 * table of section names, then the matching section. Layout carries the class and byte order found
 * in the first bytes to the templates, which turn the structures of either class into one
 * FileHeader or SectionHeader in this machine's byte order.
 */
#include "services/elfsection.h"

#include <QFile>
#include <QtEndian>
#include <cerrno>
#include <cstring>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ornivex::services {

namespace {

// A version record or section table is far smaller; this bounds what a damaged file can make us allocate.
constexpr quint64 kMaxSectionSize = 16 * 1024 * 1024;

// Owns the descriptor, so that every early return of ReadElfSection closes it. Copying is barred
// because two owners would close the same number twice.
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

// The file's class and byte order, which need not be this machine's.
struct Layout {
    bool is64 = false;
    bool bigEndian = false;

    template <typename T> T value(T stored) const {
        return bigEndian ? qFromBigEndian(stored) : qFromLittleEndian(stored);
    }
    // The structure at offset, copied out since the bytes need not be aligned for it.
    template <typename T> T at(const QByteArray& bytes, qsizetype offset) const {
        T s;
        // Nothing is checked here: the caller must already hold sizeof(T) bytes from offset on.
        std::memcpy(&s, bytes.constData() + offset, sizeof s);
        return s;
    }
};

// What the search needs of the file header, in either class.
struct FileHeader {
    quint64 shoff = 0;
    quint64 shentsize = 0;
    quint64 shnum = 0;
    quint64 shstrndx = 0;
};

// Both ELF classes give these fields the same names but not the same widths and places, so one
// template serves both and the 32-bit values simply widen.
template <typename Ehdr> FileHeader readFileHeader(const Layout& l, const QByteArray& b) {
    const auto e = l.at<Ehdr>(b, 0);
    return {l.value(e.e_shoff), l.value(e.e_shentsize), l.value(e.e_shnum), l.value(e.e_shstrndx)};
}

struct SectionHeader {
    quint32 name = 0;
    quint32 type = 0;
    quint64 offset = 0;
    quint64 size = 0;
    quint32 link = 0;
};

template <typename Shdr> SectionHeader readSectionHeader(const Layout& l, const QByteArray& b, qsizetype at) {
    const auto s = l.at<Shdr>(b, at);
    return {l.value(s.sh_name), l.value(s.sh_type), l.value(s.sh_offset), l.value(s.sh_size),
            l.value(s.sh_link)};
}

SectionHeader parseSectionHeader(const Layout& l, const QByteArray& b, qsizetype at) {
    return l.is64 ? readSectionHeader<Elf64_Shdr>(l, b, at) : readSectionHeader<Elf32_Shdr>(l, b, at);
}

// Subtracts instead of adding because offset + size could wrap. With a fileSize of 100, an offset
// of 90 and a size of 2^64 - 50 the sum would come out as 40 and pass; here the size is compared
// with 10 and fails.
bool fits(quint64 offset, quint64 size, quint64 fileSize) {
    return offset <= fileSize && size <= fileSize - offset;
}

// Reads exactly size bytes at offset; 0 or an errno value.
int readAt(int fd, quint64 offset, quint64 size, QByteArray& out) {
    out.resize(static_cast<qsizetype>(size));
    quint64 done = 0;
    while (done < size) {
        // pread may return fewer bytes than asked, so each pass goes on after those already done.
        // A size of 0 makes no call and succeeds with an empty out.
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
        // Stored before returning, since the close in Fd's destructor may overwrite errno.
        result.error = errno;
        return result;
    }
    if (S_ISDIR(st.st_mode)) {
        result.error = EISDIR;
        return result;
    }
    // Every later offset is checked against st_size, which gives the length of the contents only
    // for a regular file.
    if (!S_ISREG(st.st_mode)) {
        result.error = ENOEXEC;
        return result;
    }
    const quint64 fileSize = static_cast<quint64>(st.st_size);

    QByteArray header;
    if (fileSize < sizeof(Elf32_Ehdr)) {
        result.error = ENOEXEC;
        return result;
    }
    // A 32-bit header takes 52 bytes and a 64-bit one 64, and the class is not known yet, so up to
    // 64 are read. A 64-bit file too short for its own header is turned away below.
    if ((result.error = readAt(fd.get(), 0, qMin<quint64>(fileSize, sizeof(Elf64_Ehdr)), header)) != 0)
        return result;
    const char elfClass = header[EI_CLASS];
    const char byteOrder = header[EI_DATA];
    if (!header.startsWith(QByteArrayView(ELFMAG, SELFMAG)) ||
        (elfClass != ELFCLASS32 && elfClass != ELFCLASS64) ||
        (byteOrder != ELFDATA2LSB && byteOrder != ELFDATA2MSB) ||
        (elfClass == ELFCLASS64 && header.size() < qsizetype(sizeof(Elf64_Ehdr)))) {
        result.error = ENOEXEC;
        return result;
    }
    Layout l;
    l.is64 = elfClass == ELFCLASS64;
    l.bigEndian = byteOrder == ELFDATA2MSB;
    const FileHeader file =
        l.is64 ? readFileHeader<Elf64_Ehdr>(l, header) : readFileHeader<Elf32_Ehdr>(l, header);
    const quint64 shoff = file.shoff;
    const quint64 shentsize = file.shentsize;
    quint64 shnum = file.shnum;
    quint64 shstrndx = file.shstrndx;
    if (shoff == 0) {
        result.error = ENODATA; // no section table, so no section of ours
        return result;
    }
    // Entries larger than the structure are accepted, with shentsize as the step between them;
    // smaller ones would let the copy run past the end of the table. This also rules out a zero
    // divisor in the count check below.
    if (shentsize < (l.is64 ? sizeof(Elf64_Shdr) : sizeof(Elf32_Shdr)) || !fits(shoff, shentsize, fileSize)) {
        result.error = ENOEXEC;
        return result;
    }
    // Files with very many sections keep the true count and string-table index in section 0.
    if (shnum == 0 || shstrndx == SHN_XINDEX) {
        QByteArray first;
        if ((result.error = readAt(fd.get(), shoff, shentsize, first)) != 0)
            return result;
        const SectionHeader zero = parseSectionHeader(l, first, 0);
        if (shnum == 0)
            shnum = zero.size;
        if (shstrndx == SHN_XINDEX)
            shstrndx = zero.link;
    }
    // The division limits the table to 16 MiB before anything is multiplied, so shnum * shentsize
    // cannot overflow: with 64-byte entries at most 262144 sections pass.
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
    // A SHT_NOBITS section occupies no bytes in the file, so there would be no names to read.
    if (strtab.type == SHT_NOBITS || strtab.size > kMaxSectionSize ||
        !fits(strtab.offset, strtab.size, fileSize)) {
        result.error = ENOEXEC;
        return result;
    }
    QByteArray names;
    if ((result.error = readAt(fd.get(), strtab.offset, strtab.size, names)) != 0)
        return result;

    for (quint64 i = 0; i < shnum; ++i) {
        const SectionHeader h = section(i);
        // A name that starts outside the name table, or has no terminating NUL in it, only rules
        // out this section; the search goes on with the next. The test also keeps sliced within
        // its bounds.
        if (h.name >= static_cast<quint64>(names.size()))
            continue;
        const qsizetype end = names.indexOf('\0', h.name);
        if (end < 0 || QByteArrayView(names).sliced(h.name, end - h.name) != name)
            continue;
        // The first section of that name settles the result, even when its data cannot be read; a
        // later one of the same name is not tried.
        if (h.type == SHT_NOBITS || h.size > kMaxSectionSize || !fits(h.offset, h.size, fileSize)) {
            result.error = EBADMSG;
            return result;
        }
        result.error = readAt(fd.get(), h.offset, h.size, result.data);
        // readAt resizes data before it reads, so after a failure the buffer must be emptied or it
        // would look like contents.
        if (result.error != 0)
            result.data.clear();
        return result;
    }
    result.error = ENODATA;
    return result;
}

} // namespace ornivex::services
