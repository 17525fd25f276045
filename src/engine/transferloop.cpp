#include "engine/transferloop.h"

#include "engine/downloader.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <curl/curl.h>
#include <mutex>
#include <poll.h>
#include <queue>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/select.h>
#include <thread>
#include <vector>

namespace ornivex::engine {

namespace {

// How often every transfer is looked at when nothing arrives: its stop request and its stall clock.
constexpr auto kPoll = std::chrono::milliseconds(100);
// Sockets watched for bytes at once (stray bytes on a kept connection); more only wait for their time.
constexpr size_t kWatchedSockets = 64;
constexpr long kKeptConnections = 256;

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

namespace {
thread_local TransferLoop* tCurrent = nullptr;

// Items in the order they came, linked through the items themselves.
struct ItemQueue {
    LoopItem* head = nullptr;
    LoopItem* tail = nullptr;
    void push(LoopItem* item) noexcept {
        item->next = nullptr;
        (tail ? tail->next : head) = item;
        tail = item;
    }
    LoopItem* takeAll() noexcept {
        tail = nullptr;
        return std::exchange(head, nullptr);
    }
    bool empty() const noexcept { return head == nullptr; }
};

struct Timer {
    TransferLoop::Clock::time_point at;
    std::shared_ptr<Wakeup> wakeup;
    bool operator>(const Timer& other) const { return at > other.at; }
};
} // namespace

struct TransferLoop::Impl {
    TransferLoop* self = nullptr;
    CURLM* multi = nullptr;
    std::mutex mutex;
    ItemQueue posted;  // guarded by mutex
    bool quit = false; // guarded by mutex
    // The loop's own, touched only on its thread.
    DriveAwaiter* active = nullptr;
    ItemQueue ready;
    std::priority_queue<Timer, std::vector<Timer>, std::greater<>> timers;
    std::array<int, kWatchedSockets> watched{};
    std::thread thread;

    void pass();
    void hand(LoopItem& item) noexcept;
    bool add(DriveAwaiter* drive) noexcept;
    void arm(WaitAwaiter* wait) noexcept;
    void finish(DriveAwaiter* drive, bool cut, CURLcode result);
    bool resumeReady();
};

void TransferLoop::Impl::hand(LoopItem& item) noexcept {
    {
        std::lock_guard lock(mutex);
        posted.push(&item);
    }
    curl_multi_wakeup(multi);
}

bool TransferLoop::Impl::add(DriveAwaiter* drive) noexcept {
    CURL* const easy = static_cast<CURL*>(drive->transfer->easy());
    // The loop finds the transfer's entry, and through it the job, from the easy handle.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, drive);
    if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
        drive->failed = true;
        return false;
    }
    drive->nextActive = active;
    active = drive;
    return true;
}

void TransferLoop::Impl::arm(WaitAwaiter* wait) noexcept {
    // From here on the item only ever asks for its job to go on.
    wait->kind = LoopItem::Kind::Resume;
    Wakeup& wakeup = *wait->wakeup;
    wakeup.m_item = wait;
    wakeup.m_loop = self;
    try {
        timers.push(Timer{wait->until, wait->wakeup});
        if (wait->arm)
            wait->arm(wait->wakeup);
    } catch (...) {
        // No room to wait: the job goes on now and looks again.
        if (!wakeup.m_used.exchange(true))
            ready.push(wait);
    }
}

void TransferLoop::Impl::finish(DriveAwaiter* drive, bool cut, CURLcode result) {
    for (DriveAwaiter** link = &active; *link; link = &(*link)->nextActive)
        if (*link == drive) {
            *link = drive->nextActive;
            break;
        }
    drive->transfer->ended(cut, int(result));
    curl_multi_remove_handle(multi, static_cast<CURL*>(drive->transfer->easy()));
    ready.push(drive);
}

bool TransferLoop::Impl::resumeReady() {
    bool any = false;
    while (!ready.empty()) {
        // An item belongs to its job again once the job goes on: its link is read before.
        for (LoopItem* item = ready.takeAll(); item;) {
            LoopItem* const next = item->next;
            item->handle.resume();
            item = next;
        }
        any = true;
    }
    return any;
}

void TransferLoop::Impl::pass() {
    LoopItem* incoming = nullptr;
    {
        std::lock_guard lock(mutex);
        incoming = posted.takeAll();
    }
    while (incoming) {
        LoopItem* const item = std::exchange(incoming, incoming->next);
        switch (item->kind) {
        case LoopItem::Kind::Drive:
            if (!add(static_cast<DriveAwaiter*>(item)))
                ready.push(item);
            break;
        case LoopItem::Kind::Wait:
            arm(static_cast<WaitAwaiter*>(item));
            break;
        case LoopItem::Kind::Resume:
            ready.push(item);
            break;
        }
    }
    auto now = Clock::now();
    while (!timers.empty() && timers.top().at <= now) {
        const std::shared_ptr<Wakeup> wakeup = timers.top().wakeup;
        timers.pop();
        if (!wakeup->m_used.exchange(true))
            ready.push(wakeup->m_item);
    }
    bool resumed = resumeReady();

    int running = 0;
    const bool performed = curl_multi_perform(multi, &running) == CURLM_OK;
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        DriveAwaiter* drive = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &drive);
        if (drive)
            finish(drive, false, msg->data.result);
    }
    now = Clock::now();
    auto wakeAt = now + kPoll;
    size_t watching = 0;
    for (DriveAwaiter* d = active; d;) {
        DriveAwaiter* const next = d->nextActive;
        DrivenTransfer::Wake wake{now + kPoll, -1};
        if (!performed || d->transfer->due(now, wake)) {
            finish(d, true, performed ? CURLE_ABORTED_BY_CALLBACK : CURLE_FAILED_INIT);
        } else {
            wakeAt = std::min(wakeAt, wake.at);
            if (wake.socket >= 0 && watching < watched.size())
                watched[watching++] = wake.socket;
        }
        d = next;
    }
    resumed = resumeReady() || resumed;
    // A job that went on may have started a transfer or a wait: the loop looks again before it sleeps.
    if (resumed)
        return;
    if (!timers.empty())
        wakeAt = std::min(wakeAt, timers.top().at);
    WaitForActivity(multi, watched.data(), watching, wakeAt);
}

