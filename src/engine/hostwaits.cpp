/*
 * Rations transfers per host by a pause, a count of those in flight and a queue of waiting jobs,
 * all under one mutex. take either counts a job in and hands it a Turn, or queues a wakeup and
 * suspends. The Turn's end counts the job out and wakes the next waiter. A wakeup grants nothing:
 * the woken job goes round the loop and checks stop, pause and limit again.
 */
#include "engine/hostwaits.h"

#include "engine/transferloop.h"

#include <algorithm>

namespace ornivex::engine {

namespace {
// How often a wait looks at the stop request.
constexpr std::chrono::milliseconds kStopPoll(50);
} // namespace

HostWaits::Turn::Turn(Turn&& other) noexcept : m_waits(other.m_waits), m_host(std::move(other.m_host)) {
    // Only one Turn may count the transfer out, so the source is emptied.
    other.m_waits = nullptr;
}

HostWaits::Turn& HostWaits::Turn::operator=(Turn&& other) noexcept {
    if (this != &other) {
        // The turn held until now goes back first, or its host would stay one transfer short.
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
        // After clear() the host may have no entry, and then there is nothing to count down.
        if (const auto it = m_waits->m_hosts.find(m_host); it != m_waits->m_hosts.end()) {
            --it->second.inFlight;
            wakeFirst(it->second);
        }
    }
    m_waits = nullptr;
}

bool HostWaits::open(const Host& h, int limit, Clock::time_point now) const {
    // A lowered limit wins even over multiplexing. With limit 6: lowered to 3 gives 3, multiplexed
    // alone gives 0, which means no bound.
    const int bound = h.lowered > 0 ? h.lowered : (h.multiplexed ? 0 : limit);
    return now >= h.until && (bound <= 0 || h.inFlight < bound);
}

void HostWaits::wakeFirst(Host& h) {
    while (!h.waiters.empty()) {
        const std::shared_ptr<Wakeup> first = std::move(h.waiters.front());
        h.waiters.pop_front();
        // A wakeup that fire() refuses is dropped and the next one tried, so the returned turn is
        // not wasted on it.
        if (first->fire())
            return;
    }
}

Task<HostWaits::Turn> HostWaits::take(QString host, const std::atomic<bool>& stop, int limit,
                                      const std::atomic<LineCommand>* command) const {
    TransferLoop* const loop = TransferLoop::current();
    while (true) {
        Clock::time_point until;
        {
            std::lock_guard lock(m_mutex);
            const LineCommand asked = command ? command->load() : LineCommand::None;
            if (stop.load() || asked == LineCommand::Pause || asked == LineCommand::Cancel)
                co_return Turn();
            Host& h = m_hosts[host];
            const auto now = Clock::now();
            // "Retry now": the host's pause does not hold this line back; its limit still does.
            if (open(h, limit, asked == LineCommand::RetryNow ? std::max(now, h.until) : now)) {
                ++h.inFlight;
                co_return Turn(this, host);
            }
            until = now + kStopPoll;
            if (h.until > now)
                until = std::min(until, h.until);
        }
        // Woken by a turn given back, else at the end of the host's pause or to look at the stop request.
        co_await loop->waitUntil(until, [this, &host, limit](std::shared_ptr<Wakeup> wakeup) {
            std::lock_guard lock(m_mutex);
            Host& h = m_hosts[host];
            // The mutex was free since the check above, so a turn given back in between found no
            // waiter to wake; without this second look the job would sleep on to its deadline.
            if (open(h, limit, Clock::now())) {
                wakeup->fire(); // a turn came back meanwhile
                return;
            }
            // A wait that ended by time leaves its wakeup queued; sweeping here keeps the polling
            // from growing the queue.
            std::erase_if(h.waiters, [](const std::shared_ptr<Wakeup>& w) { return w->used(); });
            h.waiters.push_back(std::move(wakeup));
        });
    }
}

void HostWaits::holdOff(const QString& host, std::chrono::milliseconds delay) {
    std::lock_guard lock(m_mutex);
    Clock::time_point& until = m_hosts[host].until;
    until = std::max(until, Clock::now() + delay);
}

void HostWaits::lowerLimit(const QString& host, int limit) {
    std::lock_guard lock(m_mutex);
    Host& h = m_hosts[host];
    // Without any limit the halving starts from what is in flight: 8 running gives 4, then 2, then
    // 1, where it stays.
    const int current = h.lowered > 0 ? h.lowered : (limit > 0 ? limit : std::max(h.inFlight, 1));
    h.lowered = std::max(1, current / 2);
}

void HostWaits::setMultiplexed(const QString& host) {
    {
        std::lock_guard lock(m_mutex);
        Host& h = m_hosts[host];
        h.multiplexed = true;
        // All waiters wake, not just the first, since the run's limit no longer bounds them; a
        // pause or lowered limit still stops them in take.
        for (const std::shared_ptr<Wakeup>& waiter : h.waiters)
            waiter->fire();
        h.waiters.clear();
    }
}

int HostWaits::loweredLimit(const QString& host) const {
    std::lock_guard lock(m_mutex);
    // find, unlike the map's [], adds no entry for a host merely asked about.
    const auto it = m_hosts.find(host);
    return it == m_hosts.end() ? 0 : it->second.lowered;
}

void HostWaits::clear() {
    std::lock_guard lock(m_mutex);
    m_hosts.clear();
}

} // namespace ornivex::engine
