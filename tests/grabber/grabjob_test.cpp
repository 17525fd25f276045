// One START of a grabber window without the window: the probe, the crawl, the judging of its batches
// with the fields as they stand, STOP, and a window that closes, against the local server.
#include "grabber/grabberjobs.h"
#include "grabber/grabjob.h"
#include "qtprinters.h"
#include "testserver.h"

#include <QPointer>
#include <QTest>
#include <cstring>
#include <gtest/gtest.h>

using namespace ornivex;
using namespace ornivex::grabber;
using namespace ornivex::test;

namespace {

// The URL list and the main status bar: takes every value it is given.
class RecordingSink final : public LinkSink {
public:
    int append(const QStringList& values) override {
        appended += values;
        return int(values.size());
    }
    void showStatus(const QString& text) override { statuses.append(text); }
    QString userAgent() const override { return QStringLiteral("Agent/1.0"); }
    engine::NetworkSettings network() const override {
        engine::NetworkSettings settings;
        settings.connectTimeoutSec = 5;
        settings.stallTimeoutSec = 5;
        return settings;
    }

    QStringList appended;
    QStringList statuses;
};

class GrabJobTest : public ::testing::Test {
protected:
    // A job of a window whose fields are `fields`: what the job writes into the URL field lands there.
    QPointer<GrabJob> newJob() {
        auto* job = new GrabJob(jobs, [this] {
            ++fieldReads;
            return fields;
        });
        QObject::connect(job, &GrabJob::urlFieldSet, [this](const QString& url) {
            fields.url = url;
            urlWrites.append(url);
        });
        QObject::connect(job, &GrabJob::stateChanged,
                         [this](GrabJob::State state) { states.push_back(state); });
        QObject::connect(job, &GrabJob::loading, [this](const QString& url) { loadings.append(url); });
        QObject::connect(job, &GrabJob::finished, [this](const CrawlOutcome& o) {
            outcome = o;
            ++finishedCount;
        });
        return job;
    }
    // Starts a job on the address typed and waits until it has ended and gone.
    bool grab(const QString& typed) {
        fields.url = typed;
        QPointer<GrabJob> job = newJob();
        job->start();
        return waitGone(job);
    }
    static bool waitGone(const QPointer<GrabJob>& job) {
        return QTest::qWaitFor([&] { return job.isNull(); }, 20000);
    }
    bool waitIdle() {
        return QTest::qWaitFor([&] { return jobs.running() == 0; }, 20000);
    }

    QString url(const std::string& path) { return qs(server.url(path)); }
    void page(const std::string& path, std::string body) {
        server.route(path, [body = std::move(body)](const Request&, Connection& c) {
            c.respond("HTTP/1.1 200 OK", body);
        });
    }
    // A page that the probe gets at once and the crawl only when the test ends, a blank every tenth of a
    // second meanwhile.
    void slowPage(const std::string& path) {
        auto requests = std::make_shared<std::atomic<int>>(0);
        server.route(path, [requests](const Request&, Connection& c) {
            if ((*requests)++ == 0) {
                c.respond("HTTP/1.1 200 OK", "<a href=\"early.html\">");
                return;
            }
            c.write("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n<a href=\"early.html\">");
            for (int i = 0; i < 300 && !c.peerClosed(); ++i) {
                c.sleepMs(100);
                c.write(" ");
            }
        });
    }

    TestServer server;
    RecordingSink sink;
    GrabberJobs jobs{sink};
    GrabFields fields;
    int fieldReads = 0;
    QStringList urlWrites;
    std::vector<GrabJob::State> states;
    QStringList loadings;
    CrawlOutcome outcome;
    int finishedCount = 0;
};

TEST_F(GrabJobTest, TheProbeWritesItsRedirectsIntoTheFieldAndTheCrawlStartsWhereItEnded) {
    server.route("/start", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /docs/index.html"});
    });
    page("/docs/index.html",
         "<a href=\"a.html\"> <a href=\"../up.html\"> <a href=\"https://other.example/x\">");
    const QString typed = url("/start").mid(int(std::strlen("http://")));
    ASSERT_TRUE(grab(typed));

    // The completion, then the redirect.
    EXPECT_EQ(urlWrites, (QStringList{url("/start"), url("/docs/index.html")}));
    EXPECT_EQ(loadings, QStringList{url("/docs/index.html")});
    EXPECT_EQ(sink.appended, (QStringList{url("/docs/a.html"), url("/up.html"), "https://other.example/x"}));
    EXPECT_EQ(sink.statuses, QStringList{"3 new links added"});
    EXPECT_EQ(states, (std::vector{GrabJob::State::Running, GrabJob::State::Ended}));
    EXPECT_EQ(finishedCount, 1);
    EXPECT_FALSE(outcome.stopped);

    // The first probe goes without a user agent; the crawl takes the sink's, and so does the next probe.
    EXPECT_EQ(jobs.userAgent(), "Agent/1.0");
    ASSERT_TRUE(grab(url("/docs/index.html")));
    std::vector<std::string> requests;
    for (const Request& r : server.requests())
        requests.push_back(r.target + " " + (r.hasHeader("User-Agent") ? r.header("User-Agent") : "-"));
    EXPECT_EQ(requests,
              (std::vector<std::string>{"/start -", "/docs/index.html -", "/docs/index.html Agent/1.0",
                                        "/docs/index.html Agent/1.0", "/docs/index.html Agent/1.0"}));
    EXPECT_TRUE(waitIdle());
}

