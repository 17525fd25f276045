#include "engine/downloader.h"
#include "engine/downloadurl.h"
#include "enginefixture.h"
#include "lookupfaults.h"
#include "testproxy.h"

#include <cstdlib>

using namespace ornivex;
using namespace ornivex::test;

namespace {

using Kind = engine::ProxySettings::Kind;
// With ":" "/" "@" and "%", which an address would have to escape.
const char kSecret[] = "s3cr:t/p@ss%";

struct ProxyCase {
    const char* name;
    TestProxy::Kind proxy;
    const char* proxyUser; // "" asks for no password
    const char* user;      // what the client gives
    const char* password;
    bool tls;
    const char* host; // of the address fetched
    bool refuse;      // the proxy refuses every onward connection
    const char* path;
    const char* message; // "" for a success
    const char* asked;   // how the proxy saw the request, before the port
};

const ProxyCase kCases[] = {
    {"HttpPlain", TestProxy::Kind::Http, "", "", "", false, "127.0.0.1", false, "/ok/a.txt", "",
     "GET http://127.0.0.1:"},
    {"HttpTunnel", TestProxy::Kind::Http, "", "", "", true, "127.0.0.1", false, "/ok/a.txt", "",
     "CONNECT 127.0.0.1:"},
    {"HttpBasicPlain", TestProxy::Kind::Http, "ann", "ann", kSecret, false, "127.0.0.1", false, "/ok/a.txt",
     "", "GET http://127.0.0.1:"},
    {"HttpBasicTunnel", TestProxy::Kind::Http, "ann", "ann", kSecret, true, "127.0.0.1", false, "/ok/a.txt",
     "", "CONNECT 127.0.0.1:"},
    {"HttpNoPasswordGiven", TestProxy::Kind::Http, "ann", "", "", false, "127.0.0.1", false, "/ok/a.txt",
     "The proxy asks for a password (407)", "GET http://127.0.0.1:"},
    {"HttpWrongPasswordTunnel", TestProxy::Kind::Http, "ann", "ann", "wrong-s3cr:t", true, "127.0.0.1", false,
     "/ok/a.txt", "The proxy asks for a password: it refused the user name and password (407)",
     "CONNECT 127.0.0.1:"},
    {"HttpRefusesTunnel", TestProxy::Kind::Http, "", "", "", true, "127.0.0.1", true, "/ok/a.txt",
     "The proxy refused to connect to the server (403)", "CONNECT 127.0.0.1:"},
    {"HttpCutBody", TestProxy::Kind::Http, "ann", "ann", kSecret, false, "127.0.0.1", false, "/cut/a.txt",
     "*", "GET http://127.0.0.1:"},
    {"HttpsProxyPlain", TestProxy::Kind::Https, "ann", "ann", kSecret, false, "127.0.0.1", false, "/ok/a.txt",
     "", "GET http://127.0.0.1:"},
    {"HttpsProxyTunnel", TestProxy::Kind::Https, "", "", "", true, "127.0.0.1", false, "/ok/a.txt", "",
     "CONNECT 127.0.0.1:"},
    {"HttpsProxyWrongPassword", TestProxy::Kind::Https, "ann", "ann", "wrong-s3cr:t", true, "127.0.0.1",
     false, "/ok/a.txt", "The proxy asks for a password: it refused the user name and password (407)",
     "CONNECT 127.0.0.1:"},
    {"Socks", TestProxy::Kind::Socks5, "", "", "", false, "files.loopback.test", false, "/ok/a.txt", "",
     "SOCKS5 name files.loopback.test:"},
    {"SocksPasswordTls", TestProxy::Kind::Socks5, "ann", "ann", kSecret, true, "localhost", false,
     "/ok/a.txt", "", "SOCKS5 name localhost:"},
    {"SocksWrongPassword", TestProxy::Kind::Socks5, "ann", "ann", "wrong-s3cr:t", false, "127.0.0.1", false,
     "/ok/a.txt", "The SOCKS5 proxy refused the user name or password", nullptr},
    {"SocksNoPasswordGiven", TestProxy::Kind::Socks5, "ann", "", "", false, "127.0.0.1", false, "/ok/a.txt",
     "The SOCKS5 proxy asks for a password", nullptr},
    {"SocksRefusesTarget", TestProxy::Kind::Socks5, "", "", "", true, "files.loopback.test", true,
     "/ok/a.txt", "The SOCKS5 proxy could not connect to the server: the connection was refused",
     "SOCKS5 name files.loopback.test:"},
    {"SocksCutBody", TestProxy::Kind::Socks5, "ann", "ann", kSecret, true, "localhost", false, "/cut/a.txt",
     "*", "SOCKS5 name localhost:"},
};

class ProxyFetch : public EngineFixture, public ::testing::WithParamInterface<ProxyCase> {
protected:
    ProxyFetch() {
        route("/ok/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "through"); });
        route("/cut/", [](const Request&, Connection& c) {
            c.write("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\nConnection: close\r\n\r\n");
            c.write(std::string(500, 'c'));
        });
    }

    static engine::ProxySettings manual(Kind kind, int port, const char* user = "",
                                        const char* password = "") {
        engine::ProxySettings p;
        p.mode = engine::ProxySettings::Mode::Manual;
        p.kind = kind;
        p.host = "127.0.0.1";
        p.port = port;
        p.user = user;
        p.password = password;
        return p;
    }
};

TEST_P(ProxyFetch, GoesThroughTheProxyAndNeverShowsThePassword) {
    const ProxyCase& c = GetParam();
    TestProxy proxy(c.proxy, c.proxyUser, kSecret);
    proxy.refuseTargets(c.refuse);
    const Kind kind = c.proxy == TestProxy::Kind::Http    ? Kind::Http
                      : c.proxy == TestProxy::Kind::Https ? Kind::Https
                                                          : Kind::Socks5;
    run.network.proxy = manual(kind, proxy.port(), c.user, c.password);
    const TestServer& server = c.tls ? https : http;
    const QString url =
        QStringLiteral("%1://%2:%3%4").arg(c.tls ? "https" : "http", c.host).arg(server.port()).arg(c.path);
    FailNthLoopbackLookup(0, 0); // counts the names looked up here from now on

    engine::DownloadUrl(run, url, false);

    const bool ok = !*c.message;
    EXPECT_EQ(state.counters.Downloaded.load(), ok ? 1 : 0);
    EXPECT_EQ(state.counters.Errors.load(), ok ? 0 : 1);
    EXPECT_EQ(dir.exists("a.txt"), ok);
    if (ok) {
        EXPECT_EQ(dir.read("a.txt"), "through");
        EXPECT_EQ(server.requestCount(), 1);
        EXPECT_TRUE(host.errorLog().isEmpty()) << host.errorLog().join('\n').toStdString();
    } else {
        ASSERT_EQ(host.errorLog().size(), 1);
        const QString line = host.errorLog().first();
        if (std::string(c.message) != "*") {
            EXPECT_EQ(line, "Download Error: " + QString(c.message) + " URL: " + url);
        }
        EXPECT_FALSE(line.contains("s3cr")) << line.toStdString();
        EXPECT_FALSE(line.contains("p%40ss")) << line.toStdString();
    }
    if (c.asked) {
        ASSERT_EQ(proxy.asked().size(), 1u);
        EXPECT_EQ(proxy.asked().front(),
                  c.asked + std::to_string(server.port()) + (kind != Kind::Socks5 && !c.tls ? c.path : ""));
    }
    // A name goes to the proxy as it is: nothing here looked it up.
    EXPECT_EQ(LoopbackLookupsSeen(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProxyFetch, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ParseCase {
    const char* value;
    const char* display; // "" when the value is refused
    const char* password;
};

const ParseCase kParseCases[] = {
    {"http://proxy.example:3128", "http://proxy.example:3128", ""},
    {"HTTP://proxy.example", "http://proxy.example:80", ""},
    {"https://proxy.example", "https://proxy.example:443", ""},
    {"socks5://10.0.0.1", "socks5h://10.0.0.1:1080", ""},
    {"socks5h://ann@10.0.0.1:9050/", "socks5h://ann@10.0.0.1:9050", ""},
    {"http://ann:s3cr%3At%2Fp%40ss%25@proxy.example:8080", "http://ann@proxy.example:8080", kSecret},
    {"http://a%40b:pw@[::1]:8080", "http://a%40b@[::1]:8080", "pw"},
    {"http://[::1]", "http://[::1]:80", ""},
    {"system", "system", ""},
    {"none", "", ""},
    {"ftp://proxy.example", "", ""},
    {"proxy.example:3128", "", ""},
    {"http://proxy.example:0", "", ""},
    {"http://proxy.example:65536", "", ""},
    {"http://proxy.example:x", "", ""},
    {"http://", "", ""},
    {"http://pro xy", "", ""},
    {"http://proxy/../x", "", ""},
    {"http://evil.example#@proxy.example", "", ""},
};

TEST(ProxySettings, ParseShowAndMask) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.value);
        QString error;
        const std::optional<engine::ProxySettings> p = engine::ParseProxy(c.value, &error);
        const bool refused = !*c.display && QString(c.value) != "none";
        ASSERT_EQ(p.has_value(), !refused) << error.toStdString();
        if (refused) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains("s3cr"));
            continue;
        }
        EXPECT_EQ(engine::ProxyDisplay(*p), c.display);
        EXPECT_EQ(p->password, c.password);
        if (*c.password) {
            const QString text = QString("before ") + c.value + " after";
            EXPECT_EQ(engine::MaskProxySecret(text, *p).count("****"), 1)
                << engine::MaskProxySecret(text, *p).toStdString();
            EXPECT_FALSE(engine::MaskProxySecret(text + p->password, *p).contains(p->password));
        }
    }
}

