#pragma once

#include <atomic>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

namespace ornivex::engine {

// A transfer as the loop that drives it sees it. Every call is made on the loop's thread.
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

class TransferLoop;

// A wait that either its time or another thread ends, whichever comes first; it wakes its coroutine
// once, on the loop it waits on.
class Wakeup {
public:
    // From any thread: ends the wait now; false when it had ended already.
    bool fire();
    // Whether the wait has ended.
    bool used() const { return m_used.load(); }

private:
    friend class TransferLoop;
    std::atomic<bool> m_used{false};
    std::coroutine_handle<> m_handle;
    TransferLoop* m_loop = nullptr;
};

// One libcurl multi handle and the jobs that run on it: it drives their transfers (many at once, and
// transfers to one host share its HTTP/2 connection) and resumes each job where it waits, on the loop's
// own thread. A job waits for a transfer, a time or a wake-up from another thread without holding a
// thread; the loop sleeps in the library's wait when nothing is due.
class TransferLoop {
public:
    using Clock = DrivenTransfer::Clock;

    TransferLoop();  // throws when the multi handle cannot be made
    ~TransferLoop(); // ends the loop's thread, if it has one; every transfer must have ended
    TransferLoop(const TransferLoop&) = delete;
    TransferLoop& operator=(const TransferLoop&) = delete;

    // A thread of its own drives the loop from now on, until the loop is destroyed. Throws when the
    // thread cannot be made.
    void start();
    // Drives the loop on the calling thread until done is set by one of its jobs.
    void runUntil(const std::atomic<bool>& done);

    // The loop whose thread runs the caller, if any.
    static TransferLoop* current();

    // From any thread: resumes the coroutine on this loop's thread.
    void post(std::coroutine_handle<> handle);

    // co_await: the job goes on on this loop's thread.
    auto enter() {
        struct Awaiter {
            TransferLoop* loop;
            bool await_ready() const noexcept { return current() == loop; }
            void await_suspend(std::coroutine_handle<> h) { loop->post(h); }
            void await_resume() const noexcept {}
        };
        return Awaiter{this};
    }

    // co_await: runs the transfer on this loop until it ends; false when the HTTP library would not take
    // it. The transfer's callbacks run on the loop's thread. The job must be on this loop.
    struct DriveAwaiter {
        TransferLoop* loop;
        DrivenTransfer* transfer;
        std::coroutine_handle<> handle{};
        DriveAwaiter* next = nullptr;
        bool failed = false;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> h);
        bool await_resume() const noexcept { return !failed; }
    };
    DriveAwaiter drive(DrivenTransfer& transfer) { return DriveAwaiter{this, &transfer}; }

    // co_await: waits until `until`, or until the wake-up that `arm` is handed (on this loop's thread,
    // before the wait begins) is fired. The job must be on this loop.
    struct WaitAwaiter {
        TransferLoop* loop;
        Clock::time_point until;
        std::function<void(std::shared_ptr<Wakeup>)> arm;
        std::coroutine_handle<> handle{};
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h);
        void await_resume() const noexcept {}
    };
    WaitAwaiter waitUntil(Clock::time_point until, std::function<void(std::shared_ptr<Wakeup>)> arm = {}) {
        return WaitAwaiter{this, until, std::move(arm), {}};
    }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ornivex::engine
