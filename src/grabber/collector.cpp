/*
 * Runs a crawl on the calling thread: Execute fetches the page, ScanPage resolves its links into
 * batches, and the host is told the outcome last. A gate shared with the host limits the batches
 * in flight. Each batch takes a place before it is handed over and gives it back when the host
 * lets go of its slot.
 */
#include "grabber/collector.h"

#include "grabber/extractlinks.h"
#include "grabber/processlink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace ornivex::grabber {

namespace {

using Clock = std::chrono::steady_clock;

// Counts the batches that wait on the UI thread.
class BatchGate {
public:
    // Makes room for a batch if there is some.
    bool tryEnter() {
        std::lock_guard lock(m_mutex);
        if (m_inFlight >= TCollector::kBatchesInFlight)
            return false;
        ++m_inFlight;
        return true;
    }
    // Waits for room; false when the stop flag was raised meanwhile.
    bool enter(const std::atomic<bool>& stop) {
        std::unique_lock lock(m_mutex);
        while (m_inFlight >= TCollector::kBatchesInFlight) {
            if (stop)
                return false;
            // Raising the stop flag does not notify m_room, so the wait is cut into 20 ms pieces
            // to look at the flag again.
            m_room.wait_for(lock, std::chrono::milliseconds(20));
        }
        ++m_inFlight;
        return true;
    }
    void leave() {
        std::lock_guard lock(m_mutex);
        --m_inFlight;
        m_room.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_room;
    int m_inFlight = 0;
};

} // namespace

TCollector::TCollector(PageRequest request, StopFlag stop, std::shared_ptr<CollectorHost> host)
    : m_request(std::move(request)), m_stop(std::move(stop)), m_host(std::move(host)) {
}

void TCollector::Execute() {
    CrawlOutcome outcome;
    m_host->loading(m_request.url);
    PageText page = FetchPageText(m_request, *m_stop, [this](const QString& to) { m_host->redirected(to); });
    outcome.pageCut = page.cut;
    // A stopped fetch skips the scan altogether.
    outcome.stopped = page.stopped || !ScanPage(page.text);
    page.text.clear();
    m_host->finished(outcome);
}

bool TCollector::ScanPage(QStringView page) {
    // Shared, because a slot still held by the host can outlast this call and needs the gate when
    // it is released.
    const auto gate = std::make_shared<BatchGate>();
    const LinkResolver withBase(m_request.url);
    const LinkResolver withoutBase{QString()};
    QStringList batch;
    Clock::time_point last = Clock::now();

    // Hands the batch over once the gate has let it through.
    auto handOver = [&] {
        // The pointer is null, but a shared_ptr runs its deleter all the same, so the last copy of
        // the slot to go calls leave().
        m_host->judge(std::exchange(batch, {}),
                      std::shared_ptr<void>(nullptr, [gate](void*) { gate->leave(); }));
        last = Clock::now();
    };

    bool completed = true;
    ExtractLinks(page, m_request.url, [&](QStringView value, const QString& base) {
        if (*m_stop)
            return completed = false;
        if (std::optional<QString> link = (base.isEmpty() ? withoutBase : withBase).resolve(value))
            batch.append(std::move(*link));
        // With the gate full, a batch of 1000 keeps growing without blocking; at 20000 the
        // collector waits. The time limit is looked at only when a value arrives, so a slow
        // stretch of page does not hand over by itself.
        if (batch.size() >= kMaxBatchValues) {
            if (!gate->enter(*m_stop))
                return completed = false;
            handOver();
        } else if ((batch.size() >= kBatchValues ||
                    (!batch.isEmpty() && Clock::now() - last >= std::chrono::milliseconds(kBatchMs))) &&
                   gate->tryEnter()) {
            handOver();
        }
        return true;
    });
    // No later value will retry the gate, so the remainder waits for room.
    if (completed && !batch.isEmpty()) {
        completed = gate->enter(*m_stop);
        if (completed)
            handOver();
    }
    // A stop raised after the last value still counts as stopped.
    return completed && !*m_stop;
}

} // namespace ornivex::grabber