TEST_F(ProxyFetch, AProxyThatIsNotThereFailsTheLine) {
    int port = 0;
    {
        TestProxy gone(TestProxy::Kind::Http);
        port = gone.port();
    }
    run.network.proxy = manual(Kind::Http, port, "ann", kSecret);
    const QString url = qs(http.url("/ok/a.txt"));
    engine::DownloadUrl(run, url, false);
    EXPECT_EQ(state.counters.Errors.load(), 1);
    EXPECT_TRUE(dir.entries().isEmpty());
    EXPECT_EQ(host.errorLog(), QStringList{"Download Error: The proxy refused the connection (127.0.0.1:" +
                                           QString::number(port) + ") URL: " + url});
    EXPECT_EQ(http.requestCount(), 0);
}

// A run of many lines at once on kept connections (HTTP/2 where offered) goes through the proxy as well.
TEST_F(ProxyFetch, AParallelRunOnKeptConnectionsGoesThroughTheProxy) {
    TestProxy proxy(TestProxy::Kind::Http, "ann", kSecret);
    run.network.proxy = manual(Kind::Http, proxy.port(), "ann", kSecret);
    QStringList lines;
    for (const char* name : {"a", "b", "c", "d"})
        lines << qs(https.url(std::string("/ok/") + name)) << qs(http.url(std::string("/ok/p") + name));
    list.setLines(lines);
    options.update([](auto& o) {
        o.keepConnections = true;
        o.multiThreaded = true;
    });
    engine::TDownloader::Start(run);
    ASSERT_TRUE(host.waitFinished());
    EXPECT_EQ(state.counters.Downloaded.load(), 8) << host.errorLog().join('\n').toStdString();
    EXPECT_EQ(dir.entries().size(), 8);
    EXPECT_EQ(https.requestCount() + http.requestCount(), 8);
    EXPECT_GE(proxy.connections(), 2);
    EXPECT_EQ(proxy.loginsRefused(), 0);
}

