#pragma once

#include "engine/task.h"
#include "engine/transferloop.h"

#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace ornivex::engine {

// Runs the jobs of one run: a few loops (about one per processor), each a thread that drives the
// transfers of its jobs, and the run's own thread, which starts the jobs, waits for them and makes the
// calls of theirs that may block (a message box the user must close, the window's Error Log), so that
// no loop stops for them. A run with 64 lines in flight has a thread per loop and this one, not one per
// line.
class Scheduler {
public:
    // Throws when not even one loop can be made.
    explicit Scheduler(int loops);
    ~Scheduler(); // every job must have ended (serveUntilIdle)
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // The loop for a transfer to host: transfers to one https host always go to the same loop, so that
    // they can share an HTTP/2 connection (libcurl shares one only within a multi handle); a plain HTTP
    // one stays on the loop its job runs on (any loop reuses the run's HTTP/1.1 connections), and a
    // job that runs on none takes the next loop in turn.
    TransferLoop& loopFor(const QString& host, bool secure);
    // The next loop in turn: the lanes of a run are spread over the loops, so that large bodies are read
    // and written on several processors.
    TransferLoop& nextLoop() { return *m_loops[m_next++ % m_loops.size()]; }
    TransferLoop& firstLoop() { return *m_loops.front(); }

    // Starts a job on loop; it counts until its end.
    void spawn(Task<void> job, TransferLoop& loop);
    // On the run's thread: makes the calls the jobs hand over until no job is left.
    void serveUntilIdle();

    // co_await: runs call on the run's thread (it may block), then the job goes on on the loop it was on.
    // An exception of the call comes out of the co_await.
    Task<void> onRunThread(std::function<void()> call);

private:
    // A call a job hands over, in the job's own frame while it waits: handing it over allocates nothing.
    struct Call : LoopItem {
        Call() : LoopItem(Kind::Resume) {}
        std::function<void()>* call = nullptr;
        TransferLoop* back = nullptr;
        std::exception_ptr error;
        Call* nextCall = nullptr;
    };
    void jobEnded();
    void handOver(Call& call) noexcept;

    std::vector<std::unique_ptr<TransferLoop>> m_loops;
    std::atomic<size_t> m_next{0};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    Call* m_firstCall = nullptr; // guarded by m_mutex, with m_lastCall
    Call* m_lastCall = nullptr;
    int m_jobs = 0; // guarded by m_mutex
};

} // namespace ornivex::engine
