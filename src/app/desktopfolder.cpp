/*
 * Picks the desktop or else the download folder, whichever exists first, and falls back to home,
 * which is taken without a test.
 */
#include "app/desktopfolder.h"

#include "text/slash.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace ornivex::app {

QString ChooseDesktopFolder(const QString& desktop, const QString& downloads, const QString& home) {
    QString folder = home;
    for (const QString& candidate : {desktop, downloads}) {
        // isDir() follows links, so a link to a folder counts and a plain file does not.
        if (!candidate.isEmpty() && QFileInfo(candidate).isDir()) {
            folder = candidate;
            break;
        }
    }
    return text::WithTrailingSlash(folder);
}

QString DesktopFolder() {
    return ChooseDesktopFolder(QStandardPaths::writableLocation(QStandardPaths::DesktopLocation),
                               QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                               QDir::homePath());
}

} // namespace ornivex::app
