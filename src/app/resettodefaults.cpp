/*
 * Deletes the program's stored list, settings and headers, starts the program anew and ends this
 * instance, with each step going through a replaceable callback.
 */
#include "app/resettodefaults.h"

#include "app/headersfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>

namespace ornivex::app {

ResetActions ResetActions::System() {
    ResetActions actions;
    actions.removeFile = [](const QString& path) {
        return QFile::remove(path);
    };
    actions.processPendingEvents = [] {
        QCoreApplication::processEvents();
    };
    actions.startProgram = [](const QString& executablePath) {
        return QProcess::startDetached(executablePath, {});
    };
    actions.endProgram = [] {
        // quit only asks the event loop to leave, so ResetToDefaults still returns to its caller.
        QCoreApplication::quit();
    };
    return actions;
}

void ResetToDefaults(const QString& dataFolder, const QString& executablePath, const ResetActions& actions) {
    // File names are appended directly, so dataFolder must end with a separator. The removals come
    // before the start so that the new instance does not load the old files.
    actions.removeFile(dataFolder + QStringLiteral("list.txt"));
    actions.removeFile(dataFolder + QStringLiteral("settings.ini"));
    // The extra headers are settings too, and may hold credentials.
    actions.removeFile(HeadersPath(dataFolder));
    actions.processPendingEvents();
    actions.startProgram(executablePath);
    actions.endProgram();
}

} // namespace ornivex::app
