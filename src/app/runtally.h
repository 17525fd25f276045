#pragma once

#include "engine/runreport.h"

#include <QList>

namespace ornivex::app {

// What became of the lines of a run, counted from its report: the one count that the status bar after a
// run and "Show Changes..." both show. A line counts by what its file did (engine::ChangeOf), so a file
// fetched again that the record of downloads finds the same as before counts as unchanged, as one the
// server said was current. (The run's live counters count by outcome, and a line read from a kept
// connection only once that connection is judged.)
struct RunTally {
    qint64 fresh = 0;      // new
    qint64 changed = 0;    // changed since the run before
    qint64 downloaded = 0; // where the run kept no record that tells new from changed
    qint64 unchanged = 0;
    qint64 failed = 0;
    qint64 stopped = 0;   // not fetched: the run stopped before the line or during its transfer
    qint64 cancelled = 0; // by the user

    // The lines whose files were written: new, changed or downloaded.
    qint64 written() const { return fresh + changed + downloaded; }
};

RunTally TallyOf(const QList<engine::LineRecord>& records);

} // namespace ornivex::app
