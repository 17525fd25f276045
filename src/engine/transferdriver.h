#pragma once

#include <chrono>
#include <memory>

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

} // namespace ornivex::engine
