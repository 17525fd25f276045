#include "app/atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace ornivex::app {

namespace {

std::filesystem::path FsPath(const QString& path) {
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace

QString ReplaceFile(const QString& path, QByteArrayView data, SyncToDisk sync) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    // The rename would replace a file that the user made read-only all the same (it only needs the
    // folder to be writable), so such a file is refused as a write to it would be; so is one without
    // any write permission, which root could otherwise write.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && !info.isDir() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        return QString::fromLocal8Bit(std::generic_category().message(EACCES));
    const QString tempPath =
        target + QStringLiteral(".%1.tmp").arg(QRandomGenerator::global()->generate(), 8, 16, QChar(u'0'));

    QFile temp(tempPath);
    if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return temp.errorString();
    auto fail = [&temp](const QString& reason) {
        temp.close();
        temp.remove();
        return reason;
    };
    if (info.exists())
        temp.setPermissions(info.permissions());
    if (temp.write(data.data(), data.size()) != data.size())
        return fail(temp.errorString());
#ifdef Q_OS_UNIX
    if (sync == SyncToDisk::Yes && ::fdatasync(temp.handle()) != 0)
        return fail(QString::fromLocal8Bit(std::generic_category().message(errno)));
#else
    if (sync == SyncToDisk::Yes && !temp.flush())
        return fail(temp.errorString());
#endif
    temp.close();
    if (temp.error() != QFileDevice::NoError)
        return fail(temp.errorString());

    std::error_code error;
    std::filesystem::rename(FsPath(tempPath), FsPath(target), error);
    if (error) {
        temp.remove();
        return QString::fromLocal8Bit(error.message());
    }
    return {};
}

} // namespace ornivex::app
