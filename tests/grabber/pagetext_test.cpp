// The page fetch of the grabber and the decoding of the page's bytes.
#include "grabber/pagetext.h"
#include "qtprinters.h"
#include "testproxy.h"
#include "testserver.h"

#include <QThread>
#include <gtest/gtest.h>
#include <thread>

using namespace ornivex;
using namespace ornivex::grabber;
using namespace ornivex::test;

namespace {

// One row of the decoding table: the bytes as a server would send them, and the text DecodePage
// must make of them when told that the system's own encoding is `ansi`. That encoding changes the
// result only for bytes that carry no mark and are not valid UTF-8.
struct Decoding {
    const char* name;
    // A plain literal converts up to its first NUL, so rows with NUL bytes pass their length. The
    // little-endian row has 8: two for the mark and two for each of the three characters.
    QByteArray bytes;
    QStringConverter::Encoding ansi;
    QString text;
};

// Every text that is not empty ends in CR LF, added when the input lacks a final break. A lone CR
// or LF counts as a break too: "a\nb\r\nc\rd" becomes four lines, whereas "a\n" stays one.
const Decoding kDecodings[] = {
    {"Empty", "", QStringConverter::Utf8, ""},
    {"LinesGetCrLf", "a\nb\r\nc\rd", QStringConverter::Utf8, "a\r\nb\r\nc\r\nd\r\n"},
    {"FinalBreakAddsNoLine", "a\n", QStringConverter::Utf8, "a\r\n"},
    {"OnlyABreak", "\n", QStringConverter::Utf8, "\r\n"},
    {"Utf8", "caf\xC3\xA9", QStringConverter::Utf8, QStringLiteral("caf\u00e9\r\n")},
    {"Utf8MarkSkipped", "\xEF\xBB\xBF<a href=\"x\">", QStringConverter::Utf8, "<a href=\"x\">\r\n"},
    {"Utf16LEMark", QByteArray("\xFF\xFE<\0a\0\n\0", 8), QStringConverter::Utf8, "<a\r\n"},
    {"Utf16BEMark", QByteArray("\xFE\xFF\0<\0a", 6), QStringConverter::Utf8, "<a\r\n"},
    // Not UTF-8 and no mark: Windows-1252 on a UTF-8 system, the locale's encoding elsewhere.
    {"SingleByteOnUtf8System", "caf\xE9 \x80", QStringConverter::Utf8,
     QStringLiteral("caf\u00e9 \u20ac\r\n")},
    {"SingleByteOnLatin1System", "caf\xE9 \x80", QStringConverter::Latin1,
     QStringLiteral("caf\u00e9 \u0080\r\n")},
    {"Utf8MarkBeforeBadBytes",
     "\xEF\xBB\xBF"
     "a\xFF",
     QStringConverter::Utf8, QStringLiteral("a\ufffd\r\n")},
    {"NulBytesStay", QByteArray("a\0b", 3), QStringConverter::Utf8, QString::fromUtf16(u"a\0b\r\n", 5)},
};

class Decode : public ::testing::TestWithParam<Decoding> {};

TEST_P(Decode, GivesTheText) {
    EXPECT_EQ(DecodePage(GetParam().bytes, GetParam().ansi), GetParam().text);
}

// The row's name becomes part of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Bytes, Decode, ::testing::ValuesIn(kDecodings),
                         [](const auto& info) { return std::string(info.param.name); });

// Each test gets a fresh fixture, so its server starts without routes, the stop flag is down and
// no redirects are recorded.
class PageFetch : public ::testing::Test {
protected:
    // Blocks the test thread until the fetch ends. Redirects are appended to the list, which is
    // not cleared between two calls in the same test.
    PageText fetch(const QString& url, const QString& userAgent = {}, qint64 limit = kPageLimit) {
        PageRequest request;
        request.url = url;
        request.userAgent = userAgent;
        request.network.connectTimeoutSec = 5;
        request.network.stallTimeoutSec = stallTimeoutSec;
        request.limit = limit;
        return FetchPageText(request, stop, [this](const QString& to) { redirects.append(to); });
    }

    TestServer server;
    std::atomic<bool> stop{false};
    // Kept short so that a server gone quiet fails the fetch soon; a test that needs a longer wait
    // raises it before calling fetch().
    int stallTimeoutSec = 2;
    QStringList redirects;
};

