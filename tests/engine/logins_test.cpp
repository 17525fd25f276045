/*
 * Tests the cookies and extra headers sent along with downloads, first as text and then on the
 * wire. The first half parses cookie files and header rules and asks which hosts they match, with
 * no server involved. The second half fetches from local servers whose shared handler records each
 * request before it answers, often with a redirect, so a test can compare what every hop carried.
 * There useLogins() has to run before DownloadUrl(), which is called directly, while a run begun
 * with Start() loads the cookies file by itself.
 */
#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "engine/sitelogins.h"
#include "enginefixture.h"

#include <QFile>
#include <algorithm>
#include <mutex>

using namespace ornivex;
using namespace ornivex::test;

namespace {

// A fixed clock for the parser, so the results don't depend on the day the tests run: an expiry of
// 1700000000 is past and one of 1900000000 is still to come.
constexpr qint64 kNow = 1'800'000'000;

// ---- The cookies file as browsers export it ----

struct CookieLines {
    // One cookies file and what must be left of it. Lines that are malformed count as skipped;
    // comments, blank lines and expired cookies are dropped without being counted.
    const char* name;
    const char* text;
    std::vector<QByteArray> lines; // the cookies kept, as handed to the HTTP library
    int skipped;
};

// A line has seven fields parted by tabs: domain, whether subdomains are included, path, secure,
// expiry, name and value. An expiry of 0 marks a session cookie, which is kept whatever the clock
// says. The value may be empty, the name may not.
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
    // Kept lines are compared byte for byte, without their line ends, and in the order of the
    // file. The #HttpOnly_ prefix has to stay, since it is part of the line as kept.
    EXPECT_EQ(file.lines, c.lines);
    EXPECT_EQ(file.skipped, c.skipped);
}

