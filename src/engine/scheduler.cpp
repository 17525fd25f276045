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
    const size_t index = secure ? size_t(qHash(host)) : m_next++;
    return *m_loops[index % m_loops.size()];
}

void Scheduler::spawn(Task<void> job, TransferLoop& loop) {
    {
        std::lock_guard lock(m_mutex);
        ++m_jobs;
    }
    launch(std::move(job), loop, [this] { jobEnded(); });
}

void Scheduler::jobEnded() {
    std::lock_guard lock(m_mutex);
    --m_jobs;
    m_changed.notify_all(); // under the lock: the run's thread may destroy the scheduler once it is out
}

void Scheduler::handOver(Call call) {
    {
        std::lock_guard lock(m_mutex);
        m_calls.push_back(std::move(call));
    }
    m_changed.notify_all();
}

void Scheduler::serveUntilIdle() {
    std::unique_lock lock(m_mutex);
    while (true) {
        m_changed.wait(lock, [this] { return !m_calls.empty() || m_jobs == 0; });
        if (m_calls.empty())
            return;
        Call call = std::move(m_calls.front());
        m_calls.pop_front();
        lock.unlock();
        try {
            call.call();
        } catch (...) {
            *call.error = std::current_exception();
        }
        call.back->post(call.handle);
        lock.lock();
    }
}

Task<void> Scheduler::onRunThread(std::function<void()> call) {
    struct Awaiter {
        Scheduler* scheduler;
        std::function<void()>* call;
        std::exception_ptr* error;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            scheduler->handOver(Call{std::move(*call), h, TransferLoop::current(), error});
        }
        void await_resume() const noexcept {}
    };
    std::exception_ptr error;
    co_await Awaiter{this, &call, &error};
    if (error)
        std::rethrow_exception(error);
}

} // namespace ornivex::engine
