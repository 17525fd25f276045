// A whole crawl on the test thread against the local server: what reaches the window's side, in order.
#include "grabber/collector.h"
#include "grabber/crawlthreads.h"
#include "qtprinters.h"
#include "testserver.h"

#include <QStringEncoder>
#include <QThread>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>

using namespace ornivex;
using namespace ornivex::grabber;
using namespace ornivex::test;

namespace {

// Records what the collector hands over. Batches are judged at once unless holdBatches is set, in which
// case their slots are kept, as a busy UI thread would.
class RecordingHost final : public CollectorHost {
public:
    void loading(const QString& url) override { record(QStringLiteral("loading ") + url); }
    void redirected(const QString& to) override { record(QStringLiteral("redirected ") + to); }
    void judge(QStringList values, std::shared_ptr<void> slot) override {
        std::lock_guard lock(m_mutex);
        batchSizes.push_back(int(values.size()));
        links += values;
        if (holdBatches)
            held.push_back(std::move(slot));
    }
    void finished(const CrawlOutcome& o) override {
        std::lock_guard lock(m_mutex);
        outcome = o;
        ++finishedCalls;
    }

    size_t batchCount() {
        std::lock_guard lock(m_mutex);
        return batchSizes.size();
    }
    int finishedCount() {
        std::lock_guard lock(m_mutex);
        return finishedCalls;
    }
    // The held batches are judged, and the next ones at once; returns how many had been handed over.
    size_t release() {
        std::lock_guard lock(m_mutex);
        holdBatches = false;
        held.clear();
        return batchSizes.size();
    }

    std::atomic<bool> holdBatches{false};
    QStringList events;
    QStringList links;
    std::vector<int> batchSizes;
    std::vector<std::shared_ptr<void>> held;
    CrawlOutcome outcome;
    int finishedCalls = 0;

private:
    void record(const QString& event) {
        std::lock_guard lock(m_mutex);
        events.append(event);
    }
    std::mutex m_mutex;
};

class Crawl : public ::testing::Test {
protected:
    std::shared_ptr<RecordingHost> crawl(const QString& url, qint64 limit = kPageLimit) {
        auto host = std::make_shared<RecordingHost>();
        TCollector(request(url, limit), stop, host).Execute();
        return host;
    }
    PageRequest request(const QString& url, qint64 limit = kPageLimit) {
        PageRequest r;
        r.url = url;
        r.network.connectTimeoutSec = 5;
        r.network.stallTimeoutSec = 2;
        r.limit = limit;
        return r;
    }
    void page(const std::string& path, std::string body) {
        server.route(path, [body = std::move(body)](const Request&, Connection& c) {
            c.respond("HTTP/1.1 200 OK", body);
        });
    }

    TestServer server;
    StopFlag stop = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(Crawl, ResolvesAgainstTheStartUrlAndReportsInOrder) {
    server.route("/old", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 301 Moved Permanently", "", {"Location: /docs/index.html"});
    });
    page("/docs/index.html",
         "<a href=\"a.html\"><img src='/i.png'><a href=\"javascript:x()\"><a href=\"a.html\">");
    const auto host = crawl(qs(server.url("/old")));
    // The base is the start URL as given: the window hands over the address its probe ended on.
    EXPECT_EQ(host->events, (QStringList{"loading " + qs(server.url("/old")),
                                         "redirected " + qs(server.url("/docs/index.html"))}));
    EXPECT_EQ(host->links,
              (QStringList{qs(server.url("/a.html")), qs(server.url("/a.html")), qs(server.url("/i.png"))}));
    EXPECT_EQ(host->finishedCalls, 1);
    EXPECT_FALSE(host->outcome.stopped || host->outcome.pageCut);
}

TEST_F(Crawl, HandsLinksOverInBatches) {
    std::string body;
    for (int i = 0; i < 2500; ++i)
        body += "<a href=\"p" + std::to_string(i) + ".html\">\n";
    page("/many.html", body);
    const auto host = crawl(qs(server.url("/many.html")));
    ASSERT_EQ(host->links.size(), 2500);
    EXPECT_EQ(host->links.first(), qs(server.url("/p0.html")));
    EXPECT_EQ(host->links.last(), qs(server.url("/p2499.html")));
    for (int size : host->batchSizes)
        EXPECT_LE(size, TCollector::kMaxBatchValues);
}

// Polls until the condition holds; the deadline only bounds a hang.
template <typename Condition> bool Eventually(Condition condition) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        QThread::msleep(5);
    }
    return true;
}

class HeldCrawl : public Crawl {
protected:
    // Starts a crawl of a page of that many links whose batches the host keeps unjudged, and waits until
    // the collector has handed over as many as may wait.
    bool startHeld(int values) {
        for (int i = 0; i < values; ++i)
            expected.append(qs(server.url("/p" + std::to_string(i))));
        std::string body;
        for (int i = 0; i < values; ++i)
            body += "<a href=\"p" + std::to_string(i) + "\">";
        page("/many.html", body);
        host->holdBatches = true;
        threads.start(stop,
                      [this] { TCollector(request(qs(server.url("/many.html"))), stop, host).Execute(); });
        return Eventually([&] { return host->batchCount() >= size_t(TCollector::kBatchesInFlight); });
    }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    QStringList expected;
    CrawlThreads threads;
};

// The first batches hold at most kBatchValues each, so values are left over for a batch that cannot go
// while they wait: the collector ends up waiting for room. Wherever the stop finds it, in its last values
// or in that wait, the crawl ends, and nothing more is handed over.
TEST_F(HeldCrawl, StopEndsTheWaitForRoom) {
    ASSERT_TRUE(startHeld(TCollector::kBatchesInFlight * TCollector::kBatchValues + 1));
    threads.stopAll(); // returns once the collector has
    EXPECT_EQ(host->finishedCalls, 1);
    EXPECT_TRUE(host->outcome.stopped);
    EXPECT_EQ(host->batchCount(), size_t(TCollector::kBatchesInFlight));
}

