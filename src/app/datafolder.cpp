#include "app/datafolder.h"

#include "makerconfig.h"
#include "text/slash.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace ornivex::app {

namespace {

// Folders of programs that the system (a package manager or an administrator) owns. A program found in
// one of them is installed, however it got there: settings and lists written there as root would
// outlive the program's removal. Compared after resolving links, so /bin on a merged /usr is /usr/bin.
constexpr const char* SystemProgramFolders[] = {"/usr/bin",   "/usr/local/bin",  "/bin",
                                                "/usr/sbin",  "/usr/local/sbin", "/sbin",
                                                "/usr/games", "/usr/local/games"};

// Both tests, because each misses a case of the other: a prefix of the user's own (~/.local, /opt/x) is
// no system folder, and a program copied by hand into /usr/local/bin has no share/ornivex. The
// configured install prefix says nothing: the package installs under /usr whatever it was.
bool IsInstalledProgram(const QString& executablePath) {
    const QDir folder = QFileInfo(executablePath).absoluteDir();
    // The layout the install rules make under any prefix (bin/ beside share/ornivex/): a system package,
    // `cmake --install` into /usr/local or ~/.local. A build folder or a portable copy has no share/ornivex
    // at that place, however its own folder is named.
    if (QFileInfo(QDir::cleanPath(folder.filePath(QStringLiteral(ORNIVEX_DATA_FROM_PROGRAM)))).isDir())
        return true;
    const QString canonical = folder.canonicalPath();
    if (canonical.isEmpty())
        return false;
    for (const char* system : SystemProgramFolders)
        if (QFileInfo(QString::fromLatin1(system)).canonicalFilePath() == canonical)
            return true;
    return false;
}

} // namespace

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
    // An installed program is never asked for the write test, so that not even chk.tmp lands beside it.
    if (!IsInstalledProgram(executablePath) && FolderIsWritable(ownFolder))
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
