#pragma once

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace ornivex::engine {

// A transfer as the loop that drives it sees it. Every call is made on the driving thread.
class DrivenTransfer {
public:
    using Clock = std::chrono::steady_clock;
    // A socket whose bytes should wake the loop early, and the wait to be looked at again.
    struct Wake {
        Clock::time_point at;
        int socket = -1;
    };

    virtual ~DrivenTransfer() = default;
    virtual void* easy() const = 0; // the CURL* handle
    // Looked at on every pass of the loop: true ends the transfer now (a stop, a stall). May resume a
    // paused transfer; lowers wake.at to when it wants to be looked at next.
    virtual bool due(Clock::time_point now, Wake& wake) = 0;
    // The transfer has ended, with the HTTP library's result (a CURLcode) or cut by due(); called while
    // the library still holds its connection.
    virtual void ended(bool cut, int result) = 0;
};

// Waits on a libcurl multi handle (CURLM*) until one of its transfers can go on, a watched socket
// (-1: none) has bytes, or until. Waits shorter than a millisecond, which the library's own wait cannot
// tell apart from none, are waited to the microsecond.
void WaitForActivity(void* multi, const int* watched, size_t count, DrivenTransfer::Clock::time_point until);

// One thread and one libcurl multi handle that drive many transfers of a run at once: transfers to one
// host can then share a connection (HTTP/2 streams), and a file costs no thread switch of its own. The
// caller's thread hands its transfer over and waits; the transfer's callbacks run on the driver's
// thread meanwhile.
class TransferDriver {
public:
    // Throws when the thread or the multi handle cannot be made.
    TransferDriver();
    ~TransferDriver(); // every transfer handed over must have ended
    TransferDriver(const TransferDriver&) = delete;
    TransferDriver& operator=(const TransferDriver&) = delete;

    // Runs the transfer until it ends; false when the HTTP library would not take it.
    bool drive(DrivenTransfer& transfer) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The loops of a run with kept connections, about one per processor: one loop does all the reading,
// decrypting and writing of its transfers, which for large files is more than one processor can do.
// Transfers to one https host always go to the same loop, so that they can share an HTTP/2 connection
// (libcurl shares one only within a multi handle); plain HTTP ones take turns. HTTP/1.1 connections are
// kept in the run's pool, which every loop reuses.
class TransferDrivers {
public:
    explicit TransferDrivers(int count); // throws when not even one loop can be made
    const TransferDriver& pick(const QString& host, bool secure) const;

private:
    std::vector<std::unique_ptr<TransferDriver>> m_drivers;
    mutable std::atomic<size_t> m_next{0};
};

} // namespace ornivex::engine
