#pragma once

#include "engine/runcontrol.h"
#include "engine/task.h"

#include <QString>
#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

namespace ornivex::engine {

class Wakeup;

// What the transfers of a run know of each host: when it may be asked again, and how many transfers
// it takes at once. A host that failed in a way that may pass is left alone for a while by every line
// of the run, not only by the one that failed, so a server that throttles is not hammered by the
// others meanwhile; and however many lines are in flight, no host gets more than its limit of them.
class HostWaits {
public:
    using Clock = std::chrono::steady_clock;

    // A transfer's turn at a host; given back when it is destroyed.
    class Turn {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        ~Turn();
        explicit operator bool() const { return m_waits != nullptr; }

    private:
        friend class HostWaits;
        Turn(const HostWaits* waits, QString host) : m_waits(waits), m_host(std::move(host)) {}
        void giveBack();
        const HostWaits* m_waits = nullptr;
        QString m_host;
    };

    // co_await, from a job on a loop: waits until host may be asked and has fewer than its limit of
    // transfers in flight (limit, the run's per-host limit, unless the host lowered its own; 0: none),
    // then takes a turn there. An empty turn as soon as stop is set. The job waits without a thread: a
    // turn given back wakes the first job waiting for that host.
    Task<Turn> take(QString host, const std::atomic<bool>& stop, int limit = 0,
                    const std::atomic<LineCommand>* command = nullptr) const;
    // Nobody asks host again before delay has passed (a longer wait already set stays).
    void holdOff(const QString& host, std::chrono::milliseconds delay);
    // The host asked the run to slow down: it takes half as many transfers at once from now on (at
    // least one) for the rest of the run.
    void lowerLimit(const QString& host, int limit);
    // The host's transfers share one connection (HTTP/2): the limit on connections no longer bounds
    // them, unless the host lowered its limit itself.
    void setMultiplexed(const QString& host);
    // The limit that host has lowered itself to; 0 when it has not.
    int loweredLimit(const QString& host) const;
    void clear();

private:
    struct Host {
        Clock::time_point until;
        int inFlight = 0;
        int lowered = 0; // 0: the run's limit holds
        bool multiplexed = false;
        std::deque<std::shared_ptr<Wakeup>> waiters; // in the order they came
    };
    // Whether a job may take a turn at h now, and if not, until when it waits at most.
    bool open(const Host& h, int limit, Clock::time_point now) const;
    static void wakeFirst(Host& h);
    mutable std::mutex m_mutex;
    mutable std::map<QString, Host> m_hosts;
};

} // namespace ornivex::engine
