#pragma once

#include "engine/nameclaims.h"

#include <QtGlobal>
#include <atomic>

namespace ornivex::engine {

// The counters of the current run, changed only atomically by the fetches while the UI thread reads
// them. Each is read on its own; the four together are not a consistent snapshot.
struct RunCounters {
    std::atomic<qint64> Downloading{0};
    std::atomic<qint64> Errors{0};
    std::atomic<qint64> Downloaded{0};
    std::atomic<qint64> Total{0};

    void reset(qint64 total) {
        Downloading = 0;
        Errors = 0;
        Downloaded = 0;
        Total = total;
    }
};

// What the run's threads and the UI thread share: the stop request and the counters; and what the
// run's transfers share among themselves: the file names they hold.
struct RunState {
    std::atomic<bool> StopRequested{false};
    RunCounters counters;
    NameClaims names;
};

} // namespace ornivex::engine
