#pragma once

#include <QByteArrayView>
#include <QString>

namespace ornivex::app {

enum class SyncToDisk { No, Yes };

// Replaces the file at path with data: a temporary file in the same folder is written, then renamed over
// the old one, so neither a reader nor a crash ever sees a cut file. The old file's permissions are kept;
// a symbolic link is followed and its target replaced. A read-only file is not replaced. Returns an empty
// text on success, otherwise the system's reason; the old file is then unchanged and the temporary file
// removed.
// Not QSaveFile: it cannot sync the data before its rename (settings.ini must survive a power cut whole),
// and as root it replaces a file that has no write permission.
QString ReplaceFile(const QString& path, QByteArrayView data, SyncToDisk sync);

// Removes the temporary files that ReplaceFile left beside path when the process was killed while it
// wrote. Only files untouched for a minute go: a younger one may be another process's write in progress.
void RemoveLeftoverTempFiles(const QString& path);

} // namespace ornivex::app
