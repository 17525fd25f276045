#pragma once

#include <QString>

namespace ornivex::app {

// The write test: the folder counts as writable exactly when a new file "chk.tmp" can be created in it
// (an existing "chk.tmp" fails the test). The file is removed again at once.
bool FolderIsWritable(const QString& folder);

// The folder of settings.ini and list.txt, ending with "/": the folder of the executable when it passes
// the write test and is not installed, otherwise companyName/productName under the per-user data
// folder, created level by level. Installed means beside the installed data folder (<prefix>/bin with
// <prefix>/share/ornivex/) or in a system folder of programs such as /usr/bin; a build folder or a
// portable copy is not.
QString ResolveDataFolder(const QString& executablePath, const QString& companyName,
                          const QString& productName);

// The record of downloads in a data folder, which the window and the command line share.
inline QString RecordPath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("downloads.sqlite");
}

} // namespace ornivex::app
