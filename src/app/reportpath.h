#pragma once

#include <QString>

namespace ornivex::app {

// Why a run of the command line may not write its report to `report`, or an empty text when it may. The
// report replaces the file at that path at the end of the run, so it must not be able to replace what
// the user still needs: it may not be empty, a folder or anything but a regular file, the list file
// itself (through any link), or lie directly in the save folder, where any name may be taken by a line
// of the run (its numbered variants and ".part" names included). Every path is compared after its
// links are resolved. `list` is "-" for standard input. Whether the place is writable is found out by
// creating the report's temporary file before the run.
QString ReportPathProblem(const QString& report, const QString& list, const QString& saveFolder);

} // namespace ornivex::app
