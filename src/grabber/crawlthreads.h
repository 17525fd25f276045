#pragma once

#include "grabber/collector.h"

#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace ornivex::grabber {

// The worker threads of the grabber windows of one program: the probes and the collectors. Each runs on
// its own and is never waited for while the program goes on; the owner's end raises every stop flag and
// waits for all of them, so that no crawl outlives what it hands its results to. Every fetch ends
// within about a second of its stop flag, so that wait is short. Used from one thread (the UI thread).
class CrawlThreads {
public:
    CrawlThreads() = default;
    CrawlThreads(const CrawlThreads&) = delete;
    CrawlThreads& operator=(const CrawlThreads&) = delete;
    ~CrawlThreads();

    // Runs work on a new thread; stop is raised when the owner ends.
    void start(StopFlag stop, std::function<void()> work);

    // Threads that have not yet returned.
    int running();

    // Raises every stop flag and waits until every thread has returned.
    void stopAll();

private:
    struct Worker {
        std::thread thread;
        StopFlag stop;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the threads that have returned, so that ended ones do not pile up.
    void reap();

    std::vector<Worker> m_workers;
};

} // namespace ornivex::grabber
