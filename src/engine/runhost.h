#pragma once

#include "engine/runreport.h"

#include <QString>

namespace ornivex::engine {

// What a run asks of the window that hosts it. Every call comes from a run thread (the run's own thread
// or one of its loops); the host hands each one over to its UI thread. The reports return at once; the
// Error Log line and the error box wait until the UI thread has done them (jobs make them on the run's
// own thread, never on a loop), so a sequential run pauses at a failing line while its box is open.
class RunHost {
public:
    virtual ~RunHost() = default;

    // The run driver has started (busy cursor).
    virtual void runStarted() = 0;
    // A multi-threaded run starts showing its counters.
    virtual void startStatusTimer() = 0;

    virtual void startReport(const QString& line) = 0;
    virtual void redirectReport(const QString& newAddress) = 0;
    // Only sent when the percentage of the current file changed and the transfer announced its size.
    virtual void progressReport(int percent) = 0;

    virtual void appendErrorLog(const QString& line) = 0;
    virtual void showErrorBox(const QString& text) = 0;
    // Something of the whole run that the user should know, said once and never a failure of a line (a
    // record of downloads that cannot be used). The window puts it in the Error Log, without a box.
    virtual void runNotice(const QString& text) { appendErrorLog(text); }

    // A line has ended (also one that a stop skipped), with what became of it. Called on the line's
    // thread; the window needs nothing of it, a host without a window prints it.
    virtual void lineFinished(const LineRecord& record) { Q_UNUSED(record); }

    // The completion step; called exactly once per run, as the run thread's last use of the host.
    virtual void runFinished(quint32 elapsedMs) = 0;
};

} // namespace ornivex::engine
