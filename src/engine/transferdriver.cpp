#include "engine/transferdriver.h"

#include "engine/downloader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <poll.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/select.h>
#include <thread>

namespace ornivex::engine {

namespace {

// How often every transfer is looked at when nothing arrives: its stop request and its stall clock.
constexpr auto kPoll = std::chrono::milliseconds(100);
// Sockets watched for bytes at once (stray bytes on a kept connection); more only wait for their time.
constexpr size_t kWatchedSockets = 64;
constexpr long kKeptConnections = 256;

// A transfer handed over, linked into the loop's lists: nothing is allocated while the loop runs, so a
// failed allocation elsewhere never ends the loop.
struct Entry {
    DrivenTransfer* transfer = nullptr;
    Entry* next = nullptr;
    bool failed = false;
    // Not a std::binary_semaphore: the library's waits spin through sched_yield first, a few times per
    // file, which costs more than the whole hand-over.
    std::mutex mutex;
    std::condition_variable doneChanged;
    bool done = false;

    void finish() {
        std::lock_guard lock(mutex);
        done = true;
        doneChanged.notify_one(); // under the lock: the waiter may free the entry as soon as it is out
    }
    void wait() {
        std::unique_lock lock(mutex);
        doneChanged.wait(lock, [this] { return done; });
    }
};

} // namespace

void WaitForActivity(void* multi, const int* watched, size_t count, DrivenTransfer::Clock::time_point until) {
    using namespace std::chrono;
    const long long waitUs = duration_cast<microseconds>(until - DrivenTransfer::Clock::now()).count();
    if (waitUs >= 1000 || waitUs <= 0) {
        std::array<curl_waitfd, kWatchedSockets> fds{};
        unsigned n = 0;
        for (size_t i = 0; i < count && n < fds.size(); ++i)
            if (watched[i] >= 0)
                fds[n++] = curl_waitfd{watched[i], CURL_WAIT_POLLIN, 0};
        const int waitMs = int(std::clamp<long long>((waitUs + 999) / 1000, 0, kPoll.count()));
        curl_multi_poll(static_cast<CURLM*>(multi), fds.data(), n, waitMs, nullptr);
        return;
    }
    long due = -1;
    curl_multi_timeout(static_cast<CURLM*>(multi), &due);
    if (due == 0) // a transfer that the library wants to run now, such as one just resumed
        return;
    // The library's sockets as a poll list: those past the select limit are not told, and need not be,
    // since the wait is this short anyway.
    fd_set reads, writes, errors;
    FD_ZERO(&reads);
    FD_ZERO(&writes);
    FD_ZERO(&errors);
    int maxFd = -1;
    curl_multi_fdset(static_cast<CURLM*>(multi), &reads, &writes, &errors, &maxFd);
    std::array<pollfd, 2 * kWatchedSockets> fds{};
    size_t n = 0;
    for (int fd = 0; fd <= maxFd && n < fds.size(); ++fd) {
        const short events =
            short((FD_ISSET(fd, &reads) ? POLLIN : 0) | (FD_ISSET(fd, &writes) ? POLLOUT : 0));
        if (events)
            fds[n++] = pollfd{fd, events, 0};
    }
    for (size_t i = 0; i < count && n < fds.size(); ++i)
        if (watched[i] >= 0)
            fds[n++] = pollfd{watched[i], POLLIN, 0};
    const timespec timeout{0, long(waitUs) * 1000};
    ::ppoll(fds.data(), n, &timeout, nullptr);
}

struct TransferDriver::Impl {
    CURLM* multi = nullptr;
    std::mutex mutex;
    Entry* incoming = nullptr; // guarded by mutex
    bool quit = false;         // guarded by mutex
    Entry* active = nullptr;   // the loop's own
    std::thread thread;

