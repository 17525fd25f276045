#include "engine/transferfile.h"

#include "engine/threadslot.h"

#include <QFile>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ornivex::engine {

namespace {

// libcurl hands a body over in pieces of at most 16 KiB; gathering them saves most of the write calls
// of a large file.
constexpr size_t kWriteBuffer = 256 * 1024;

// One buffer per thread, kept from one file to the next: a new one for every file would pay its page
// faults again each time.
std::vector<char>& threadBuffer() {
    static ThreadSlot<std::vector<char>> slot;
    std::vector<char>& buffer = slot.get();
    if (buffer.capacity() < kWriteBuffer)
        buffer.reserve(kWriteBuffer);
    return buffer;
}

} // namespace

TransferFile::TransferFile() : m_buffer(threadBuffer()) {
    m_buffer.clear();
}

TransferFile::~TransferFile() {
    close();
}

void TransferFile::setError(const QString& what, int err) {
    m_errno = err;
    m_error =
        what + QLatin1Char(' ') + m_path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

bool TransferFile::create(const QString& path) {
    // A file-size limit would otherwise end the whole program at the write that crosses it; ignored,
    // the write fails with EFBIG and only this line fails.
    static const bool sizeSignalIgnored = [] {
        return std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    }();
    Q_UNUSED(sizeSignalIgnored);
    m_path = path;
    m_written = 0;
    m_error.clear();
    m_errno = 0;
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(QStringLiteral("Cannot create file"), errno);
        return false;
    }
    m_fd = fd;
    return true;
}

bool TransferFile::write(const char* data, size_t size) {
    if (m_buffer.size() + size > kWriteBuffer && !flush())
        return false;
    if (size >= kWriteBuffer)
        return writeThrough(data, size);
    m_buffer.insert(m_buffer.end(), data, data + size);
    return true;
}

bool TransferFile::flush() {
    const bool written = m_buffer.empty() || writeThrough(m_buffer.data(), m_buffer.size());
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
    if (rc != 0 && m_error.isEmpty())
        setError(QStringLiteral("Cannot write file"), errno);
    return flushed && rc == 0;
}

} // namespace ornivex::engine
