/*
 * Turns SIGINT and SIGTERM into a stop flag owned by the caller, reached through file-wide atomics
 * because a C signal handler gets no object. The constructor publishes the flag before installing
 * the handler, and the destructor restores the old handling before withdrawing the flag.
 */
#include "app/stopsignals.h"

namespace ornivex::app {

namespace {

std::atomic<std::atomic<bool>*> g_stop{nullptr};
std::atomic<int> g_caught{0};
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free &&
              std::atomic<std::atomic<bool>*>::is_always_lock_free);

extern "C" void onStopSignal(int signal) {
    g_caught.store(signal);
    if (std::atomic<bool>* stop = g_stop.load())
        stop->store(true);
}

} // namespace

StopSignals::StopSignals(std::atomic<bool>& stopRequested) {
    g_caught = 0;
    g_stop = &stopRequested;
    struct sigaction stop {};
    stop.sa_handler = onStopSignal;
    sigemptyset(&stop.sa_mask);
    // SA_RESETHAND restores the default action only for the signal just delivered. SA_RESTART
    // resumes restartable system calls instead of failing them with EINTR.
    stop.sa_flags = SA_RESTART | SA_RESETHAND;
    sigaction(SIGINT, &stop, &m_oldInt);
    sigaction(SIGTERM, &stop, &m_oldTerm);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &m_oldPipe);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &m_oldInt, nullptr);
    sigaction(SIGTERM, &m_oldTerm, nullptr);
    sigaction(SIGPIPE, &m_oldPipe, nullptr);
    g_stop = nullptr;
}

int StopSignals::caught() const {
    return g_caught.load();
}

} // namespace ornivex::app
