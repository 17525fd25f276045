#pragma once

#include "grabber/collector.h"
#include "grabber/processlink.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace ornivex::grabber {

class GrabberJobs;

// A grabber window's fields as they stand. The job reads them when its probe ends and again for every
// batch it judges, so that what the user changes during a crawl counts from the next batch on.
struct GrabFields {
    QString url;      // the URL field: the start address, and the reference of the scope test
    QString contains; // the "Contains:" field
    GrabScope scope = GrabScope::AllDomainNames;
};

// One START of a grabber window: the completion of the typed address, the probe (a fetch of it only to
// learn where its redirects end, each new address written into the URL field), then the crawl of the
// address the URL field holds when the probe has ended. The crawl's links are judged batch by batch on
// the UI thread, with the scope and "Contains:" tests against the fields as they stand, and the ones that
// pass go to the sink; at the end the sink shows "N new links added".
//
// A child of its GrabberJobs, on the UI thread; it deletes itself once it has ended, so a crawl whose
// window has closed (abandon) still ends and shows its count without touching the window.
class GrabJob final : public QObject {
    Q_OBJECT

public:
    enum class State { Idle, Running, Stopping, Ended };

    // fields: the window's fields, read on the UI thread until abandon().
    GrabJob(GrabberJobs& jobs, std::function<GrabFields()> fields);
    ~GrabJob() override;

    // Completes the URL field's address and starts the probe; the crawl follows it. Once only.
    void start();
    // STOP: the probe's or the crawl's fetch ends at its next progress step, and batches not yet judged
    // are skipped; the steps after the probe still run, and the job ends as usual.
    void stop();
    // The window has closed: the job stops and reads its fields no more. A probe then starts no crawl; a
    // crawl still ends with its count.
    void abandon();

    State state() const { return m_state; }

signals:
    void stateChanged(State state);
    // This address goes into the URL field now: a step of the completion, a redirect of the probe, or
    // the address the probe ended on.
    void urlFieldSet(const QString& url);
    // The crawl begins to fetch its start address.
    void loading(const QString& startUrl);
    // The crawl has ended: the state is Ended and the count is shown. The job is deleted soon after.
    void finished(const CrawlOutcome& outcome);

private:
    friend class JobCrawlHost;

    void setState(State state);
    void setUrlField(const QString& url);
    void redirected(const QString& newAddress);
    void probeEnded();
    void judge(const QStringList& links);
    void crawlEnded(const CrawlOutcome& outcome);

    GrabberJobs& m_jobs;
    std::function<GrabFields()> m_fields; // empty once abandoned
    StopFlag m_stop;
    State m_state = State::Idle;
    bool m_redirectIntoField = false;
    QString m_lastRedirect;
    qint64 m_added = 0;
};

} // namespace ornivex::grabber