// Sets the proxy variables of the environment for one test and restores them.
class ProxyEnvironment {
public:
    ProxyEnvironment(const std::string& proxy, const char* noProxy) {
        for (const char* name : kNames)
            set(name, proxy.c_str());
        set("no_proxy", noProxy);
        set("NO_PROXY", noProxy);
    }
    ~ProxyEnvironment() {
        for (const auto& [name, value] : m_saved)
            value ? (void)::setenv(name.c_str(), value->c_str(), 1) : (void)::unsetenv(name.c_str());
    }

private:
    void set(const char* name, const char* value) {
        const char* old = std::getenv(name);
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        value ? (void)::setenv(name, value, 1) : (void)::unsetenv(name);
    }
    static constexpr const char* kNames[] = {"http_proxy", "https_proxy", "all_proxy",
                                             "HTTP_PROXY", "HTTPS_PROXY", "ALL_PROXY"};
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

struct EnvironmentCase {
    const char* name;
    engine::ProxySettings::Mode mode;
    const char* noProxy;
    bool throughProxy;
};

const EnvironmentCase kEnvironmentCases[] = {
    {"NoneIgnoresTheEnvironment", engine::ProxySettings::Mode::None, nullptr, false},
    {"SystemUsesTheEnvironment", engine::ProxySettings::Mode::System, nullptr, true},
    {"SystemHonoursNoProxy", engine::ProxySettings::Mode::System, "example.invalid,127.0.0.1", false},
};

class ProxyFromEnvironment : public ProxyFetch {};

TEST_F(ProxyFromEnvironment, TableOfModes) {
    for (const EnvironmentCase& c : kEnvironmentCases) {
        SCOPED_TRACE(c.name);
        TestProxy proxy(TestProxy::Kind::Http);
        const ProxyEnvironment environment("http://127.0.0.1:" + std::to_string(proxy.port()), c.noProxy);
        run.network.proxy = {};
        run.network.proxy.mode = c.mode;
        http.resetStats();
        https.resetStats();
        state.counters.reset(0);
        for (const TestServer* server : {&http, &https})
            engine::DownloadUrl(run, qs(server->url("/ok/") + c.name + (server->tls() ? "s" : "")), false);
        EXPECT_EQ(state.counters.Downloaded.load(), 2);
        EXPECT_EQ(proxy.connections(), c.throughProxy ? 2 : 0);
        EXPECT_EQ(http.requestCount() + https.requestCount(), 2);
    }
}

} // namespace
