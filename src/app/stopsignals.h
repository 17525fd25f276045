#pragma once

#include <atomic>
#include <csignal>

namespace ornivex::app {

// While it lives, SIGINT and SIGTERM act as STOP: the handler only stores the signal's number and sets
// the run's stop request (both lock-free atomics, which a handler may touch); the run's own polling
// does the rest. A second such signal ends the process at once, as it would have without this. SIGPIPE
// is ignored, so that a reader that went away costs the output, not the run. The old handling comes
// back when it ends. One at a time per process.
class StopSignals {
public:
    explicit StopSignals(std::atomic<bool>& stopRequested);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked for the stop, 0 when none did.
    int caught() const;

private:
    struct sigaction m_oldInt {};
    struct sigaction m_oldTerm {};
    struct sigaction m_oldPipe {};
};

} // namespace ornivex::app