INSTANTIATE_TEST_SUITE_P(Lines, CookieFileParse, ::testing::ValuesIn(kCookieLines),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CookieFile, AHostIsHandedOnlyTheCookiesItsDomainsMayReceive) {
    // Each cookie's name tells which line it came from. A domain covers its subdomains when the
    // second field is TRUE, with or without a leading dot: "com" reaches every .com host here,
    // while ".Example.COM" with FALSE reaches example.com alone.
    const engine::CookieFile file =
        engine::CookieFile::Parse("www.example.com\tFALSE\t/\tFALSE\t0\twww\t1\n"
                                  ".example.com\tTRUE\t/\tFALSE\t0\tsub\t1\n"
                                  "example.com\tFALSE\t/\tFALSE\t0\tbare\t1\n"
                                  ".Example.COM\tFALSE\t/\tFALSE\t0\tdotted\t1\n"
                                  "#HttpOnly_.a.example.com\tTRUE\t/\tFALSE\t0\ta\t1\n"
                                  "badexample.com\tTRUE\t/\tFALSE\t0\tbad\t1\n"
                                  "com\tTRUE\t/\tFALSE\t0\ttld\t1\n"
                                  "127.0.0.1\tFALSE\t/\tFALSE\t0\tip\t1\n"
                                  "other.org\tTRUE\t/\tFALSE\t0\tother\t1\n",
                                  kNow);
    struct Case {
        const char* host;
        std::vector<QByteArray> names; // in the file's order
    };
    // Domains match at a dot, so example.com's cookies don't go to badexample.com, nor to
    // example.com.evil, where the name stands in front. Case and a trailing dot in the host make
    // no difference, and an empty host gets nothing.
    const Case cases[] = {
        {"example.com", {"sub", "bare", "dotted", "tld"}},
        {"www.example.com", {"www", "sub", "tld"}},
        {"WWW.Example.com.", {"www", "sub", "tld"}},
        {"b.a.example.com", {"sub", "a", "tld"}},
        {"a.example.com", {"sub", "a", "tld"}},
        {"badexample.com", {"bad", "tld"}},
        {"example.com.evil", {}},
        {"127.0.0.1", {"ip"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        std::vector<QByteArray> names;
        // candidatesFor() gives indexes into file.lines. Counted from 0, field 5 is the cookie's
        // name, and a #HttpOnly_ prefix doesn't shift it because it belongs to field 0.
        for (const qsizetype line : file.candidatesFor(c.host))
            names.push_back(file.lines[line].split('\t').value(5));
        EXPECT_EQ(names, c.names) << c.host;
    }
}

TEST(CookieFile, AnAddressNamesItsHostAsTheCookieEngineDoes) {
    // The host comes out in the form that cookie domains are compared in: lower case, without the
    // trailing dot, the user and password, the port or the brackets of an IPv6 address, and with
    // international names in their ASCII form. An address with no host gives an empty string.
    const std::pair<const char*, const char*> cases[] = {
        {"http://WWW.Example.com./x?y", "www.example.com"},
        {"https://user:pw@a.example.com:8443/", "a.example.com"},
        {"http://[::1]:8080/", "::1"},
        {"http://bücher.example/", "xn--bcher-kva.example"},
        {"http://", ""},
    };
    for (const auto& [address, host] : cases)
        EXPECT_EQ(engine::CookieHostOfAddress(QString::fromUtf8(address)), host) << address;
}

// ---- Header rules as entered ----

struct RuleText {
    const char* text;
    // Whether the text must begin with a host pattern before the header. "X-Token: t" is accepted
    // without one and refused where one is required.
    bool withPattern;
    bool accepted;
};

// The refused rows guard the request itself: a line break in a value would start a header of its
// own, and Host, Range or Connection would contradict what the engine sends. Names are compared
// without regard to case, as "user-agent" shows.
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
    // The error text and the rule exclude each other: a refusal gives a reason, and an accepted
    // rule leaves the text empty.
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
        const char* address;
        bool matches;
    };
    // Matches() takes the pattern, the origin asked about and the origin the fetch began with; the
    // last one matters for the empty pattern. Unlike the cookie domains above, a plain name here
    // covers that host alone, and "*." in front covers the name itself and everything below it.
    const Case cases[] = {
        {"example.com", "http://example.com/", true},
        {"example.com", "http://www.example.com/", false},
        {"example.com", "http://badexample.com/", false},
        {"example.com", "https://Example.com:8443/", true}, // a named host on any scheme and port
        {"*.example.com", "http://example.com/", true},
        {"*.example.com", "http://a.b.example.com/", true},
        {"*.example.com", "http://badexample.com/", false},
        {"*.example.com", "http://example.com.evil/", false},
        {"*", "http://anything.org/", true},
        // No pattern: the origin the fetch began with, its scheme, host and port.
        {"", "http://origin.org/x", true},
        {"", "http://ORIGIN.org:80/", true},
        {"", "http://other.org/", false},
        {"", "http://origin.org:8080/", false},
        {"", "https://origin.org/", false},
        {"", "https://origin.org:80/", false},
    };
    const engine::Origin origin = engine::OriginOfAddress("http://origin.org/start");
    for (const Case& c : cases)
        EXPECT_EQ(engine::HeaderRules::Matches(c.pattern, engine::OriginOfAddress(c.address), origin),
                  c.matches)
            << c.pattern << " / " << c.address;
}

TEST(HeaderRules, SecretsAreTheCredentialsTokensKeysAndPasswords) {
    // Case doesn't matter, and a telling word inside a longer name is enough, as in X-Auth-Token
    // or Client-Secret.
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
    // What toFile() writes must parse back to the same rules, or saving and loading would change
    // them.
    EXPECT_EQ(engine::HeaderRules::ParseFile(rules.toFile()).rules(), rules.rules());
}

// ---- Against local servers: two host names that the tests' lookup maps to 127.0.0.1, and a second
// plain server on another port ----

