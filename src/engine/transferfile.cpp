#include "engine/transferfile.h"

#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ornivex::engine {

TransferFile::~TransferFile() {
    close();
}

void TransferFile::setError(const QString& what, int err) {
    m_error =
        what + QLatin1Char(' ') + m_path + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(err));
}

bool TransferFile::open(const QString& path) {
    m_path = path;
    // Not O_TRUNC: the file is emptied only once the lock shows that no other download is writing it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        setError(QStringLiteral("Cannot create file"), errno);
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        m_error = QStringLiteral("Cannot create file ") + path +
                  QStringLiteral(": the file is being written by another download");
        ::close(fd);
        return false;
    }
    // A file that is already empty (the usual, newly created one) is not truncated: on ext4 a
    // truncation to zero marks the file for a flush to disk when it is closed, which costs every small
    // download a synchronous start of writeback.
    struct stat st {};
    if (::fstat(fd, &st) != 0 || (st.st_size != 0 && ::ftruncate(fd, 0) != 0)) {
        setError(QStringLiteral("Cannot create file"), errno);
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

bool TransferFile::write(const char* data, size_t size) {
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
    }
    return true;
}

bool TransferFile::close() {
    if (m_fd < 0)
        return true;
    const int rc = ::close(m_fd);
    m_fd = -1;
    if (rc != 0 && m_error.isEmpty()) {
        setError(QStringLiteral("Cannot write file"), errno);
        return false;
    }
    return rc == 0;
}

} // namespace ornivex::engine
