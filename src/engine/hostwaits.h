#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

namespace ornivex::engine {

// What the transfers of a run know of each host: when it may be asked again, and how many transfers
// it takes at once. A host that failed in a way that may pass is left alone for a while by every worker
// of the run, not only by the one whose line failed, so a server that throttles is not hammered by the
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

    // Waits until host may be asked and has fewer than its limit of transfers in flight (limit, the
    // run's per-host limit, unless the host lowered its own; 0: none), then takes a turn there. An
    // empty turn as soon as stop is set.
    Turn waitTurn(const QString& host, const std::atomic<bool>& stop, int limit = 0) const;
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
    };
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    mutable std::map<QString, Host> m_hosts;
};

} // namespace ornivex::engine
