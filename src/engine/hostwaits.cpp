#include "engine/hostwaits.h"

#include <algorithm>
#include <thread>

namespace ornivex::engine {

namespace {
// How often a wait looks at the stop request.
constexpr std::chrono::milliseconds kStopPoll(50);
} // namespace

bool HostWaits::waitTurn(const QString& host, const std::atomic<bool>& stop) const {
    while (!stop.load()) {
        Clock::time_point until;
        {
            std::lock_guard lock(m_mutex);
            const auto it = m_until.find(host);
            if (it == m_until.end())
                return true;
            until = it->second;
        }
        const auto now = Clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(std::min<Clock::duration>(until - now, kStopPoll));
    }
    return false;
}

void HostWaits::holdOff(const QString& host, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    Clock::time_point& until = m_until[host];
    until = std::max(until, Clock::now() + delay);
}

void HostWaits::clear() {
    std::lock_guard lock(m_mutex);
    m_until.clear();
}

} // namespace ornivex::engine
