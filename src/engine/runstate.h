#pragma once

#include "engine/checksums.h"
#include "engine/connectionpool.h"
#include "engine/downloadrecord.h"
#include "engine/fetchcaches.h"
#include "engine/heldlines.h"
#include "engine/hostwaits.h"
#include "engine/nameclaims.h"
#include "engine/ratelimit.h"
#include "engine/runcontrol.h"
#include "engine/runreport.h"
#include "engine/scheduler.h"
#include "engine/sitelogins.h"
#include "engine/transferboard.h"

#include <QtGlobal>
#include <atomic>
#include <memory>

namespace ornivex::engine {

// The counters of the current run, changed only atomically by the fetches while the UI thread reads
// them. Each is read on its own; together they are not a consistent snapshot.
struct RunCounters {
    std::atomic<qint64> Downloading{0};
    std::atomic<qint64> Errors{0};
    std::atomic<qint64> Downloaded{0};
    std::atomic<qint64> Total{0};
    std::atomic<qint64> Unchanged{0}; // lines whose saved file was still current: not in Downloaded
    std::atomic<qint64> Cancelled{0}; // lines the user cancelled: neither downloaded nor failed

    void reset(qint64 total) {
        Downloading = 0;
        Errors = 0;
        Downloaded = 0;
        Unchanged = 0;
        Cancelled = 0;
        Total = total;
    }
};

// What the run's threads and the UI thread share: the stop request, the counters and the report of
// the last run; and what the run's transfers share among themselves: the file names they hold, the
// waits for hosts that asked for a pause, the connections kept open, the caches of their fetches.
struct RunState {
    std::atomic<bool> StopRequested{false};
    RunCounters counters;
    RunReport report;
    // The transfers in flight and the run's bytes, for the views of a run.
    TransferBoard board;
    // The order the lines start in and the user's pause, resume and cancel of each.
    RunControl control;
    // The folder the run saves into, taken when it starts: typing another one meanwhile changes the
    // next run, not this one.
    QString folder;
    NameClaims names;
    HostWaits waits;
    // Set by the run driver before the first line when the run keeps connections; dropped at its end.
    std::shared_ptr<const ConnectionPool> connections;
    // The loops that run the jobs of the run's lines, made by the run driver before the first line.
    std::shared_ptr<Scheduler> scheduler;
    // With connections: the lines whose replies wait for their connections' verdicts.
    HeldLines held;
    // The run's speed limit, set by the driver before the first line.
    RateLimit rate;
    // With "Skip Unchanged Files" or "Resume": the record of downloads, opened by the driver for the run.
    std::shared_ptr<DownloadRecord> record;
    // The cookies and extra headers of the run, set by the driver before the first line; null: none.
    std::shared_ptr<const SiteLogins> logins;
    // The checksums the run's files are verified against, read by the driver at the run's start; null:
    // none. checksumsError: the file could not be read then.
    std::shared_ptr<const ChecksumList> checksums;
    QString checksumsError;
    // Kept from run to run: a new run trusts the same roots and talks to the same hosts.
    FetchCaches caches;
};

} // namespace ornivex::engine
