/*
 * Works out where a download is saved. The name functions handle text alone: they turn an unusable
 * name into a usable one, join it to its folder and number it when it clashes, while the two entry
 * checks ask the file system through lstat. FirstFreePath leaves the question of what is occupied
 * to its caller's taken, so it can also respect names that are not on disk yet.
 */
#include "engine/savepath.h"

#include <QFile>
#include <sys/stat.h>

namespace ornivex::engine {

namespace {

bool lstatPath(const QString& path, struct stat& st) {
    // Every lstat failure gives false, so an entry that cannot be examined looks the same as a
    // missing one.
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

} // namespace

QString JoinSavePath(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

QString NumberedPath(const QString& targetPath, qint64 n) {
    const qsizetype slash = targetPath.lastIndexOf(QLatin1Char('/'));
    // Without a "/" slash is -1, so the folder part is empty and the name is the whole text.
    const QString folderPart = targetPath.left(slash + 1);
    const QString name = targetPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last dot counts: "a/b.tar.gz" with n = 2 becomes "a/b.tar (2).gz", and "a/README"
    // becomes "a/README (2)".
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    const QString base = dot >= 0 ? name.left(dot) : name;
    return folderPart + base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + extension;
}

QString FirstFreePath(const QString& targetPath, const std::function<bool(const QString&)>& taken) {
    if (!taken(targetPath))
        return targetPath;
    // There is no upper limit, so taken must turn false for some number or this never returns.
    for (qint64 n = 2;; ++n) {
        const QString candidate = NumberedPath(targetPath, n);
        if (!taken(candidate))
            return candidate;
    }
}

QString UsableFileName(const QString& outputName) {
    if (outputName.isEmpty() || outputName == QLatin1String(".") || outputName == QLatin1String(".."))
        return QStringLiteral("download");
    if (outputName.startsWith(QLatin1Char('.')))
        return QLatin1Char('_') + outputName;
    return outputName;
}

bool EntryExists(const QString& path) {
    struct stat st {};
    return lstatPath(path, st);
}

bool IsFolderEntry(const QString& path) {
    struct stat st {};
    return lstatPath(path, st) && S_ISDIR(st.st_mode);
}

} // namespace ornivex::engine
