/*
 * Replaces files by writing a temporary file beside the target and renaming it over the old one,
 * and clears away temporary files left from earlier runs. ReplaceFile and RemoveLeftoverTempFiles
 * both resolve a symbolic link first, so they work in the target's folder. They also share the
 * digit count and suffix of the temporary name, which must change together or leftovers would no
 * longer be recognized.
 */
#include "app/atomicfile.h"

#include <QDateTime>
#include <QDir>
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

constexpr int kTempDigits = 8;
constexpr QLatin1StringView kTempSuffix(".tmp");

bool IsTempNameOf(const QString& entry, const QString& name) {
    // The length test comes first and keeps the index below in range. For "list.txt" it wants 8 +
    // 1 + 8 + 4 = 21 characters, as in "list.txt.0012ab9f.tmp".
    if (entry.size() != name.size() + 1 + kTempDigits + kTempSuffix.size() || !entry.startsWith(name) ||
        entry[name.size()] != u'.' || !entry.endsWith(kTempSuffix))
        return false;
    for (qsizetype i = name.size() + 1; i < name.size() + 1 + kTempDigits; ++i) {
        const char16_t c = entry[i].unicode();
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

void RemoveLeftoverTempFiles(const QString& path) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : info.absoluteFilePath();
    const QFileInfo targetInfo(target);
    const QString name = targetInfo.fileName();
    QDir folder = targetInfo.absoluteDir();
    const QDateTime stale = QDateTime::currentDateTimeUtc().addSecs(-60);
    // The pattern is only a coarse filter, since wildcard characters in the name itself would
    // match too; IsTempNameOf decides exactly.
    const QStringList entries = folder.entryList({name + QStringLiteral(".*") + kTempSuffix},
                                                 QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& entry : entries) {
        const QFileInfo leftover(folder.filePath(entry));
        if (IsTempNameOf(entry, name) && !leftover.isSymLink() && leftover.lastModified().toUTC() < stale)
            folder.remove(entry);
    }
}

QString ReplaceFile(const QString& path, QByteArrayView data, SyncToDisk sync) {
    const QFileInfo info(path);
    const QString target = info.isSymLink() ? info.symLinkTarget() : path;
    // The rename would replace a file that the user made read-only all the same (it only needs the
    // folder to be writable), so such a file is refused as a write to it would be; so is one without
    // any write permission, which root could otherwise write.
    constexpr QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (info.exists() && !info.isDir() && (!info.isWritable() || !(info.permissions() & anyWrite)))
        return QString::fromLocal8Bit(std::generic_category().message(EACCES));
    // A 32-bit number fills at most eight hex digits and is padded with zeros. Staying in the
    // target's folder keeps the rename within one directory.
    const QString tempPath =
        target + QStringLiteral(".%1%2")
                     .arg(QRandomGenerator::global()->generate(), kTempDigits, 16, QChar(u'0'))
                     .arg(kTempSuffix);

    QFile temp(tempPath);
    // NewOnly fails if the name is taken, so another writer's file is neither overwritten nor
    // removed here. Unbuffered leaves nothing in Qt's own buffer when the sync below runs.
    if (!temp.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return temp.errorString();
    // The reason is a text already fetched by the caller, so closing and removing the file cannot
    // alter it.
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
    // Syncs before the rename, so the target's name does not pass to data still waiting to be
    // written.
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
    // Replaces an existing target, which QFile::rename would refuse to do, and reports failure
    // through error instead of throwing.
    std::filesystem::rename(FsPath(tempPath), FsPath(target), error);
    if (error) {
        temp.remove();
        return QString::fromLocal8Bit(error.message());
    }
    return {};
}

} // namespace ornivex::app
