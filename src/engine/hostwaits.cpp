#include "engine/hostwaits.h"

#include <algorithm>

namespace ornivex::engine {

namespace {
// How often a wait looks at the stop request.
constexpr std::chrono::milliseconds kStopPoll(50);
} // namespace

HostWaits::Turn::Turn(Turn&& other) noexcept : m_waits(other.m_waits), m_host(std::move(other.m_host)) {
    other.m_waits = nullptr;
}

HostWaits::Turn& HostWaits::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        giveBack();
        m_waits = other.m_waits;
        m_host = std::move(other.m_host);
        other.m_waits = nullptr;
    }
    return *this;
}

HostWaits::Turn::~Turn() {
    giveBack();
}

void HostWaits::Turn::giveBack() {
    if (!m_waits)
        return;
    {
        std::lock_guard lock(m_waits->m_mutex);
        if (const auto it = m_waits->m_hosts.find(m_host); it != m_waits->m_hosts.end())
            --it->second.inFlight;
    }
    m_waits->m_changed.notify_all();
    m_waits = nullptr;
}

HostWaits::Turn HostWaits::waitTurn(const QString& host, const std::atomic<bool>& stop, int limit) const {
    std::unique_lock lock(m_mutex);
    while (!stop.load()) {
        Host& h = m_hosts[host];
        const auto now = Clock::now();
        const int bound = h.lowered > 0 ? h.lowered : (h.multiplexed ? 0 : limit);
        if (now < h.until) {
            m_changed.wait_for(lock, std::min<Clock::duration>(h.until - now, kStopPoll));
        } else if (bound > 0 && h.inFlight >= bound) {
            m_changed.wait_for(lock, kStopPoll);
        } else {
            ++h.inFlight;
            return Turn(this, host);
        }
    }
    return {};
}

void HostWaits::holdOff(const QString& host, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    Clock::time_point& until = m_hosts[host].until;
    until = std::max(until, Clock::now() + delay);
}

void HostWaits::lowerLimit(const QString& host, int limit) {
    std::lock_guard lock(m_mutex);
    Host& h = m_hosts[host];
    const int current = h.lowered > 0 ? h.lowered : (limit > 0 ? limit : std::max(h.inFlight, 1));
    h.lowered = std::max(1, current / 2);
}

void HostWaits::setMultiplexed(const QString& host) {
    {
        std::lock_guard lock(m_mutex);
        m_hosts[host].multiplexed = true;
    }
    m_changed.notify_all();
}

int HostWaits::loweredLimit(const QString& host) const {
    std::lock_guard lock(m_mutex);
    const auto it = m_hosts.find(host);
    return it == m_hosts.end() ? 0 : it->second.lowered;
}

void HostWaits::clear() {
    std::lock_guard lock(m_mutex);
    m_hosts.clear();
}

} // namespace ornivex::engine
