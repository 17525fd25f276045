#pragma once

#include "engine/fetchcaches.h"
#include "grabber/crawlthreads.h"
#include "grabber/linksink.h"

#include <QObject>
#include <QString>
#include <functional>

namespace ornivex::grabber {

class GrabJob;

// What the grabber windows of one program share: where their links go, the grabber user agent (one text
// for the whole program, empty until the first crawl starts) and the threads of their probes and crawls.
// Every GrabJob is its child. Its end stops every probe and crawl and waits for them, so that none
// outlives the sink it hands its links to; their hand-overs to the UI thread are posted to it.
class GrabberJobs final : public QObject {
    Q_OBJECT

public:
    // sink must outlive this object.
    explicit GrabberJobs(LinkSink& sink, QObject* parent = nullptr);
    ~GrabberJobs() override;

    LinkSink& sink() const { return m_sink; }
    // The grabber user agent: the main window's, as the latest crawl took it.
    const QString& userAgent() const { return m_userAgent; }
    // What the page fetches of every probe and crawl share (trust stores, TLS sessions).
    const engine::FetchCaches& caches() const { return m_caches; }
    // Probes and crawls whose threads have not yet returned.
    int running() { return m_threads.running(); }

private:
    friend class GrabJob;
    friend class JobCrawlHost;

    // Runs work on a thread of its own; stop is raised when this object ends.
    void run(StopFlag stop, std::function<void()> work) { m_threads.start(std::move(stop), std::move(work)); }
    // Hands a change from any thread to the UI thread, where it runs in the order posted, unless this
    // object has ended by then. The thread never waits for it.
    template <typename Change> void post(Change&& change) {
        QMetaObject::invokeMethod(this, std::forward<Change>(change), Qt::QueuedConnection);
    }

    LinkSink& m_sink;
    QString m_userAgent;
    engine::FetchCaches m_caches; // before the threads, so that it outlives them
    CrawlThreads m_threads;
};

} // namespace ornivex::grabber