class Logins : public EngineFixture {
protected:
    Logins() {
        // One handler answers on all the servers, so m_seen holds the hops in the order they came,
        // whichever server they reached. The first part of the path picks the reply, and the rest
        // becomes the target of the redirect.
        const Handler handler = [this](const Request& r, Connection& c) {
            {
                // Requests come in on the servers' own threads. The record is made before the
                // reply goes out, so a fetch that has ended finds all its hops in m_seen, and the
                // lock is given up before the slower work of answering.
                std::lock_guard lock(m_mutex);
                m_seen.push_back({r.target, r.header("Host"), r.header("Cookie"), r.header("X-Token")});
            }
            // The cut keeps the slash: "/to-other/" has 10 characters, so substr(9) turns
            // /to-other/f1 into /f1. The other branches cut one short of their prefix in the same
            // way.
            if (r.target.rfind("/to-other/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: " + at("b", r.target.substr(9))});
            else if (r.target.rfind("/to-port/", 0) == 0)
                c.respond("HTTP/1.1 302 Found", "", {"Location: " + otherPort.url(r.target.substr(8))});
            else if (r.target.rfind("/change-cookie/", 0) == 0) // for every name under loopback.test
                c.respond("HTTP/1.1 302 Found", "",
                          {"Set-Cookie: all=changed; Domain=loopback.test; Path=/",
                           "Location: " + at("b", r.target.substr(14))});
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
        };
        route("/", handler);
        otherPort.route("/", handler);
    }

    struct Seen {
        std::string target, host, cookie, token;
    };

    // An address on the plain server under the name NAME.loopback.test.
    std::string at(const std::string& name, const std::string& path) const {
        return "http://" + name + ".loopback.test:" + std::to_string(http.port()) + path;
    }

    // Puts the cookies and header rules in place for the DownloadUrl() calls that follow. Null
    // cookies, as {} gives, mean that no cookies file is written or set.
    void useLogins(const QByteArray& cookies, const std::vector<engine::HeaderRule>& headers) {
        engine::DownloadOptions o = options.snapshot();
        if (!cookies.isNull()) {
            // The file's scope ends before LoadSiteLogins() runs, which closes it and brings the
            // buffered bytes to the disk in time to be read.
            QFile file(dir.file("cookies.txt"));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(cookies);
            o.cookiesFile = file.fileName();
        }
        o.headers = std::make_shared<engine::HeaderRules>(headers);
        QString error;
        // DownloadUrl() is called without a run around it, so the logins that Start() would load
        // are put into the state here.
        state.logins = engine::LoadSiteLogins(o, error);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        // A folder of its own for the downloads, so that cookies.txt, which lies in dir itself, is
        // not found among the saved files.
        o.saveFolder = dir.path() + "/out";
        QDir().mkpath(o.saveFolder);
        options.set(o);
    }

    // The cookies of a Cookie header, sorted (the cookie engine orders them by its own rules).
    static std::vector<std::string> cookiesOf(const Seen* s) {
        // A request that was not seen gives an empty list, so the test fails on a comparison and
        // not on a null pointer.
        std::vector<std::string> cookies;
        if (!s)
            return cookies;
        for (const QString& cookie : qs(s->cookie).split(QStringLiteral("; "), Qt::SkipEmptyParts))
            cookies.push_back(cookie.toStdString());
        std::sort(cookies.begin(), cookies.end());
        return cookies;
    }

    // A copy made under the lock, so the caller can walk it while the servers go on recording.
    std::vector<Seen> seen() {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }
    // The first request for that target, or null if there was none. The pointer leads into m_seen
    // and holds until another request is recorded, so it is to be used after a fetch has ended and
    // before the next begins.
    const Seen* seenAt(const std::string& target) {
        std::lock_guard lock(m_mutex);
        for (const Seen& s : m_seen)
            if (s.target == target)
                return &s;
        return nullptr;
    }

