/*
 * Tries two places relative to the program's folder in order, so a license.txt beside the program
 * wins; a directory of that name is passed over.
 */
#include "services/licensefile.h"

#include "makerconfig.h"

#include <QDir>
#include <QFileInfo>

namespace ornivex::services {

QString FindLicenseFile(const QString& executablePath) {
    const QDir folder = QFileInfo(executablePath).absoluteDir();
    for (const QString& candidate :
         {folder.filePath(QStringLiteral("license.txt")),
          QDir::cleanPath(folder.filePath(QStringLiteral(ORNIVEX_DATA_FROM_PROGRAM "/license.txt")))}) {
        if (QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

} // namespace ornivex::services