// How large the batch after the wait grows depends on how far the collector got meanwhile, which nothing
// reports; what holds whatever the timing is that no batch goes while the held ones wait, and that every
// value then arrives once, in order, in batches of at most kMaxBatchValues.
TEST_F(HeldCrawl, WaitingBatchesHoldTheRestBackUntilJudged) {
    constexpr int kValues = 3 * TCollector::kMaxBatchValues;
    ASSERT_TRUE(startHeld(kValues));
    EXPECT_EQ(host->release(), size_t(TCollector::kBatchesInFlight));
    ASSERT_TRUE(Eventually([&] { return host->finishedCount() == 1; }));
    EXPECT_FALSE(host->outcome.stopped);
    EXPECT_EQ(host->links, expected);
    for (int size : host->batchSizes)
        EXPECT_LE(size, TCollector::kMaxBatchValues);
}

TEST_F(Crawl, StopBeforeTheStartFetchesNothing) {
    page("/p.html", "<a href=\"x\">");
    *stop = true;
    const auto host = crawl(qs(server.url("/p.html")));
    EXPECT_EQ(server.requestCount(), 0);
    EXPECT_TRUE(host->outcome.stopped);
    EXPECT_EQ(host->finishedCalls, 1);
}

TEST_F(Crawl, LongPageIsCutAtTheLimitAndItsBeginningScanned) {
    page("/long.html", "<a href=\"early.html\">" + std::string(5000, ' ') + "<a href=\"late.html\">");
    const auto host = crawl(qs(server.url("/long.html")), 1000);
    EXPECT_TRUE(host->outcome.pageCut);
    EXPECT_EQ(host->links, QStringList{qs(server.url("/early.html"))});
}

std::string Encoded(const QString& text, QStringConverter::Encoding encoding, bool mark) {
    QStringEncoder encoder(encoding,
                           mark ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
    const QByteArray bytes = encoder(text);
    return bytes.toStdString();
}

struct BadInput {
    const char* name;
    std::function<std::string()> body; // served at /page.html; nullptr: the start URL is `start`
    const char* start;                 // with %s for the server's address
    QStringList links;                 // paths on the server, or whole addresses
};

const QString kLinkPage = QStringLiteral("<a href=\"caf\u00e9.html\"> <img src='pic.png'>");

const BadInput kBadInputs[] = {
    {"Empty", [] { return std::string(); }, nullptr, {}},
    {"Binary",
     [] {
         std::string bytes(300000, '\0');
         uint32_t x = 2463534242u;
         for (char& b : bytes) {
             x ^= x << 13, x ^= x >> 17, x ^= x << 5;
             b = char(x);
         }
         return bytes + " href=\"tail.html\"";
     },
     nullptr,
     {"/tail.html"}},
    {"Utf16LE",
     [] { return Encoded(kLinkPage, QStringConverter::Utf16LE, true); },
     nullptr,
     {"/caf\u00e9.html", "/pic.png"}},
    {"Utf16BE",
     [] { return Encoded(kLinkPage, QStringConverter::Utf16BE, true); },
     nullptr,
     {"/caf\u00e9.html", "/pic.png"}},
    {"SingleByteCodePage",
     [] { return std::string("<a href=\"caf\xE9.html\"> <img src='pic.png'>"); },
     nullptr,
     {"/caf\u00e9.html", "/pic.png"}},
    // Each marker without its end hands on an empty value, which resolves to the page's folder.
    {"UnterminatedMarkers",
     [] { return "<a href=\"" + std::string(100000, 'x') + "<loc>" + std::string(100000, 'y') + " src='"; },
     nullptr,
     {"/", "/", "/", "/"}},
    {"Huge50MB",
     [] {
         std::string s = "<a href=\"first.html\">";
         s.resize(50'000'000, 'x');
         return s + "<a href=\"last.html\">";
     },
     nullptr,
     {"/first.html", "/last.html"}},
    {"Unresolvable", nullptr, "http://a..invalid/", {}},
    {"Refused", nullptr, "http://127.0.0.1:1/", {}},
    {"OtherScheme", nullptr, "ftp://127.0.0.1/", {}},
    {"RedirectLoop", nullptr, "%s/loop", {}},
    {"Stall", nullptr, "%s/stall", {}},
};

class CrawlBadInput : public Crawl, public ::testing::WithParamInterface<BadInput> {};

TEST_P(CrawlBadInput, EndsWithWhatCouldBeFound) {
    const BadInput& input = GetParam();
    server.route("/loop", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /loop"});
    });
    server.route("/stall", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
        c.sleepMs(6000);
    });
    QString start = qs(server.url("/page.html"));
    if (input.body)
        page("/page.html", input.body());
    else
        start = QString::fromUtf8(input.start).replace(QStringLiteral("%s"), qs(server.url("")));
    const auto host = crawl(start);
    QStringList expected;
    for (const QString& link : input.links)
        expected.append(link.startsWith(u'/') ? qs(server.url(link.toStdString())) : link);
    EXPECT_EQ(host->links, expected);
    EXPECT_EQ(host->finishedCalls, 1);
    EXPECT_FALSE(host->outcome.stopped || host->outcome.pageCut);
}

INSTANTIATE_TEST_SUITE_P(Pages, CrawlBadInput, ::testing::ValuesIn(kBadInputs),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
