/*
 * Keeps each thread with its stop flag and a done flag, so ended threads are joined in passing and
 * the rest at the end.
 */
#include "grabber/crawlthreads.h"

#include <algorithm>

namespace ornivex::grabber {

CrawlThreads::~CrawlThreads() {
    stopAll();
}

void CrawlThreads::start(StopFlag stop, std::function<void()> work) {
    reap();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), done] {
        work();
        *done = true;
    });
    m_workers.push_back({std::move(thread), std::move(stop), std::move(done)});
}

int CrawlThreads::running() {
    reap();
    return int(m_workers.size());
}

void CrawlThreads::stopAll() {
    // All flags go up before the first join, so the threads wind down together rather than in
    // turn.
    for (Worker& worker : m_workers)
        *worker.stop = true;
    for (Worker& worker : m_workers)
        worker.thread.join();
    m_workers.clear();
}

void CrawlThreads::reap() {
    std::erase_if(m_workers, [](Worker& worker) {
        if (!*worker.done)
            return false;
        // done is set after work returns, so this join hardly waits.
        worker.thread.join();
        return true;
    });
}

} // namespace ornivex::grabber