// The fields change while the crawl's page loads: its batches are judged with what they hold then.
TEST_F(GrabJobTest, BatchesAreJudgedWithTheFieldsAsTheyStand) {
    page("/links.html", "<a href=\"a.pdf\"> <a href=\"http://localhost:" + std::to_string(server.port()) +
                            "/b.pdf\"> <a href=\"https://docs.other.example/c.PDF\">"
                            " <a href=\"https://www.other.example/d.html\">");
    const QString a = url("/a.pdf"), b = "http://localhost:" + QString::number(server.port()) + "/b.pdf";
    const QString c = "https://docs.other.example/c.PDF", d = "https://www.other.example/d.html";
    struct Case {
        GrabScope scope;
        QString contains;
        QString urlField; // empty: as the probe left it
        QStringList taken;
    };
    const Case cases[] = {
        {GrabScope::AllDomainNames, "", "", {a, b, c, d}},
        {GrabScope::AllDomainNames, "PDF", "", {a, b, c}},
        {GrabScope::SubdomainNameOnly, "", "", {a}},
        {GrabScope::DomainName, "", "https://x.other.example/", {c, d}},
        {GrabScope::SubdomainNameOnly, "pdf", "https://docs.other.example/y", {c}},
        {GrabScope::SubdomainNameOnly, "html", "https://docs.other.example/y", {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.urlField.toStdString() + " " + test.contains.toStdString());
        sink.appended.clear();
        sink.statuses.clear();
        fields = {};
        fields.url = url("/links.html");
        QPointer<GrabJob> job = newJob();
        QObject::connect(job, &GrabJob::loading, [&] {
            fields.scope = test.scope;
            fields.contains = test.contains;
            if (!test.urlField.isEmpty())
                fields.url = test.urlField;
        });
        job->start();
        ASSERT_TRUE(waitGone(job));
        EXPECT_EQ(sink.appended, test.taken);
        EXPECT_EQ(sink.statuses, QStringList{QString::number(test.taken.size()) + " new links added"});
    }
}

TEST_F(GrabJobTest, StopEndsTheFetchAndTheJobEndsWithItsCount) {
    slowPage("/slow.html");
    fields.url = url("/slow.html");
    QPointer<GrabJob> job = newJob();
    job->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loadings.isEmpty() && server.requestCount() == 2; }, 20000));
    job->stop();
    EXPECT_EQ(job->state(), GrabJob::State::Stopping);
    job->stop(); // nothing more
    ASSERT_TRUE(waitGone(job));
    EXPECT_EQ(states,
              (std::vector{GrabJob::State::Running, GrabJob::State::Stopping, GrabJob::State::Ended}));
    EXPECT_TRUE(outcome.stopped);
    EXPECT_EQ(sink.appended, QStringList{});
    EXPECT_EQ(sink.statuses, QStringList{"0 new links added"});
    EXPECT_TRUE(waitIdle());
}

TEST_F(GrabJobTest, RedirectsOfTheCrawlStayOutOfTheField) {
    // The address moves between the probe and the crawl.
    auto requests = std::make_shared<std::atomic<int>>(0);
    server.route("/moving.html", [requests](const Request&, Connection& c) {
        if ((*requests)++ == 0)
            c.respond("HTTP/1.1 200 OK", "");
        else
            c.respond("HTTP/1.1 302 Found", "", {"Location: /moved.html"});
    });
    page("/moved.html", "<a href=\"https://other.example/found\">");
    ASSERT_TRUE(grab(url("/moving.html")));
    EXPECT_EQ(urlWrites, QStringList{});
    EXPECT_EQ(fields.url, url("/moving.html"));
    EXPECT_EQ(sink.appended, QStringList{"https://other.example/found"});
}

TEST_F(GrabJobTest, AClosedWindowIsLeftAloneAndItsCrawlStillShowsItsCount) {
    slowPage("/slow.html");

    // Closed during the probe: no crawl, nothing shown.
    server.route("/hold", [](const Request&, Connection& c) {
        for (int i = 0; i < 300 && !c.peerClosed(); ++i)
            c.sleepMs(100);
    });
    fields.url = url("/hold");
    QPointer<GrabJob> job = newJob();
    job->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.requestCount() == 1; }, 20000));
    job->abandon();
    const int reads = fieldReads;
    ASSERT_TRUE(waitGone(job));
    EXPECT_EQ(server.requestCount(), 1);
    EXPECT_EQ(sink.statuses, QStringList{});

    // Closed during the crawl: its batches are skipped, its count is still shown.
    fields.url = url("/slow.html");
    job = newJob();
    job->start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !loadings.isEmpty() && server.requestCount() == 3; }, 20000));
    const int readsBefore = fieldReads;
    job->abandon();
    ASSERT_TRUE(waitGone(job));
    EXPECT_EQ(fieldReads, readsBefore);
    EXPECT_GT(readsBefore, reads);
    EXPECT_EQ(sink.appended, QStringList{});
    EXPECT_EQ(sink.statuses, QStringList{"0 new links added"});
    EXPECT_TRUE(waitIdle());
}

} // namespace
