#pragma once

#include <QString>
#include <functional>

namespace ornivex::app {

// What "Reset to Defaults..." does to the outside world; tests replace these.
struct ResetActions {
    std::function<bool(const QString& path)> removeFile;
    std::function<void()> processPendingEvents;
    std::function<bool(const QString& executablePath)> startProgram; // no arguments
    std::function<void()> endProgram;

    // The real ones: QFile::remove, QCoreApplication::processEvents, QProcess::startDetached and
    // QCoreApplication::quit.
    static ResetActions System();
};

// After the user confirmed "Restart Application?": removes list.txt, then settings.ini and headers.txt,
// starts the executable again and ends this instance. Failed removals and a failed start are ignored; the end
// comes in any case.
void ResetToDefaults(const QString& dataFolder, const QString& executablePath,
                     const ResetActions& actions = ResetActions::System());

} // namespace ornivex::app
