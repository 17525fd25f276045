#include "app/datafolder.h"

#include "text/slash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ornivex::app {

bool FolderIsWritable(const QString& folder) {
    QFile probe(text::WithTrailingSlash(folder) + QStringLiteral("chk.tmp"));
    if (!probe.open(QIODevice::ReadWrite | QIODevice::NewOnly))
        return false;
    probe.remove();
    return true;
}

QString ResolveDataFolder(const QString& executablePath, const QString& companyName,
                          const QString& productName) {
    const QString ownFolder = QFileInfo(executablePath).absolutePath();
    if (FolderIsWritable(ownFolder))
        return text::WithTrailingSlash(ownFolder);

    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Unlike the Windows application-data folder, ~/.local/share may not exist yet on a fresh account.
    QDir().mkpath(base);
    const QString company = base + u'/' + companyName;
    const QString product = company + u'/' + productName;
    QDir().mkdir(company);
    QDir().mkdir(product);
    return product + u'/';
}

} // namespace ornivex::app
