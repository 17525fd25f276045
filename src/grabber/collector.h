#pragma once

#include "grabber/pagetext.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace ornivex::grabber {

using StopFlag = std::shared_ptr<std::atomic<bool>>;

struct CrawlOutcome {
    bool pageCut = false; // only the first kPageLimit bytes of the page were scanned
    bool stopped = false; // the stop flag ended the crawl early
};

// What a crawl asks of the window that started it. Every call comes from the collector's thread, in this
// order: loading once, redirected for each redirect, judge for each batch of values, finished once as
// the last call. The host hands each one over to its UI thread and returns without waiting.
class CollectorHost {
public:
    virtual ~CollectorHost() = default;

    virtual void loading(const QString& startUrl) = 0;
    virtual void redirected(const QString& newAddress) = 0;
    // Resolved values in the order found, for the scope, "Contains:" and duplicate tests and the append.
    // The host keeps slot until the batch is judged (or dropped): it holds the collector back while too
    // many batches wait, so that a huge page never queues all of its links at once.
    virtual void judge(QStringList values, std::shared_ptr<void> slot) = 0;
    virtual void finished(const CrawlOutcome& outcome) = 0;
};

// One crawl: fetches the start page, extracts its links, resolves them and hands them to the host in
// batches. It follows none of the links it finds.
class TCollector {
public:
    // A batch is handed over once it holds this many values or this much time has passed since the last
    // one, provided fewer than kBatchesInFlight batches wait on the UI thread. While they do, values
    // gather into a larger batch, up to kMaxBatchValues, and only then does the collector wait: a busy
    // UI thread thus gets fewer, larger batches, and each batch costs it one scan and one change of the
    // URL list however many values it holds.
    static constexpr int kBatchValues = 1000;
    static constexpr int kBatchMs = 50;
    static constexpr int kMaxBatchValues = 20000;
    static constexpr int kBatchesInFlight = 2;

    // request.url is the start URL, request.userAgent the collector's copy of the grabber user agent.
    TCollector(PageRequest request, StopFlag stop, std::shared_ptr<CollectorHost> host);

    // The crawl, on the calling thread.
    void Execute();

    // The extraction part of a crawl over a page already fetched; false when the stop flag ended it.
    bool ScanPage(QStringView page);

private:
    PageRequest m_request;
    StopFlag m_stop;
    std::shared_ptr<CollectorHost> m_host;
};

} // namespace ornivex::grabber