// The start address lies outside the cookie's path, so the cookie has to be chosen for the
// redirect's target. The handler joins what it got with bars: "sid=9|t|" ends in an empty part
// because the X-Other rule belongs to another host.
TEST_F(PageFetch, SendsTheCookiesAndHeadersOfItsHost) {
    std::string seen;
    server.route("/start", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /members/"});
    });
    server.route("/members/", [&](const Request& r, Connection& c) {
        seen = r.header("Cookie") + "|" + r.header("X-Token") + "|" + r.header("X-Other");
        c.respond("HTTP/1.1 200 OK", "inside");
    });
    auto logins = std::make_shared<engine::SiteLogins>();
    // Tab-separated fields of a cookies.txt line: host, whether subdomains match, path, whether
    // HTTPS is required, expiry (0 for a session cookie), name and value.
    logins->cookies = engine::CookieFile::Parse("127.0.0.1\tFALSE\t/members\tFALSE\t0\tsid\t9\n", 0);
    logins->headers =
        engine::HeaderRules({{"127.0.0.1", "X-Token", "t"}, {"other.example", "X-Other", "never here"}});
    PageRequest request;
    request.url = qs(server.url("/start"));
    request.network.connectTimeoutSec = 5;
    request.logins = logins;
    EXPECT_EQ(FetchPageText(request, stop).text, "inside\r\n");
    EXPECT_EQ(seen, "sid=9|t|");
}

TEST_F(PageFetch, FollowsRedirectsReportingEachNewAddress) {
    server.route("/start", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "moved", {"Location: /docs/"});
    });
    server.route("/docs/", [](const Request&, Connection& c) {
        // A relative target resolves against the address that sent it, here /docs/, and is
        // reported as a whole URL.
        c.respond("HTTP/1.1 301 Moved Permanently", "", {"Location: index.html"});
    });
    server.route("/docs/index.html",
                 [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "<a href=\"a.html\">"); });
    const PageText page = fetch(qs(server.url("/start")));
    EXPECT_EQ(page.text, "<a href=\"a.html\">\r\n");
    EXPECT_EQ(redirects, (QStringList{qs(server.url("/docs/")), qs(server.url("/docs/index.html"))}));
    EXPECT_FALSE(page.cut);
    EXPECT_FALSE(page.stopped);
}

TEST_F(PageFetch, FollowsFourteenRedirectsAndNoMore) {
    // /chain/N redirects to /chain/N-1; /chain/0 is the page.
    server.route("/chain/", [](const Request& r, Connection& c) {
        // Skips the seven characters of "/chain/" to read the number of redirects still to come.
        const int n = std::stoi(r.target.substr(7));
        if (n == 0)
            c.respond("HTTP/1.1 200 OK", "end");
        else
            c.respond("HTTP/1.1 302 Found", "", {"Location: /chain/" + std::to_string(n - 1)});
    });
    EXPECT_EQ(fetch(qs(server.url("/chain/14"))).text, "end\r\n");
    // Checked before the next fetch, which would append its own redirects to the same list.
    EXPECT_EQ(redirects.size(), 14);
    // The page would need a fifteenth redirect, so the fetch ends without text.
    EXPECT_EQ(fetch(qs(server.url("/chain/15"))).text, "");
}

TEST_F(PageFetch, SendsTheUserAgentOnlyWhenGivenAndAsksForNoCompression) {
    server.route("/gz", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", gzipBytes("<a href=\"x\">"), {"Content-Encoding: gzip"});
    });
    const PageText withAgent = fetch(qs(server.url("/gz")), QStringLiteral("Grabber Agent/1.0"));
    fetch(qs(server.url("/gz")));
    const std::vector<Request> requests = server.requests();
    // Must be an ASSERT: the lines below index both requests.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("User-Agent"), "Grabber Agent/1.0");
    EXPECT_FALSE(requests[1].hasHeader("User-Agent"));
    for (const Request& r : requests)
        EXPECT_FALSE(r.hasHeader("Accept-Encoding"));
    // The body is taken as sent: nothing to find in compressed bytes.
    EXPECT_FALSE(withAgent.text.contains(QStringLiteral("href")));
}

TEST_F(PageFetch, ErrorStatusGivesNoText) {
    server.route("/missing", [](const Request&, Connection& c) {
        // The error page has a link of its own, which must not reach the text.
        c.respond("HTTP/1.1 404 Not Found", "<a href=\"error-page-link.html\">");
    });
    EXPECT_EQ(fetch(qs(server.url("/missing"))).text, "");
}

TEST_F(PageFetch, KeepsWhatArrivedBeforeACut) {
    server.route("/cut", [](const Request&, Connection& c) {
        // Promises 1000 bytes but sends only the link, so the transfer ends early; what came is
        // kept and still gets its line break.
        c.write(
            "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n<a href=\"first.html\">");
    });
    EXPECT_EQ(fetch(qs(server.url("/cut"))).text, "<a href=\"first.html\">\r\n");
}

