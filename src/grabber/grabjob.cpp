#include "grabber/grabjob.h"

#include "grabber/grabberjobs.h"
#include "grabber/pagetext.h"
#include "grabber/urltext.h"

#include <QPointer>

namespace ornivex::grabber {

// The job's side of its crawl. The collector calls it on its thread; each call is posted to the UI
// thread, where the job is reached through a guarded pointer.
class JobCrawlHost final : public CollectorHost {
public:
    JobCrawlHost(GrabberJobs& jobs, GrabJob* job) : m_jobs(jobs), m_job(job) {}

    void loading(const QString& startUrl) override {
        m_jobs.post([job = m_job, startUrl] {
            if (job)
                emit job->loading(startUrl);
        });
    }
    void redirected(const QString& newAddress) override {
        m_jobs.post([job = m_job, newAddress] {
            if (job)
                job->redirected(newAddress);
        });
    }
    void judge(QStringList values, std::shared_ptr<void> slot) override {
        // The slot goes when the batch has been judged, or dropped.
        m_jobs.post([job = m_job, values = std::move(values), slot = std::move(slot)] {
            if (job)
                job->judge(values);
        });
    }
    void finished(const CrawlOutcome& outcome) override {
        m_jobs.post([job = m_job, outcome] {
            if (job)
                job->crawlEnded(outcome);
        });
    }

private:
    GrabberJobs& m_jobs;
    QPointer<GrabJob> m_job;
};

GrabJob::GrabJob(GrabberJobs& jobs, std::function<GrabFields()> fields)
    : QObject(&jobs), m_jobs(jobs), m_fields(std::move(fields)),
      m_stop(std::make_shared<std::atomic<bool>>(false)) {
}

GrabJob::~GrabJob() {
    *m_stop = true;
}

void GrabJob::start() {
    setState(State::Running);

    // The completion is written back as it is made: the ".com" first, then the "http://".
    const QString typed = m_fields().url;
    if (!typed.contains(u'.'))
        setUrlField(typed + QStringLiteral(".com"));
    if (const QString completed = NormalizeStartUrl(typed); completed != m_fields().url)
        setUrlField(completed);

    // The probe runs in the background, so that every window stays responsive; the crawl starts when it
    // has ended.
    m_redirectIntoField = true;
    m_lastRedirect.clear();
    PageRequest probe;
    probe.url = m_fields().url;
    probe.userAgent = m_jobs.userAgent(); // as the previous crawl left it
    probe.network = m_jobs.sink().network();
    probe.caches = &m_jobs.caches();
    probe.logins = m_jobs.sink().logins();
    m_jobs.run(m_stop, [probe, stop = m_stop, jobs = &m_jobs, job = QPointer(this)] {
        FetchPageText(probe, *stop, [&](const QString& newAddress) {
            jobs->post([job, newAddress] {
                if (job)
                    job->redirected(newAddress);
            });
        });
        jobs->post([job] {
            if (job)
                job->probeEnded();
        });
    });
}

void GrabJob::stop() {
    if (m_state != State::Running)
        return;
    *m_stop = true;
    setState(State::Stopping);
}

void GrabJob::abandon() {
    m_fields = nullptr;
    *m_stop = true;
}

void GrabJob::setState(State state) {
    m_state = state;
    emit stateChanged(state);
}

void GrabJob::setUrlField(const QString& url) {
    emit urlFieldSet(url);
}

void GrabJob::redirected(const QString& newAddress) {
    if (!m_fields)
        return;
    m_lastRedirect = newAddress;
    if (m_redirectIntoField)
        setUrlField(newAddress);
}

void GrabJob::probeEnded() {
    if (!m_fields) {
        // The window closed during the probe: no crawl.
        deleteLater();
        return;
    }
    if (!m_lastRedirect.isEmpty() && m_lastRedirect != m_fields().url)
        setUrlField(m_lastRedirect);
    m_redirectIntoField = false;
    m_jobs.m_userAgent = m_jobs.sink().userAgent();

    PageRequest request;
    request.url = m_fields().url; // the address the probe ended on, or what the user made of it
    request.userAgent = m_jobs.userAgent();
    request.network = m_jobs.sink().network();
    request.caches = &m_jobs.caches();
    request.logins = m_jobs.sink().logins();
    auto host = std::make_shared<JobCrawlHost>(m_jobs, this);
    m_jobs.run(m_stop, [request, stop = m_stop, host] { TCollector(request, stop, host).Execute(); });
}

void GrabJob::judge(const QStringList& links) {
    // After STOP, or once the window has closed, the remaining links are skipped.
    if (!m_fields || *m_stop)
        return;
    const GrabFields fields = m_fields();
    QStringList passed;
    for (const QString& link : links)
        if (InScope(link, fields.url, fields.scope) && PassesFilter(link, fields.contains))
            passed.append(link);
    m_added += m_jobs.sink().append(passed);
}

void GrabJob::crawlEnded(const CrawlOutcome& outcome) {
    // Idle multi handles remember host-name lookups, which must not carry over into the next grab.
    m_jobs.caches().dropIdle();
    m_jobs.sink().showStatus(tr("%1 new links added").arg(m_added));
    setState(State::Ended);
    emit finished(outcome);
    deleteLater();
}

} // namespace ornivex::grabber
