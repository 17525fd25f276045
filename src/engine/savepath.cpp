#include "engine/savepath.h"

#include <QFileInfo>

namespace ornivex::engine {

QString JoinSavePath(const QString& folder, const QString& name) {
    if (folder.isEmpty() || folder.endsWith(QLatin1Char('/')))
        return folder + name;
    return folder + QLatin1Char('/') + name;
}

bool IsFile(const QString& path) {
    const QFileInfo info(path);
    return info.exists() && !info.isDir();
}

QString FirstFreePath(const QString& targetPath) {
    if (!IsFile(targetPath))
        return targetPath;
    const qsizetype slash = targetPath.lastIndexOf(QLatin1Char('/'));
    const QString folderPart = targetPath.left(slash + 1);
    const QString name = targetPath.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString extension = dot >= 0 ? name.mid(dot) : QString();
    const QString base = dot >= 0 ? name.left(dot) : name;
    for (qint64 n = 2;; ++n) {
        const QString candidate =
            folderPart + base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + extension;
        if (!IsFile(candidate))
            return candidate;
    }
}

QString UsableFileName(const QString& outputName) {
    if (outputName.isEmpty() || outputName == QLatin1String(".") || outputName == QLatin1String(".."))
        return QStringLiteral("download");
    return outputName;
}

} // namespace ornivex::engine
