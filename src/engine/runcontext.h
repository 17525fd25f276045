#pragma once

#include "engine/downloadoptions.h"
#include "engine/httpget.h"
#include "engine/linesource.h"
#include "engine/runhost.h"
#include "engine/runstate.h"
#include "engine/urllist.h" // the window's line source, which its users pass

#include <QStringList>

namespace ornivex::engine {

// Everything a run works with. The window owns one for its lifetime and reuses it for every run.
struct RunContext {
    RunState& state;
    const SharedOptions& options;
    const LineSource& list;
    RunHost& host;
    NetworkSettings network;
    int maxParallel = 0; // when the options choose no number: 0 is twice the logical processors
    // Where the record of downloads is kept; empty: runs keep none, whatever the options say.
    QString recordPath = {};
    // Files of the program's own that no server's name may take, such as the list being run and the run
    // report, in any spelling of their paths; with recordPath, whether or not they exist yet.
    QStringList protectedPaths = {};
    // The folder of this run instead of the options' one (lines that continue where an earlier run left).
    QString folder = {};
    // Every line continues a ".part" the record knows of it, whatever "Resume" says: lines resumed by
    // the user.
    bool continueParts = false;
    // Whether every ended line goes into the record's history (File > History...); with recordPath only.
    // It opens the record, so that what a pause or a stop leaves is found again by Resume, but lines use
    // it for skipping and resuming only when the options say so.
    bool keepHistory = false;
};

} // namespace ornivex::engine
