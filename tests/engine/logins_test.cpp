#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "engine/sitelogins.h"
#include "enginefixture.h"

#include <QFile>
#include <mutex>

using namespace ornivex;
using namespace ornivex::test;

namespace {

constexpr qint64 kNow = 1'800'000'000;

// ---- The cookies file as browsers export it ----

struct CookieLines {
    const char* name;
    const char* text;
    std::vector<QByteArray> lines; // the cookies kept, as handed to the HTTP library
    int skipped;
};

const CookieLines kCookieLines[] = {
    {"Plain", "example.com\tFALSE\t/\tFALSE\t0\tid\t42\n", {"example.com\tFALSE\t/\tFALSE\t0\tid\t42"}, 0},
    {"CommentsBlankLinesAndCrLf",
     "# Netscape HTTP Cookie File\r\n\r\n  \n.example.com\tTRUE\t/a\tTRUE\t0\tid\tx\r\n",
     {".example.com\tTRUE\t/a\tTRUE\t0\tid\tx"},
     0},
    {"HttpOnlyPrefixIsACookie",
     "#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\ts\tv",
     {"#HttpOnly_example.com\tFALSE\t/\tFALSE\t0\ts\tv"},
     0},
    {"ExpiredDroppedFutureKept",
     "a.com\tFALSE\t/\tFALSE\t1700000000\told\t1\na.com\tFALSE\t/\tFALSE\t1900000000\tnew\t2\n",
     {"a.com\tFALSE\t/\tFALSE\t1900000000\tnew\t2"},
     0},
    {"EmptyValue", "a.com\tFALSE\t/\tFALSE\t0\tflag\t\n", {"a.com\tFALSE\t/\tFALSE\t0\tflag\t"}, 0},
    {"MalformedSkipped",
     "a.com FALSE / FALSE 0 n v\n"             // spaces, not tabs
     "a.com\tMAYBE\t/\tFALSE\t0\tn\tv\n"       // not a flag
     "a.com\tFALSE\tnoslash\tFALSE\t0\tn\tv\n" // a path begins with "/"
     "a.com\tFALSE\t/\tFALSE\tsoon\tn\tv\n"    // not a time
     "a.com\tFALSE\t/\tFALSE\t0\t\tv\n"        // no name
     "a.com\tFALSE\t/\tFALSE\t0\tn\tv\textra\n",
     {},
     6},
};

class CookieFileParse : public ::testing::TestWithParam<CookieLines> {};

TEST_P(CookieFileParse, KeepsWellFormedCurrentCookies) {
    const CookieLines& c = GetParam();
    const engine::CookieFile file = engine::CookieFile::Parse(c.text, kNow);
    EXPECT_EQ(file.lines, c.lines);
    EXPECT_EQ(file.skipped, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(Lines, CookieFileParse, ::testing::ValuesIn(kCookieLines),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Header rules as entered ----

struct RuleText {
    const char* text;
    bool withPattern;
    bool accepted;
};

const RuleText kRuleTexts[] = {
    {"example.com Referer: https://example.com/list", true, true},
    {"*.Example.com Authorization: Bearer abc", true, true},
    {"* X-Api-Key: k", true, true},
    {"[::1] X-A: b", true, true},
    {"X-Token: t", false, true},
    {"X-Token: t", true, false},                   // no host
    {"exa_mple.com X-A: b", true, false},          // not a host name
    {"example.com:8080 X-A: b", true, false},      // ports are not part of a pattern
    {"ex*.com X-A: b", true, false},               // "*" only as a whole label in front
    {"Bad Name: v", false, false},                 // a space in the name
    {"X-A\x01: v", false, false},                  // a control character in the name
    {"X-A: one\r\nX-Injected: two", false, false}, // a line break in the value
    {"X-A: v\n", false, false},                    // even at its end
    {"X-A: a\x7f", false, false},                  // DEL
    {"X-A:   ", false, false},                     // no value
    {"NoColon", false, false},
    {"Host: other.example", false, false}, // the engine's own headers
    {"user-agent: x", false, false},
    {"Range: bytes=0-", false, false},
    {"If-None-Match: \"x\"", false, false},
    {"Cookie: a=b", false, false}, // cookies come from the cookies file
    {"Transfer-Encoding: chunked", false, false},
    {"Connection: close", false, false},
};

class HeaderRuleText : public ::testing::TestWithParam<RuleText> {};

TEST_P(HeaderRuleText, IsAcceptedOrRefusedWithAReason) {
    const RuleText& r = GetParam();
    QString error;
    const std::optional<engine::HeaderRule> rule =
        engine::HeaderRules::ParseRule(QString::fromUtf8(r.text), r.withPattern, error);
    EXPECT_EQ(rule.has_value(), r.accepted) << error.toStdString();
    EXPECT_EQ(error.isEmpty(), r.accepted);
    if (rule) { // written back, it reads as the same rule
        EXPECT_EQ(
            engine::HeaderRules::ParseRule(engine::HeaderRules::FormatRule(*rule), r.withPattern, error),
            rule);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, HeaderRuleText, ::testing::ValuesIn(kRuleTexts));

TEST(HeaderRules, PatternsMatchTheirHostsOnly) {
    struct Case {
        const char* pattern;
        const char* host;
        bool matches;
    };
    const Case cases[] = {
        {"example.com", "example.com", true},
        {"example.com", "www.example.com", false},
        {"example.com", "badexample.com", false},
        {"*.example.com", "example.com", true},
        {"*.example.com", "a.b.example.com", true},
        {"*.example.com", "badexample.com", false},
        {"*.example.com", "example.com.evil", false},
        {"*", "anything.org", true},
        {"", "origin.org", true},
        {"", "other.org", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::HeaderRules::Matches(c.pattern, c.host, "origin.org"), c.matches)
            << c.pattern << " / " << c.host;
}

TEST(HeaderRules, SecretsAreTheCredentialsTokensKeysAndPasswords) {
    for (const char* secret : {"Authorization", "proxy-authorization", "Cookie", "X-Auth-Token", "X-API-KEY",
                               "Client-Secret", "X-Password", "Session-Id"})
        EXPECT_TRUE(engine::HeaderRules::IsSecret(secret)) << secret;
    for (const char* open : {"Referer", "Accept-Language", "X-Requested-With", "Origin"})
        EXPECT_FALSE(engine::HeaderRules::IsSecret(open)) << open;
}

TEST(HeaderRules, FileKeepsGoodRulesAndNamesRefusedLines) {
    QStringList refused;
    const engine::HeaderRules rules = engine::HeaderRules::ParseFile(
        "# extra headers\r\nexample.com Referer: https://example.com/\r\n\nHost: x\n* X-A: b\n", &refused);
    ASSERT_EQ(rules.rules().size(), 2u);
    EXPECT_EQ(rules.rules()[0], (engine::HeaderRule{"example.com", "Referer", "https://example.com/"}));
    EXPECT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.value(0).startsWith("line 4: ")) << refused.value(0).toStdString();
    EXPECT_EQ(engine::HeaderRules::ParseFile(rules.toFile()).rules(), rules.rules());
}

// ---- Against local servers: two host names that the tests' lookup maps to 127.0.0.1 ----

class Logins : public EngineFixture {
protected:
    Logins() {
        route("/", [this](const Request& r, Connection& c) {
            {
                std::lock_guard lock(m_mutex);
                m_seen.push_back({r.target, r.header("Host"), r.header("Cookie"), r.header("X-Token")});
            }
            if (r.target.rfind("/to-other/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: " + at("b", r.target.substr(9))});
            else if (r.target.rfind("/to-same/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: " + r.target.substr(8)});
            else if (r.target.rfind("/set-cookie/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Set-Cookie: line=1; Path=/", "Location: /landing"});
            else if (r.target.rfind("/to-plain/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: " + http.url(r.target.substr(9))});
            else if (r.target.rfind("/to-file/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: file:///etc/passwd"});
            else if (r.target.rfind("/loop/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: /loop/x"});
            else
                c.respond("HTTP/1.1 200 OK", "body");
        });
    }

    struct Seen {
        std::string target, host, cookie, token;
    };

    // An address on the plain server under the name NAME.loopback.test.
    std::string at(const std::string& name, const std::string& path) const {
        return "http://" + name + ".loopback.test:" + std::to_string(http.port()) + path;
    }

    void useLogins(const QByteArray& cookies, const std::vector<engine::HeaderRule>& headers) {
        engine::DownloadOptions o = options.snapshot();
        if (!cookies.isNull()) {
            QFile file(dir.file("cookies.txt"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(cookies);
            o.cookiesFile = file.fileName();
        }
        o.headers = std::make_shared<engine::HeaderRules>(headers);
        QString error;
        state.logins = engine::LoadSiteLogins(o, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        o.saveFolder = dir.path() + "/out";
        QDir().mkpath(o.saveFolder);
        options.set(o);
    }

    std::vector<Seen> seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    const Seen* seenAt(const std::string& target) {
        std::lock_guard lock(m_mutex);
        for (const Seen& s : m_seen)
            if (s.target == target)
                return &s;
        return nullptr;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

struct CookieCase {
    const char* name;
    const char* cookie; // one line of the file
    const char* url;    // "a:/path", "b:/path" (plain, by name) or "tls:/path" (https://127.0.0.1)
    bool sent;
};

const CookieCase kCookieCases[] = {
    {"HostOnlyToItsHost", "a.loopback.test\tFALSE\t/\tFALSE\t0\tid\tv", "a:/f", true},
    {"HostOnlyNotToAnother", "a.loopback.test\tFALSE\t/\tFALSE\t0\tid\tv", "b:/f", false},
    {"DomainToItsSubdomains", ".loopback.test\tTRUE\t/\tFALSE\t0\tid\tv", "b:/f", true},
    {"SecureNotOverHttp", "a.loopback.test\tFALSE\t/\tTRUE\t0\tid\tv", "a:/f", false},
    {"SecureOverHttps", "127.0.0.1\tFALSE\t/\tTRUE\t0\tid\tv", "tls:/f", true},
    {"ExpiredDropped", "a.loopback.test\tFALSE\t/\tFALSE\t1000000000\tid\tv", "a:/f", false},
    {"FutureExpiryKept", "a.loopback.test\tFALSE\t/\tFALSE\t4000000000\tid\tv", "a:/f", true},
    {"PathInside", "a.loopback.test\tFALSE\t/private\tFALSE\t0\tid\tv", "a:/private/f", true},
    {"PathOutside", "a.loopback.test\tFALSE\t/private\tFALSE\t0\tid\tv", "a:/public/f", false},
    {"PathPrefixIsNotAFolder", "a.loopback.test\tFALSE\t/private\tFALSE\t0\tid\tv", "a:/privateer", false},
    {"HttpOnlyIsSent", "#HttpOnly_a.loopback.test\tFALSE\t/\tFALSE\t0\tid\tv", "a:/f", true},
};

class CookieReach : public Logins, public ::testing::WithParamInterface<CookieCase> {};

TEST_P(CookieReach, OnlyWhereItsRulesAllow) {
    const CookieCase& c = GetParam();
    useLogins(QByteArray(c.cookie) + "\n", {});
    const std::string spec = c.url;
    const std::string path = spec.substr(spec.find(':') + 1);
    const std::string url = spec.rfind("tls:", 0) == 0 ? https.url(path) : at(spec.substr(0, 1), path);

    engine::DownloadUrl(run, qs(url), false);

    EXPECT_EQ(state.counters.Downloaded.load(), 1) << host.errorLog().join("\n").toStdString();
    const Seen* s = seenAt(path);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cookie, c.sent ? "id=v" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieReach, ::testing::ValuesIn(kCookieCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Logins, CookiesTheServerSetsStayWithinTheLine) {
    useLogins("a.loopback.test\tFALSE\t/\tFALSE\t0\tid\tv\n", {});
    engine::DownloadUrl(run, qs(at("a", "/set-cookie/x")), false);
    engine::DownloadUrl(run, qs(at("a", "/next")), false);
    ASSERT_NE(seenAt("/landing"), nullptr);
    const std::string landing = seenAt("/landing")->cookie; // in the cookie engine's order
    EXPECT_TRUE(landing == "id=v; line=1" || landing == "line=1; id=v") << landing;
    ASSERT_NE(seenAt("/next"), nullptr);
    EXPECT_EQ(seenAt("/next")->cookie, "id=v"); // the file's cookie again, not the last line's
}

TEST_F(Logins, AMissingCookiesFileIsSaidOnceAndTheRunGoesOnWithout) {
    engine::DownloadOptions o = options.snapshot();
    o.cookiesFile = dir.file("missing.txt");
    options.set(o);
    list.setLines({qs(at("a", "/one")), qs(at("a", "/two"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Downloaded.load(), 2);
    ASSERT_EQ(host.errorLog().size(), 1);
    EXPECT_TRUE(host.errorLog().first().startsWith("Cookies Error: "))
        << host.errorLog().first().toStdString();
    EXPECT_TRUE(host.errorLog().first().endsWith(" File: " + dir.file("missing.txt")));
}

TEST_F(Logins, ARunReadsTheCookiesFileAtItsStart) {
    engine::DownloadOptions o = options.snapshot();
    o.cookiesFile = dir.file("cookies.txt");
    options.set(o);
    QFile file(o.cookiesFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a.loopback.test\tFALSE\t/\tFALSE\t0\tid\tv\n");
    file.close();
    list.setLines({qs(at("a", "/one"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    ASSERT_NE(seenAt("/one"), nullptr);
    EXPECT_EQ(seenAt("/one")->cookie, "id=v");
    EXPECT_EQ(state.logins, nullptr); // dropped at the run's end
}

// Each fetch mode: a connection of its own, and the run's kept connections with their driver.
class HeaderReach : public Logins, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        if (GetParam()) {
            state.connections = std::make_shared<engine::ConnectionPool>();
            state.drivers = std::make_shared<engine::TransferDrivers>(2);
        }
    }
};

TEST_P(HeaderReach, ReachesItsHostAndNeverFollowsARedirectToAnother) {
    useLogins({}, {{"a.loopback.test", "X-Token", "secret-a"}});
    engine::DownloadUrl(run, qs(at("a", "/to-other/f1")), false);
    engine::DownloadUrl(run, qs(at("a", "/to-same/f2")), false);
    engine::DownloadUrl(run, qs(at("b", "/f3")), false);

    EXPECT_EQ(state.counters.Downloaded.load(), 3) << host.errorLog().join("\n").toStdString();
    const std::vector<std::pair<std::string, std::string>> expected = {{"/to-other/f1", "secret-a"},
                                                                       {"/f1", ""},
                                                                       {"/to-same/f2", "secret-a"},
                                                                       {"/f2", "secret-a"},
                                                                       {"/f3", ""}};
    std::vector<std::pair<std::string, std::string>> got;
    for (const Seen& s : seen())
        got.push_back({s.target, s.token});
    EXPECT_EQ(got, expected);
    EXPECT_EQ(seenAt("/f1")->host, "b.loopback.test:" + std::to_string(http.port()));
    QDir out(dir.path() + "/out");
    EXPECT_EQ(out.entryList(QDir::Files), (QStringList{"f1", "f2", "f3"}));
    QFile f1(out.filePath("f1"));
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), "body"); // the final reply's body, not the redirect's
    EXPECT_EQ(host.redirects(), (QStringList{qs(at("b", "/f1")), qs(at("a", "/f2"))}));
}

TEST_P(HeaderReach, OriginRulesGoToTheLinesOwnHostAndStarRulesEverywhere) {
    useLogins({}, {{"", "X-Token", "line-host"}});
    engine::DownloadUrl(run, qs(at("b", "/to-other/g1")), false); // b to b: stays
    engine::DownloadUrl(run, qs(at("a", "/to-other/g2")), false); // a to b: dropped
    EXPECT_EQ(seenAt("/g1")->token, "line-host");
    EXPECT_EQ(seenAt("/to-other/g2")->token, "line-host");
    EXPECT_EQ(seenAt("/g2")->token, "");

    useLogins({}, {{"*", "X-Token", "all"}});
    engine::DownloadUrl(run, qs(at("a", "/to-other/g3")), false);
    EXPECT_EQ(seenAt("/g3")->token, "all");
}

TEST_P(HeaderReach, FollowingItselfKeepsTheRedirectRules) {
    useLogins({}, {{"a.loopback.test", "X-Token", "t"}});
    engine::DownloadUrl(run, qs(at("a", "/loop/x")), false);
    engine::DownloadUrl(run, qs(at("a", "/to-file/x")), false);
    EXPECT_EQ(state.counters.Downloaded.load(), 0);
    EXPECT_EQ(state.counters.Errors.load(), 2);
    EXPECT_EQ(host.redirects().size(), 9 + 1); // eight followed, the ninth reported and refused
    const QStringList log = host.errorLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[0], "Download Error: Maximum (8) redirects followed URL: " + qs(at("a", "/loop/x")));
    EXPECT_TRUE(log[1].startsWith("Download Error: A redirect to an address that is not http or https"));
    EXPECT_TRUE(QDir(dir.path() + "/out").isEmpty());
}

TEST_P(HeaderReach, StaysBehindWhenARedirectLeadsFromHttpsToPlainHttp) {
    useLogins({}, {{"127.0.0.1", "X-Token", "t"}});
    engine::DownloadUrl(run, qs(https.url("/to-plain/p1")), false);
    EXPECT_EQ(state.counters.Downloaded.load(), 1) << host.errorLog().join("\n").toStdString();
    EXPECT_EQ(seenAt("/to-plain/p1")->token, "t");
    EXPECT_EQ(seenAt("/p1")->token, "");
}

INSTANTIATE_TEST_SUITE_P(Modes, HeaderReach, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KeptConnections" : "OwnConnection"; });

} // namespace