TEST_F(PageFetch, StopsAtTheLimitAndSaysSo) {
    server.route("/long", [](const Request&, Connection& c) {
        // The letter changes exactly at the limit, so one byte too many would show up as a "b".
        // The line break added by the decoding does not count towards the 300.
        c.respond("HTTP/1.1 200 OK", std::string(300, 'a') + std::string(100000, 'b'));
    });
    const PageText page = fetch(qs(server.url("/long")), {}, 300);
    EXPECT_TRUE(page.cut);
    EXPECT_EQ(page.text, QString(300, u'a') + QStringLiteral("\r\n"));
}

TEST_F(PageFetch, StopEndsAStalledFetch) {
    std::atomic<bool> sent{false};
    server.route("/slow", [&](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n<a href=\"x\">");
        sent = true;
        // Keeps the connection open without sending more, until the client leaves or about a
        // minute has passed.
        for (int i = 0; i < 6000 && !c.peerClosed(); ++i)
            c.sleepMs(10);
    });
    stallTimeoutSec = 60; // only the stop ends this fetch, however late it comes
    // The stop comes once the fetch is under way.
    std::thread stopper([&] {
        // Waits for the first bytes, but at most about 30 seconds; the stop is then set anyway, so
        // the test cannot hang here.
        for (int i = 0; i < 6000 && !sent; ++i)
            QThread::msleep(5);
        stop = true;
    });
    const PageText page = fetch(qs(server.url("/slow")));
    // Joined before the checks, since destroying a thread that is still joinable terminates the
    // program.
    stopper.join();
    EXPECT_TRUE(page.stopped);
    // Unlike a transfer cut short by the server, a stopped one gives no text, although a link had
    // already been sent.
    EXPECT_EQ(page.text, "");
}

TEST_F(PageFetch, UnreachableStartsGiveNoText) {
    server.route("/loop", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /loop"});
    });
    server.route("/stall", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n");
        // Silent for longer than the fixture's two-second stall limit, so the fetch gives up
        // first.
        c.sleepMs(6000);
    });
    for (const QString& url : {QStringLiteral("http://a..invalid/page.html"), // fails without a name server
                               QStringLiteral("http://127.0.0.1:1/refused.html"), qs(server.url("/loop")),
                               qs(server.url("/stall")), QStringLiteral("file:///etc/passwd"),
                               QStringLiteral("ftp://127.0.0.1/pub/")}) {
        const PageText page = fetch(url);
        EXPECT_EQ(page.text, "") << url.toStdString();
        // A failure is reported as neither a cut nor a stop; the empty text is the only sign.
        EXPECT_FALSE(page.cut || page.stopped) << url.toStdString();
    }
}

TEST_F(PageFetch, HttpsChecksTheCertificate) {
    const TestCa& ca = TestCa::instance();
    TestServer trusted(ca.serverCert, ca.serverKey);
    TestServer untrusted(ca.selfSignedCert, ca.selfSignedKey);
    // Both servers answer alike, so only the certificate can make the results differ.
    for (TestServer* s : {&trusted, &untrusted})
        s->route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "secure"); });
    PageRequest request;
    // Names the test CA as the one to check against; the self-signed certificate does not chain to
    // it.
    request.network.caFile = qs(ca.caFile);
    request.url = qs(trusted.url("/"));
    EXPECT_EQ(FetchPageText(request, stop).text, "secure\r\n");
    request.url = qs(untrusted.url("/"));
    EXPECT_EQ(FetchPageText(request, stop).text, "");
}

// The grabber's page goes through the proxy that every fetch uses, redirects included.
TEST_F(PageFetch, GoesThroughTheProxy) {
    server.route("/start", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 302 Found", "", {"Location: /page"});
    });
    server.route("/page", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "<a href=x>"); });
    TestProxy proxy(TestProxy::Kind::Socks5, "ann", "pw");
    PageRequest request;
    request.url = qs(server.url("/start"));
    request.network.proxy.mode = engine::ProxySettings::Mode::Manual;
    request.network.proxy.kind = engine::ProxySettings::Kind::Socks5;
    request.network.proxy.host = "127.0.0.1";
    request.network.proxy.port = proxy.port();
    request.network.proxy.user = "ann";
    request.network.proxy.password = "pw";
    EXPECT_EQ(FetchPageText(request, stop).text, "<a href=x>\r\n");
    // One for the redirect and one for the page. The server saw two requests as well, so neither
    // went around the proxy.
    EXPECT_EQ(proxy.passedOn(), 2);
    EXPECT_EQ(server.requestCount(), 2);
}

} // namespace
