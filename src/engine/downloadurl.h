#pragma once

#include "engine/runcontext.h"
#include "engine/task.h"

#include <QString>
#include <optional>

namespace ornivex::engine {

// The job of one trimmed list line, run on a loop of the run's scheduler: fetches it into the save
// folder, a ".part" file first, renamed to its final name after a complete transfer. Failures are
// counted, logged through the host and never thrown. With "Retry Failed Downloads" a failure that may
// pass is tried again. What became of the line goes into the run's report under lineNumber (1-based; 0
// when it has none).
// How a line's job starts: cancelled by the user before it did (it is only reported), or continuing
// the ".part" a pause left.
struct LineStart {
    bool cancelled = false;
    bool continues = false;
};
Task<void> LineJob(RunContext& run, QString line, bool parallel, qsizetype lineNumber = 0,
                   LineStart start = {});

// The same line as a job of its own, waited for on the calling thread (on a scheduler of its own when the
// run has none).
void DownloadUrl(RunContext& run, const QString& line, bool parallel, qsizetype lineNumber = 0);

// Reports the held lines whose replies were decided since (all of them once the run has ended and its
// connections are settled): the confirmed ones as they were, the doubtful ones after fetching them again.
// A job of the run's scheduler.
Task<void> SettleHeldLines(RunContext& run, bool runEnded);

// The URL actually requested for a line: share links of the file-sharing service are turned into
// direct downloads, and blanks are sent as "%20".
QString RequestUrlFor(const QString& line);

// The progress bar position for a report, or nothing when the bar should not move (no announced
// length, or a chunked body).
std::optional<int> ProgressPercent(qint64 received, qint64 announced, const QByteArray& transferEncoding);

} // namespace ornivex::engine
