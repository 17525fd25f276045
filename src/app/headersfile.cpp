#include "app/headersfile.h"

#include "app/atomicfile.h"
#include "app/fileerror.h"

#include <QCoreApplication>
#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace ornivex::app {

engine::HeaderRules LoadHeadersFile(const QString& path, QStringList& refused) {
    QFile file(path);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(
            QCoreApplication::translate("FileError", "Cannot read %1: %2").arg(path, file.errorString()));
    return engine::HeaderRules::ParseFile(file.readAll(), &refused);
}

void SaveHeadersFile(const QString& path, const engine::HeaderRules& rules) {
    // The replacement takes the old file's mode, so the file is made owner-only before anything is written
    // into it; an older file that others could read becomes owner-only too.
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 || ::fchmod(fd, 0600) != 0) {
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        throw FileError(QCoreApplication::translate("FileError", "Cannot write %1: %2")
                            .arg(path, QString::fromLocal8Bit(std::generic_category().message(error))));
    }
    ::close(fd);
    const QString error = ReplaceFile(path, rules.toFile(), SyncToDisk::Yes);
    if (!error.isEmpty())
        throw FileError(QCoreApplication::translate("FileError", "Cannot write %1: %2").arg(path, error));
}

} // namespace ornivex::app