    void loop();
    bool takeIncoming();
    void finish(Entry* entry, bool cut, CURLcode result);
};

bool TransferDriver::Impl::takeIncoming() {
    Entry* taken = nullptr;
    bool stopping = false;
    {
        std::lock_guard lock(mutex);
        taken = std::exchange(incoming, nullptr);
        stopping = quit;
    }
    while (taken) {
        Entry* const entry = std::exchange(taken, taken->next);
        if (curl_multi_add_handle(multi, static_cast<CURL*>(entry->transfer->easy())) != CURLM_OK) {
            entry->failed = true;
            entry->finish();
            continue;
        }
        entry->next = active;
        active = entry;
    }
    return !stopping || active;
}

void TransferDriver::Impl::finish(Entry* entry, bool cut, CURLcode result) {
    for (Entry** link = &active; *link; link = &(*link)->next)
        if (*link == entry) {
            *link = entry->next;
            break;
        }
    entry->transfer->ended(cut, int(result));
    curl_multi_remove_handle(multi, static_cast<CURL*>(entry->transfer->easy()));
    entry->finish(); // the caller may free the entry from here on
}

void TransferDriver::Impl::loop() {
    // The waits for stray bytes last a fraction of a millisecond; the kernel's default slack of 50 us on
    // every timed wait would add a third to each.
    ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::array<int, kWatchedSockets> watched{};
    while (takeIncoming()) {
        int running = 0;
        const bool performed = curl_multi_perform(multi, &running) == CURLM_OK;
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            for (Entry* e = active; e; e = e->next)
                if (e->transfer->easy() == msg->easy_handle) {
                    finish(e, false, msg->data.result);
                    break;
                }
        }
        const auto now = DrivenTransfer::Clock::now();
        auto wakeAt = now + kPoll;
        size_t watching = 0;
        for (Entry* e = active; e;) {
            Entry* const next = e->next;
            DrivenTransfer::Wake wake{now + kPoll, -1};
            if (!performed || e->transfer->due(now, wake)) {
                finish(e, true, performed ? CURLE_ABORTED_BY_CALLBACK : CURLE_FAILED_INIT);
            } else {
                wakeAt = std::min(wakeAt, wake.at);
                if (wake.socket >= 0 && watching < watched.size())
                    watched[watching++] = wake.socket;
            }
            e = next;
        }
        WaitForActivity(multi, watched.data(), watching, wakeAt);
    }
    ReleaseThreadResources();
}

TransferDriver::TransferDriver() : m_impl(std::make_unique<Impl>()) {
    m_impl->multi = curl_multi_init();
    if (!m_impl->multi)
        throw std::runtime_error("Cannot create an HTTP client");
    // Transfers to one host wait for its first connection to tell whether it takes many streams at once
    // (HTTP/2) rather than each opening a connection of its own.
    curl_multi_setopt(m_impl->multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    // Room for every connection of a run at the highest number in flight: by default the library keeps
    // four per transfer running at the moment, and so closes good ones whenever a run thins out.
    curl_multi_setopt(m_impl->multi, CURLMOPT_MAXCONNECTS, kKeptConnections);
    try {
        m_impl->thread = std::thread([impl = m_impl.get()] { impl->loop(); });
    } catch (...) {
        curl_multi_cleanup(m_impl->multi);
        throw;
    }
}

TransferDriver::~TransferDriver() {
    {
        std::lock_guard lock(m_impl->mutex);
        m_impl->quit = true;
    }
    curl_multi_wakeup(m_impl->multi);
    m_impl->thread.join();
    curl_multi_cleanup(m_impl->multi);
}

TransferDrivers::TransferDrivers(int count) {
    for (int i = 0; i < std::max(1, count); ++i) {
        try {
            m_drivers.push_back(std::make_unique<TransferDriver>());
        } catch (...) {
            if (m_drivers.empty())
                throw;
            break; // fewer loops, the same transfers
        }
    }
}

const TransferDriver& TransferDrivers::pick(const QString& host, bool secure) const {
    const size_t index = secure ? size_t(qHash(host)) : m_next++;
    return *m_drivers[index % m_drivers.size()];
}

bool TransferDriver::drive(DrivenTransfer& transfer) const {
    Entry entry;
    entry.transfer = &transfer;
    {
        std::lock_guard lock(m_impl->mutex);
        entry.next = m_impl->incoming;
        m_impl->incoming = &entry;
    }
    curl_multi_wakeup(m_impl->multi);
    entry.wait();
    return !entry.failed;
}

} // namespace ornivex::engine
