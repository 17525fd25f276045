/*
 * Gathers a received body in a buffer and puts it in a file through one descriptor. create() and
 * reuse() open that file and reset position and error. After reuse() the descriptor still stands
 * at byte 0 while size() gives the old length, so startAt() or discard() must come before the
 * first write. Gathered bytes count in size() only once writeThrough() has put them in the file.
 */
#include "engine/transferfile.h"

#include "engine/fetchcaches.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ornivex::engine {

namespace {

// libcurl hands a body over in pieces of at most 16 KiB; gathering them saves most of the write calls
// of a large file.
constexpr size_t kWriteBuffer = 256 * 1024;

} // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

TransferFile::TransferFile(const FetchCaches* caches)
    : m_caches(caches), m_buffer(caches ? caches->takeBuffer() : std::vector<char>()) {
    // A buffer from the caches may hold old bytes or too little room. With this capacity, write()
    // never makes it grow.
    m_buffer.clear();
    if (m_buffer.capacity() < kWriteBuffer)
        m_buffer.reserve(kWriteBuffer);
}

TransferFile::~TransferFile() {
    // Before the buffer is given away, since closing writes what it still holds.
    close();
    if (m_caches)
        m_caches->giveBack(std::move(m_buffer));
}

void TransferFile::setError(const QString& what, int err) {
    m_errno = err;
    m_error =
        what + QLatin1Char(' ') + m_path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

bool TransferFile::create(const QString& path, bool locked) {
    m_path = path;
    m_written = 0;
    m_start = 0;
    m_error.clear();
    m_errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(QStringLiteral("Cannot create file"), errno);
        m_path.clear();
        return false;
    }
    if (locked)
        ::flock(fd, LOCK_EX | LOCK_NB);
    m_fd = fd;
    return true;
}

bool TransferFile::reuse(const QString& path) {
    m_path = path;
    m_written = 0;
    m_start = 0;
    m_error.clear();
    m_errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    struct stat st {};
    const bool regular = fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A file with another name as well (a hard link, perhaps outside the folder) would be written there too.
    const bool usable = regular && st.st_nlink == 1;
    if (!usable || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Taken before the close below can change errno. A regular file with two links gives
        // EMLINK, a directory or device EINVAL.
        const int err = fd < 0 ? errno : usable ? EBUSY : regular ? EMLINK : EINVAL;
        if (fd >= 0)
            ::close(fd);
        setError(QStringLiteral("Cannot open file"), err);
        m_path.clear(); // not this transfer's file: nothing may remove it in its name
        return false;
    }
    m_fd = fd;
    m_start = st.st_size;
    return true;
}

bool TransferFile::startAt(qint64 offset) {
    // The gathered bytes must count in size() before the offset is compared with it.
    if (!flush())
        return false;
    if (offset == 0 && size() == 0) // a new file: nothing to cut
        return true;
    if (offset > size()) { // never a gap of zeros in a body
        setError(QStringLiteral("Cannot continue file"), EINVAL);
        return false;
    }
    // Cutting does not move the write position, hence the seek. With 1000 bytes and offset 400,
    // size() is 400 afterwards; offset 1200 was refused above.
    if (::ftruncate(m_fd, offset) != 0 || ::lseek(m_fd, offset, SEEK_SET) < 0) {
        setError(QStringLiteral("Cannot write file"), errno);
        return false;
    }
    m_start = offset;
    m_written = 0;
    return true;
}

bool TransferFile::discard() {
    m_buffer.clear();
    if (::ftruncate(m_fd, 0) != 0 || ::lseek(m_fd, 0, SEEK_SET) < 0) {
        setError(QStringLiteral("Cannot write file"), errno);
        return false;
    }
    m_start = 0;
    m_written = 0;
    return true;
}

bool TransferFile::write(const char* data, size_t size) {
    // With 250 KiB gathered, a 16 KiB piece would make 266, so the 250 go out first. A piece too
    // large to gather also passes here, which keeps the bytes in order.
    if (m_buffer.size() + size > kWriteBuffer && !flush())
        return false;
    if (size >= kWriteBuffer)
        return writeThrough(data, size);
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

bool TransferFile::reserve(qint64 length) {
    if (length <= 0 || m_fd < 0)
        return true;
#ifdef FALLOC_FL_KEEP_SIZE
    if (::fallocate(m_fd, FALLOC_FL_KEEP_SIZE, size(), length) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        setError(QStringLiteral("Cannot reserve space for file"), errno);
        return false;
    }
#endif
    return true;
}

bool TransferFile::flush() {
    const bool written = m_buffer.empty() || writeThrough(m_buffer.data(), m_buffer.size());
    // Also after a failure: part may have reached the file, and a later flush would write it
    // twice.
    m_buffer.clear();
    return written;
}

bool TransferFile::writeThrough(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(m_fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(QStringLiteral("Cannot write file"), errno);
            return false;
        }
        data += n;
        size -= size_t(n);
        // Counted per call, as a write may take only part: if 100 of 256 KiB go in and the next
        // call fails, those 100 still count.
        m_written += n;
    }
    return true;
}

bool TransferFile::close() {
    if (m_fd < 0)
        return true;
    const bool flushed = flush();
    const int rc = ::close(m_fd);
    m_fd = -1;
    // An earlier error is kept, being nearer the cause.
    if (rc != 0 && m_error.isEmpty())
        setError(QStringLiteral("Cannot write file"), errno);
    return flushed && rc == 0;
}

} // namespace ornivex::engine
