// The proxy as the session keeps it: four keys of settings.ini, a password that only the session and the
// secret store hold, and the runs' connection settings following the choice.

#include "app/proxychoice.h"
#include "app/session.h"
#include "fakesecretstore.h"
#include "tempdir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace ornivex;
using namespace ornivex::app;
using ornivex::test::FakeSecretStore;
using ornivex::test::TempDir;
using Mode = engine::ProxySettings::Mode;
using Kind = engine::ProxySettings::Kind;

namespace {

struct OpenSession {
    explicit OpenSession(const QByteArray& lines) {
        QDir().mkpath(dir.path());
        dir.write("settings.ini", "[Settings]\n" + lines);
        session.open(dir.path() + '/', [](std::exception_ptr) {});
    }
    TempDir dir;
    Session session{engine::NetworkSettings{}};
};

} // namespace

TEST(ProxyChoice, SettingsReadAsTheProxyOfEveryFetch) {
    const struct {
        const char* name;
        QByteArray lines;
        Mode mode;
        Kind kind;
        int port;
    } cases[] = {
        {"Nothing", "", Mode::None, Kind::Http, 0},
        {"System", "ProxyMode=system\n", Mode::System, Kind::Http, 0},
        {"Socks", "ProxyMode=manual\nProxyType=socks5\nProxyHost=proxy.lan\nProxyPort=1080\nProxyUser=ann\n",
         Mode::Manual, Kind::Socks5, 1080},
        {"HttpsNoUser", "ProxyMode=manual\nProxyType=https\nProxyHost=10.0.0.1\nProxyPort=443\n",
         Mode::Manual, Kind::Https, 443},
        // What cannot be a proxy address is no proxy, not a guess.
        {"NoPort", "ProxyMode=manual\nProxyType=http\nProxyHost=proxy.lan\n", Mode::None, Kind::Http, 0},
        {"HostWithAUrl", "ProxyMode=manual\nProxyHost=evil@proxy.lan/x\nProxyPort=8080\n", Mode::None,
         Kind::Http, 8080},
        {"UnknownMode", "ProxyMode=always\nProxyHost=proxy.lan\nProxyPort=8080\n", Mode::None, Kind::Http,
         8080},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OpenSession open(c.lines);
        const engine::ProxySettings proxy = open.session.proxy();
        EXPECT_EQ(proxy.mode, c.mode);
        EXPECT_EQ(proxy.kind, c.kind);
        EXPECT_EQ(proxy.port, c.port);
        EXPECT_EQ(open.session.run().network().proxy, proxy);
        // Loading writes none of them back (a first start writes only the save folder).
        EXPECT_EQ(open.dir.read("settings.ini").count("Proxy"), c.lines.count("Proxy"));
    }
}

TEST(ProxyChoice, ThePasswordIsHeldBySessionAndSecretStoreButNeverWritten) {
    OpenSession open("");
    Session& session = open.session;
    engine::ProxySettings chosen;
    chosen.mode = Mode::Manual;
    chosen.kind = Kind::Http;
    chosen.host = "proxy.lan";
    chosen.port = 3128;
    chosen.user = "ann";
    chosen.password = "s3cret-pw";
    SetProxy(session.options(), chosen);
    EXPECT_TRUE(session.proxyPasswordMissing());
    EXPECT_EQ(session.run().network().proxy.password, "");

    FakeSecretStore store;
    EXPECT_FALSE(session.findProxyPassword(store));
    store.store(ProxySecretKey(chosen), "label", "s3cret-pw");
    EXPECT_TRUE(session.findProxyPassword(store));
    EXPECT_EQ(session.proxy(), chosen);
    EXPECT_EQ(session.run().network().proxy, chosen);
    EXPECT_EQ(store.lookups, 2);
    EXPECT_TRUE(session.findProxyPassword(store)); // known now: not asked again
    EXPECT_EQ(store.lookups, 2);

    const QByteArray ini = open.dir.read("settings.ini");
    EXPECT_TRUE(ini.contains("ProxyMode=manual")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ProxyUser=ann")) << ini.toStdString();
    EXPECT_TRUE(ini.contains("ProxyPort=3128")) << ini.toStdString();
    EXPECT_FALSE(ini.contains("s3cret")) << ini.toStdString();

    // Another user's password is not this one's.
    chosen.user = "bob";
    SetProxy(session.options(), chosen);
    EXPECT_TRUE(session.proxyPasswordMissing());
    EXPECT_FALSE(session.findProxyPassword(store));
    EXPECT_EQ(session.run().network().proxy.password, "");
    // And back: ann's is asked for again, from the store.
    chosen.user = "ann";
    SetProxy(session.options(), chosen);
    EXPECT_TRUE(session.findProxyPassword(store));

    // Back to none: the runs go without a proxy.
    SetProxy(session.options(), engine::ProxySettings{});
    EXPECT_EQ(session.run().network().proxy.mode, Mode::None);
}