    TestServer otherPort; // plain, on 127.0.0.1 like the others

private:
    // Guards m_seen, which the servers' threads fill and the test's thread reads.
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

struct CookieCase {
    const char* name;
    const char* cookie; // one line of the file
    const char* url;    // "a:/path", "b:/path" (plain, by name) or "tls:/path" (https://127.0.0.1)
    bool sent;
};

// Here the cookies go through a whole fetch, so the path and secure rules count as well as the
// host. A path covers whole folders: /private takes in /private/f but not /privateer. The expiries
// lie far from today on both sides, because the real clock is used.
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

// Logins is a test fixture already, so the parameter comes from WithParamInterface; TestWithParam
// would bring in a second ::testing::Test base.
class CookieReach : public Logins, public ::testing::WithParamInterface<CookieCase> {};

TEST_P(CookieReach, OnlyWhereItsRulesAllow) {
    const CookieCase& c = GetParam();
    useLogins(QByteArray(c.cookie) + "\n", {});
    const std::string spec = c.url;
    // "tls:/f" splits at its first colon into the server and the path /f. For the named hosts the
    // letter before the colon becomes the name, so "a:/f" asks a.loopback.test.
    const std::string path = spec.substr(spec.find(':') + 1);
    const std::string url = spec.rfind("tls:", 0) == 0 ? https.url(path) : at(spec.substr(0, 1), path);

    engine::DownloadUrl(run, qs(url), false);

    // The file must arrive whether or not the cookie was sent: a cookie held back is no error.
    EXPECT_EQ(state.counters.Downloaded.load(), 1) << host.errorLog().join("\n").toStdString();
    const Seen* s = seenAt(path);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cookie, c.sent ? "id=v" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, CookieReach, ::testing::ValuesIn(kCookieCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Logins, CookiesTheServerSetsStayWithinTheLine) {
    useLogins("a.loopback.test\tFALSE\t/\tFALSE\t0\tid\tv\n", {});
    // The reply sets line=1 and redirects to /landing. That cookie has to go along with this
    // redirect, and it must be gone when the next line asks the same host.
    engine::DownloadUrl(run, qs(at("a", "/set-cookie/x")), false);
    engine::DownloadUrl(run, qs(at("a", "/next")), false);
    ASSERT_NE(seenAt("/landing"), nullptr);
    const std::string landing = seenAt("/landing")->cookie; // in the cookie engine's order
    EXPECT_TRUE(landing == "id=v; line=1" || landing == "line=1; id=v") << landing;
    ASSERT_NE(seenAt("/next"), nullptr);
    EXPECT_EQ(seenAt("/next")->cookie, "id=v"); // the file's cookie again, not the last line's
}

// A file as large as a browser's export of many sites: every hop carries its own host's cookies and no
// others, and the cost of the sites the line never reaches stays out of its fetch.
TEST_F(Logins, ALargeCookiesFileGivesEachHopItsOwnHostsCookies) {
    // One cookie for each of the two hosts and one for both, so a hop that received the other
    // host's cookie would show it at once.
    QByteArray cookies = "a.loopback.test\tFALSE\t/\tFALSE\t0\ta\t1\n"
                         "b.loopback.test\tFALSE\t/\tFALSE\t0\tb\t1\n"
                         ".loopback.test\tTRUE\t/\tFALSE\t0\tall\t1\n";
    // Fills the file up to 2 MiB with cookies of sites that neither fetch visits.
    for (int site = 0; cookies.size() < 2 * 1024 * 1024; ++site)
        cookies += "site" + QByteArray::number(site) + ".elsewhere.test\tTRUE\t/\tFALSE\t0\tid\t" +
                   QByteArray(64, 'v') + '\n';
    useLogins(cookies, {});
    engine::DownloadUrl(run, qs(at("a", "/to-other/big")), false);
    // A cookie of the file that a server changed is not handed again at the next hop.
    engine::DownloadUrl(run, qs(at("a", "/change-cookie/changed")), false);

    EXPECT_EQ(state.counters.Downloaded.load(), 2) << host.errorLog().join("\n").toStdString();
    using Cookies = std::vector<std::string>;
    EXPECT_EQ(cookiesOf(seenAt("/to-other/big")), (Cookies{"a=1", "all=1"}));
    EXPECT_EQ(cookiesOf(seenAt("/big")), (Cookies{"all=1", "b=1"}));
    EXPECT_EQ(cookiesOf(seenAt("/change-cookie/changed")), (Cookies{"a=1", "all=1"}));
    EXPECT_EQ(cookiesOf(seenAt("/changed")), (Cookies{"all=changed", "b=1"}));
}

TEST_F(Logins, AMissingCookiesFileIsSaidOnceAndTheRunGoesOnWithout) {
    engine::DownloadOptions o = options.snapshot();
    o.cookiesFile = dir.file("missing.txt");
    options.set(o);
    list.setLines({qs(at("a", "/one")), qs(at("a", "/two"))});
    // A whole run this time, as it is the start of the run that reads the file. Two lines are
    // given so that an error said once per line would give two entries in the log.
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
    // Closed before the run starts, so that the run finds the whole line on the disk and not in
    // this object's buffer.
    file.close();
    list.setLines({qs(at("a", "/one"))});
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    ASSERT_NE(seenAt("/one"), nullptr);
    EXPECT_EQ(seenAt("/one")->cookie, "id=v");
    // The logins belong to the run: they were loaded by Start(), and the state must not hold on to
    // the cookies after it.
    EXPECT_EQ(state.logins, nullptr); // dropped at the run's end
}

// Each fetch mode: a connection of its own, and the run's kept connections with their loops.
class HeaderReach : public Logins, public ::testing::WithParamInterface<bool> {
protected:
    // With the parameter true, the state gets a connection pool and a scheduler before the first
    // fetch. With false both stay as the fixture left them, so every test of this class checks the
    // same header rules in either mode.
    void SetUp() override {
        if (GetParam()) {
            state.connections = std::make_shared<engine::ConnectionPool>();
            state.scheduler = std::make_shared<engine::Scheduler>(2);
        }
    }
};

TEST_P(HeaderReach, ReachesItsHostAndNeverFollowsARedirectToAnother) {
    useLogins({}, {{"a.loopback.test", "X-Token", "secret-a"}});
    engine::DownloadUrl(run, qs(at("a", "/to-other/f1")), false);
    engine::DownloadUrl(run, qs(at("a", "/to-same/f2")), false);
    engine::DownloadUrl(run, qs(at("b", "/f3")), false);

    EXPECT_EQ(state.counters.Downloaded.load(), 3) << host.errorLog().join("\n").toStdString();
    // Every request of the three lines in order. The token goes to host a, and again after a
    // redirect within a, but not to b, neither by the redirect nor when b is asked directly.
    const std::vector<std::pair<std::string, std::string>> expected = {{"/to-other/f1", "secret-a"},
                                                                       {"/f1", ""},
                                                                       {"/to-same/f2", "secret-a"},
                                                                       {"/f2", "secret-a"},
                                                                       {"/f3", ""}};
    std::vector<std::pair<std::string, std::string>> got;
    for (const Seen& s : seen())
        got.push_back({s.target, s.token});
    EXPECT_EQ(got, expected);
    // /f1 really went to the other name. Both names lead to the same server, so the Host header is
    // what tells them apart.
    EXPECT_EQ(seenAt("/f1")->host, "b.loopback.test:" + std::to_string(http.port()));
    QDir out(dir.path() + "/out");
    EXPECT_EQ(out.entryList(QDir::Files), (QStringList{"f1", "f2", "f3"}));
    QFile f1(out.filePath("f1"));
    ASSERT_TRUE(f1.open(QIODevice::ReadOnly));
    EXPECT_EQ(f1.readAll(), "body"); // the final reply's body, not the redirect's
    EXPECT_EQ(host.redirects(), (QStringList{qs(at("b", "/f1")), qs(at("a", "/f2"))}));
}

TEST_P(HeaderReach, OriginRulesStayWithTheLinesOriginAndOthersGoWhereTheyName) {
    // An empty pattern ties the header to the origin each line begins with, so the same rule
    // serves host b in the first fetch and host a in the second.
    useLogins({}, {{"", "X-Token", "line-host"}});
    engine::DownloadUrl(run, qs(at("b", "/to-other/g1")), false); // b to b: stays
    engine::DownloadUrl(run, qs(at("a", "/to-other/g2")), false); // a to b: dropped
    engine::DownloadUrl(run, qs(http.url("/to-port/g4")), false); // to another port of the host: dropped
    EXPECT_EQ(seenAt("/g1")->token, "line-host");
    EXPECT_EQ(seenAt("/to-other/g2")->token, "line-host");
    EXPECT_EQ(seenAt("/g2")->token, "");
    EXPECT_EQ(seenAt("/to-port/g4")->token, "line-host");
    ASSERT_NE(seenAt("/g4"), nullptr);
    EXPECT_EQ(seenAt("/g4")->host, "127.0.0.1:" + std::to_string(otherPort.port()));
    EXPECT_EQ(seenAt("/g4")->token, "");

    useLogins({}, {{"127.0.0.1", "X-Token", "named"}}); // a host the user named: every port of it
    engine::DownloadUrl(run, qs(http.url("/to-port/g5")), false);
    EXPECT_EQ(seenAt("/g5")->token, "named");

    // "*" names every host, so the token follows the redirect from a to b that the origin rule did
    // not survive.
    useLogins({}, {{"*", "X-Token", "all"}});
    engine::DownloadUrl(run, qs(at("a", "/to-other/g3")), false);
    EXPECT_EQ(seenAt("/g3")->token, "all");
}

TEST_P(HeaderReach, FollowingItselfKeepsTheRedirectRules) {
    useLogins({}, {{"a.loopback.test", "X-Token", "t"}});
    // /loop/x redirects to itself without end, so the limit must stop it. The second address leads
    // to a file: URL, which has to be refused and not opened.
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

// A fetch that follows its redirects itself judges each reply by its own headers and connection, not by
// what the redirect before it left.
TEST_P(HeaderReach, TheReplyAfterARedirectIsJudgedOnItsOwn) {
    useLogins({}, {{"127.0.0.1", "X-Token", "t"}});
    // The reply after the redirect has a status line of some 200,000 characters, beyond the limit
    // of 100 KB. The error must speak of this reply, but name the address the line began with.
    http.route("/huge", [](const Request&, Connection& c) {
        c.write("HTTP/1.1 200 " + std::string(200000, 'o') + "\r\nContent-Length: 1\r\n\r\nx");
    });
    engine::DownloadUrl(run, qs(http.url("/to-same/huge")), false);
    EXPECT_EQ(host.errorLog(),
              QStringList{"Download Error: A header of the reply is too long (the limit is 100 "
                          "KB per header line) URL: " +
                          qs(http.url("/to-same/huge"))});
}

INSTANTIATE_TEST_SUITE_P(Modes, HeaderReach, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KeptConnections" : "OwnConnection"; });

// A redirect read from a reused kept connection that then held bytes nobody asked for may be the answer to
// another request: its address is not followed, and the line is asked again on a connection of its own.
TEST_F(Logins, ARedirectThatMayBeAnotherRequestsAnswerIsNotFollowed) {
    state.connections = std::make_shared<engine::ConnectionPool>();
    state.scheduler = std::make_shared<engine::Scheduler>(2);
    useLogins({}, {{"127.0.0.1", "X-Token", "t"}});
    // After its first reply, the connection sends a redirect nobody asked for once the next request is on
    // its way, and that request's real answer right behind it.
    http.route("/s/", [](const Request& r, Connection& c) {
        // Tells whether this connection has already sent the answer to its second request. Per
        // thread means per connection here, so a new connection begins with false.
        thread_local bool answered = false; // the server has a thread per connection
        if (r.target == "/s/first") {
            c.respondKeepAlive("HTTP/1.1 200 OK", "first");
            // Waits until the next request is on its way, so that the redirect looks like its
            // answer. Sent earlier, the bytes would lie on an idle connection before anything was
            // asked.
            if (c.waitForRequest(10000)) {
                // One write, so the real answer follows the redirect closely. The redirect ends
                // after the five bytes of "moved", and what comes behind it is the sign that the
                // connection's replies can't be matched to its requests.
                c.write("HTTP/1.1 302 Found\r\nLocation: /s/wrong\r\nContent-Length: 5\r\n\r\nmoved"
                        "HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n/s/line");
                answered = true;
            }
        } else if (answered) {
            // The request that arrives now was answered by the write above, so nothing more is
            // sent; the connection just stays open.
            answered = false;
            c.keepOpen();
        } else {
            // The line asked again on a new connection gets here, and the reply's body is the path
            // that was asked for.
            c.respondKeepAlive("HTTP/1.1 200 OK", r.target);
        }
    });
    engine::DownloadUrl(run, qs(http.url("/s/first")), false);
    engine::DownloadUrl(run, qs(http.url("/s/line")), false);
    EXPECT_EQ(state.counters.Downloaded.load(), 2);
    EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
    QFile line(dir.path() + "/out/line");
    ASSERT_TRUE(line.open(QIODevice::ReadOnly));
    // Had the redirect been followed, the body would be /s/wrong, since the handler answers with
    // the path it was asked for.
    EXPECT_EQ(line.readAll(), "/s/line");
}

} // namespace
