#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>

namespace ornivex::engine {

// When each host may be asked again during a run. A host that failed in a way that may pass is left
// alone for a while by every worker of the run, not only by the one whose line failed, so a server
// that throttles is not hammered by the others meanwhile.
class HostWaits {
public:
    using Clock = std::chrono::steady_clock;

    // Waits until host may be asked; false as soon as stop is set.
    bool waitTurn(const QString& host, const std::atomic<bool>& stop) const;
    // Nobody asks host again before delay has passed (a longer wait already set stays).
    void holdOff(const QString& host, std::chrono::milliseconds delay);
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<QString, Clock::time_point> m_until;
};

} // namespace ornivex::engine