bool Wakeup::fire() {
    if (m_used.exchange(true))
        return false;
    m_loop->post(*m_item);
    return true;
}

bool TransferLoop::DriveAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    handle = h;
    if (current() == loop)
        return loop->m_impl->add(this);
    loop->post(*this);
    return true;
}

void TransferLoop::WaitAwaiter::await_suspend(std::coroutine_handle<> h) noexcept {
    handle = h;
    if (current() == loop)
        loop->m_impl->arm(this);
    else
        loop->post(*this);
}

void TransferLoop::post(LoopItem& item) noexcept {
    m_impl->hand(item);
}

TransferLoop* TransferLoop::current() {
    return tCurrent;
}

TransferLoop::TransferLoop() : m_impl(std::make_unique<Impl>()) {
    m_impl->self = this;
    m_impl->multi = curl_multi_init();
    if (!m_impl->multi)
        throw std::runtime_error("Cannot create an HTTP client");
    // Transfers to one host wait for its first connection to tell whether it takes many streams at once
    // (HTTP/2) rather than each opening a connection of its own.
    curl_multi_setopt(m_impl->multi, CURLMOPT_PIPELINING, long(CURLPIPE_MULTIPLEX));
    // Room for every connection of a run at the highest number in flight: by default the library keeps
    // four per transfer running at the moment, and so closes good ones whenever a run thins out.
    curl_multi_setopt(m_impl->multi, CURLMOPT_MAXCONNECTS, kKeptConnections);
}

void TransferLoop::start() {
    m_impl->thread = std::thread([impl = m_impl.get()] {
        // The waits for stray bytes last a fraction of a millisecond; the kernel's default slack of 50 us
        // on every timed wait would add a third to each.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        ::prctl(PR_SET_NAME, "ornivex-loop", 0UL, 0UL, 0UL);
        tCurrent = impl->self;
        while (true) {
            {
                std::lock_guard lock(impl->mutex);
                if (impl->quit && !impl->active && impl->posted.empty())
                    break;
            }
            try {
                impl->pass();
            } catch (...) {
                // An allocation that failed in the loop's own lists: the next pass tries again.
            }
        }
        tCurrent = nullptr;
        ReleaseThreadResources();
    });
}

void TransferLoop::runUntil(const std::atomic<bool>& done) {
    TransferLoop* const outer = std::exchange(tCurrent, this);
    while (!done.load()) {
        try {
            m_impl->pass();
        } catch (...) {
        }
    }
    tCurrent = outer;
}

TransferLoop::~TransferLoop() {
    if (m_impl->thread.joinable()) {
        {
            std::lock_guard lock(m_impl->mutex);
            m_impl->quit = true;
        }
        curl_multi_wakeup(m_impl->multi);
        m_impl->thread.join();
    }
    curl_multi_cleanup(m_impl->multi);
}

} // namespace ornivex::engine
