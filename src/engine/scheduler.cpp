#include "engine/scheduler.h"

#include <QHash>

namespace ornivex::engine {

namespace {

// A job's own frame is freed before the scheduler hears of its end: what it holds (a host's turn, the
// run's pool) is given back while the run still stands.
Detached launch(Task<void> job, TransferLoop& loop, std::function<void()> ended) {
    co_await loop.enter();
    {
        Task<void> own = std::move(job);
        try {
            co_await std::move(own);
        } catch (...) {
            // A job handles its own failures; what is left ends that job and nothing more.
        }
    }
    ended();
}

} // namespace

Scheduler::Scheduler(int loops) {
    for (int i = 0; i < std::max(1, loops); ++i) {
        try {
            auto loop = std::make_unique<TransferLoop>();
            loop->start();
            m_loops.push_back(std::move(loop));
        } catch (...) {
            if (m_loops.empty())
                throw;
            break; // fewer loops, the same jobs
        }
    }
}

Scheduler::~Scheduler() = default;

TransferLoop& Scheduler::loopFor(const QString& host, bool secure) {
    if (secure)
        return *m_loops[size_t(qHash(host)) % m_loops.size()];
    // Only a loop of this scheduler: a job never strays onto another run's.
    TransferLoop* const here = TransferLoop::current();
    for (const std::unique_ptr<TransferLoop>& loop : m_loops)
        if (loop.get() == here)
            return *here;
    return nextLoop();
}

void Scheduler::spawn(Task<void> job, TransferLoop& loop) {
    {
        std::lock_guard lock(m_mutex);
        ++m_jobs;
    }
    try {
        launch(std::move(job), loop, [this] { jobEnded(); });
    } catch (...) {
        jobEnded(); // it never started
        throw;
    }
}

void Scheduler::jobEnded() {
    std::lock_guard lock(m_mutex);
    --m_jobs;
    m_changed.notify_all(); // under the lock: the run's thread may destroy the scheduler once it is out
}

void Scheduler::handOver(Call& call) noexcept {
    {
        std::lock_guard lock(m_mutex);
        (m_lastCall ? m_lastCall->nextCall : m_firstCall) = &call;
        m_lastCall = &call;
    }
    m_changed.notify_all();
}

void Scheduler::serveUntilIdle() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return m_firstCall || m_jobs == 0; });
        if (!m_firstCall)
            return;
        Call& call = *std::exchange(m_firstCall, m_firstCall->nextCall);
        if (!m_firstCall)
            m_lastCall = nullptr;
        lock.unlock();
        try {
            (*call.call)();
        } catch (...) {
            call.error = std::current_exception();
        }
        call.back->post(call);
        lock.lock();
    }
}

Task<void> Scheduler::onRunThread(std::function<void()> call) {
    struct Awaiter {
        Scheduler* scheduler;
        Call* item;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept {
            item->handle = h;
            item->back = TransferLoop::current();
            scheduler->handOver(*item);
        }
        void await_resume() const noexcept {}
    };
    Call item;
    item.call = &call;
    co_await Awaiter{this, &item};
    if (item.error)
        std::rethrow_exception(item.error);
}

} // namespace ornivex::engine
