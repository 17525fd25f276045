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

// A waiting job as a loop's queues hold it. It lives in the job's own frame for as long as the job
// waits, so that handing a job to a loop, or back, allocates nothing and cannot fail.
struct LoopItem {
    enum class Kind { Resume, Drive, Wait };
    explicit LoopItem(Kind k) : kind(k) {}
    Kind kind;
    std::coroutine_handle<> handle{};
    LoopItem* next = nullptr;
};

// A wait that either its time or another thread ends, whichever comes first; it wakes its job once, on
// the loop it waits on.
class Wakeup {
public:
    // From any thread: ends the wait now; false when it had ended already.
    bool fire();
    // Whether the wait has ended.
    bool used() const { return m_used.load(); }

private:
    friend class TransferLoop;
    std::atomic<bool> m_used{false};
    LoopItem* m_item = nullptr; // the waiting job's, alive until the job goes on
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

    // From any thread: the loop takes the item (its job resumed, or the transfer or wait it asks for) on
    // its next pass.
    void post(LoopItem& item) noexcept;

    // co_await: the job goes on on this loop's thread.
    struct EnterAwaiter : LoopItem {
        explicit EnterAwaiter(TransferLoop* l) : LoopItem(Kind::Resume), loop(l) {}
        TransferLoop* loop;
        bool await_ready() const noexcept { return current() == loop; }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            handle = h;
            loop->post(*this);
        }
        void await_resume() const noexcept {}
    };
    EnterAwaiter enter() { return EnterAwaiter(this); }

    // co_await: runs the transfer on this loop until it ends; false when the HTTP library would not take
    // it. The transfer's callbacks run on the loop's thread.
    struct DriveAwaiter : LoopItem {
        DriveAwaiter(TransferLoop* l, DrivenTransfer* t) : LoopItem(Kind::Drive), loop(l), transfer(t) {}
        TransferLoop* loop;
        DrivenTransfer* transfer;
        DriveAwaiter* nextActive = nullptr;
        bool failed = false;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> h) noexcept;
        bool await_resume() const noexcept { return !failed; }
    };
    DriveAwaiter drive(DrivenTransfer& transfer) { return DriveAwaiter(this, &transfer); }

    // co_await: waits until `until`, or until the wake-up that `arm` is handed (on this loop's thread,
    // before the wait begins) is fired. A loop short of memory ends the wait at once, so a waiter looks
    // again at what it waits for.
    struct WaitAwaiter : LoopItem {
        WaitAwaiter(TransferLoop* l, Clock::time_point u, std::function<void(std::shared_ptr<Wakeup>)> a)
            : LoopItem(Kind::Wait), loop(l), until(u), arm(std::move(a)), wakeup(std::make_shared<Wakeup>()) {
        }
        TransferLoop* loop;
        Clock::time_point until;
        std::function<void(std::shared_ptr<Wakeup>)> arm;
        std::shared_ptr<Wakeup> wakeup;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept;
        void await_resume() const noexcept {}
    };
    WaitAwaiter waitUntil(Clock::time_point until, std::function<void(std::shared_ptr<Wakeup>)> arm = {}) {
        return WaitAwaiter(this, until, std::move(arm));
    }

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ornivex::engine
