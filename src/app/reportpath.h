#pragma once

#include <QString>
#include <functional>

namespace ornivex::app {

// Why a run of the command line may not write its report to `report`, or an empty text when it may. The
// report replaces the file at that path at the end of the run, so it must not be able to replace what
// the user still needs: it may not be empty, a folder or anything but a regular file, the list file
// itself (through any link), or a file of the save folder that a line of the run may take: its output
// name, a numbered variant of it ("name (2).ext") or one of its ".part" names. lineMayTake answers for
// a name in the save folder once the numbering and ".part" are taken off. Every path is compared after
// its links are resolved. `list` is "-" for standard input. Whether the place is writable is found out
// by creating the report's temporary file before the run.
QString ReportPathProblem(const QString& report, const QString& list, const QString& saveFolder,
                          const std::function<bool(const QString& outputName)>& lineMayTake);

// The output name a file of the save folder may belong to: without a ".part" or ".N.part" ending and
// without the " (N)" that numbers a name that was taken.
QString OutputNameOf(const QString& fileName);

} // namespace ornivex::app
