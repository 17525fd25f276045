/*
 * Judges whether writing a report to a given path could destroy something else, and returns the
 * reason as text. The checks run from the path as given to its resolved target, because the
 * comparisons with the list file and the save folder need links out of the way. For a target in
 * the save folder, OutputNameOf gives the name that the caller's callback is asked about.
 */
#include "app/reportpath.h"

#include "engine/downloader.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace ornivex::app {

namespace {

// The file a write to path would reach: its links resolved, or for a file that does not exist yet,
// its folder's. Empty when the folder does not exist.
QString resolved(const QString& path) {
    const QFileInfo info(path);
    if (info.exists())
        return info.canonicalFilePath();
    const QString folder = info.absoluteDir().canonicalPath();
    return folder.isEmpty() ? QString() : folder + u'/' + info.fileName();
}

} // namespace

QString OutputNameOf(const QString& fileName) {
    static const QRegularExpression part(QStringLiteral("(\\.\\d+)?\\.part$"));
    static const QRegularExpression numbered(QStringLiteral(" \\(\\d+\\)(?=(\\.[^.]*)?$)"));
    QString name = fileName;
    // The order matters, as the number is found only before a single extension or the end: "a
    // (2).zip.3.part" first becomes "a (2).zip", then "a.zip".
    name.remove(part);
    name.remove(numbered);
    return name;
}

QString ReportPathProblem(const QString& report, const QString& list, const QString& saveFolder,
                          const std::function<bool(const QString& outputName)>& lineMayTake) {
    if (report.isEmpty())
        return QStringLiteral("the report path is empty");
    const QFileInfo info(report);
    // exists() follows links, so a dangling link looks like a missing file; resolved() would then
    // take the link's own name for the target.
    if (info.isSymLink() && !info.exists())
        return QStringLiteral("the report path %1 is a link to nothing").arg(report);
    if (info.isDir() || report.endsWith(u'/'))
        return QStringLiteral("the report path %1 is a folder").arg(report);
    if (info.exists() && !info.isFile())
        return QStringLiteral("the report path %1 is not a regular file").arg(report);
    const QString target = resolved(report);
    if (target.isEmpty())
        return QStringLiteral("the folder of the report %1 does not exist").arg(report);
    if (list != u"-" && QFileInfo::exists(list) && resolved(list) == target)
        return QStringLiteral("the report %1 would replace the list file").arg(report);
    // If the save folder does not exist its canonical path is empty and matches no target, so the
    // callback is not asked.
    const QFileInfo targetInfo(target);
    if (targetInfo.absolutePath() == QDir(saveFolder).canonicalPath() &&
        (targetInfo.fileName() == engine::kWriteTestFileName ||
         lineMayTake(OutputNameOf(targetInfo.fileName()))))
        return QStringLiteral("the report %1 may be replaced by a file that a line of the run saves in the "
                              "save folder; choose another name or a path outside it")
            .arg(report);
    return QString();
}

} // namespace ornivex::app
