// The form POST to the maker's services: the body and head the service receives, what comes back as the
// reply, and what is refused.

#include "servicefixture.h"
#include "services/postform.h"
#include "testproxy.h"

#include <QElapsedTimer>
#include <QTest>
#include <atomic>
#include <memory>

namespace ornivex::test {
namespace {

using services::PostForm;

// The helpers give full addresses on the fixture's server and the file of the test authority,
// which PostForm needs to accept that server's certificate.
class PostFormTest : public ServiceFixture {
protected:
    QString url(const std::string& path) const { return QString::fromStdString(server.url(path)); }
    QString ca() const { return QString::fromStdString(TestCa::instance().caFile); }
};

// "a=b=c" becomes the name "a" with the value "b=c", whose own equals sign is escaped. A field
// without the sign gets an empty value, and "=v" keeps its empty name. A space turns into a plus,
// "ü" into its two UTF-8 bytes, and "~" is escaped while "*-._" stay.
TEST_F(PostFormTest, FieldsAreSplitAtTheirFirstEqualsSignAndFormEscapedInUtf8) {
    EXPECT_EQ(services::FormBody({QStringLiteral("a=b=c"), QStringLiteral("name=two words"),
                                  QStringLiteral("x=ü&+%\r\n"), QStringLiteral("safe=*-._~"),
                                  QStringLiteral("bare"), QStringLiteral("=v")}),
              "a=b%3Dc&name=two+words&x=%C3%BC%26%2B%25%0D%0A&safe=*-._%7E&bare=&=v");
    EXPECT_EQ(services::FormBody({}), "");
}

// The byte E9 is "é" in ISO-8859-1, and the bytes C3 A9 are the same letter in UTF-8, which is
// assumed when no charset is named. Line breaks in the reply are kept. The 404 shows that ok means
// an answer arrived, not that it reports success.
TEST_F(PostFormTest, TheReplyIsTheBodyWhateverTheStatusDecodedByItsCharset) {
    server.route("/latin", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", "caf\xe9", {"Content-Type: text/plain; charset=ISO-8859-1"});
    });
    server.route("/plain", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 200 OK", "caf\xc3\xa9\r\nOK", {"Content-Type: text/plain"});
    });
    server.route("/missing", [](const Request&, Connection& c) {
        c.respond("HTTP/1.1 404 Not Found", "no such page", {"Content-Type: text/html; charset=utf-8"});
    });
    const QStringList fields = {QStringLiteral("cmd=x")};
    EXPECT_EQ(PostForm(url("/latin"), fields, 5000, ca()).reply, QStringLiteral("café"));
    EXPECT_EQ(PostForm(url("/plain"), fields, 5000, ca()).reply, QStringLiteral("café\r\nOK"));
    const services::PostResult missing = PostForm(url("/missing"), fields, 5000, ca());
    EXPECT_TRUE(missing.ok);
    EXPECT_EQ(missing.reply, QStringLiteral("no such page"));
}

TEST_F(PostFormTest, ALongFormGoesInOneRequestWithoutWaitingForAContinue) {
    answer("/form", "OK");
    // Each "é" is two bytes in UTF-8 and six characters once escaped, so the body is about 60,000
    // characters long.
    const QString text(10000, u'é');
    const services::PostResult result =
        PostForm(url("/form"), {QStringLiteral("feedback=") + text}, 5000, ca());
    // Stops the test here on a failure, since at(0) below needs a recorded request.
    ASSERT_TRUE(result.ok) << result.error.toStdString();
    const Request r = server.requests().at(0);
    EXPECT_FALSE(r.hasHeader("Expect")); // with "100-continue" libcurl would wait a second for the answer
    EXPECT_EQ(formFields(r.body), QStringList{QStringLiteral("feedback=") + text});
}

TEST_F(PostFormTest, OnlyHttpsWithATrustedCertificateIsAskedAndARedirectIsNotFollowed) {
    TestServer plain;
    plain.route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "OK"); });
    const services::PostResult overHttp =
        PostForm(QString::fromStdString(plain.url("/php/feedback.php")), {}, 5000, ca());
    EXPECT_FALSE(overHttp.ok);
    // A count of zero shows that the plain address was refused before any request went out.
    EXPECT_EQ(plain.requestCount(), 0);

    // This certificate belongs to another host name, so the connection has to fail in the
    // handshake, before the form is sent.
    TestServer otherHost(TestCa::instance().otherHostCert, TestCa::instance().otherHostKey);
    otherHost.route("/", [](const Request&, Connection& c) { c.respond("HTTP/1.1 200 OK", "OK"); });
    const services::PostResult wrongName =
        PostForm(QString::fromStdString(otherHost.url("/")), {}, 5000, ca());
    EXPECT_FALSE(wrongName.ok);
    EXPECT_FALSE(wrongName.error.isEmpty());
    EXPECT_EQ(otherHost.requestCount(), 0);

    // A client that follows a 307 repeats the POST with its body at the new address. The count of
    // one below shows that this did not happen, and the redirect's own body is the reply.
    server.route("/moved", [&](const Request&, Connection& c) {
        c.respond("HTTP/1.1 307 Temporary Redirect", "see elsewhere", {"Location: " + server.url("/target")});
    });
    answer("/target", "OK");
    const services::PostResult moved = PostForm(url("/moved"), {QStringLiteral("a=1")}, 5000, ca());
    EXPECT_TRUE(moved.ok);
    EXPECT_EQ(moved.reply, QStringLiteral("see elsewhere"));
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(PostFormTest, AServiceThatAcceptsButNeverAnswersTimesOut) {
    // Silent for a minute unless the client leaves first.
    auto left = std::make_shared<std::atomic<bool>>(false);
    // The handler holds its own share of the flag, which therefore stays valid even if the handler
    // outlives the test body.
    server.route("/slow", [left](const Request&, Connection& c) {
        for (int i = 0; i < 6000 && !c.peerClosed(); ++i)
            c.sleepMs(10);
        *left = c.peerClosed();
    });
    QElapsedTimer clock;
    clock.start();
    const services::PostResult result = PostForm(url("/slow"), {QStringLiteral("a=1")}, 200, ca());
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.isEmpty());
    // Shows that the call waited out its 200 ms and did not fail at once for another reason.
    EXPECT_GE(clock.elapsed(), 200);
    // The 30 seconds allowed here are shorter than the handler's minute, so the flag can only be
    // set in time by the client closing the connection.
    EXPECT_TRUE(QTest::qWaitFor([&] { return bool(*left); }, 30000)) << "the client waited for the server";
}

// The maker services go through the user's proxy too, in a tunnel (they are https only); a refused
// password is the proxy's reason, without the password.
TEST_F(PostFormTest, GoesThroughTheProxyInATunnel) {
    answer("/form", "OK");
    TestProxy proxy(TestProxy::Kind::Http, "ann", "s3cret");
    engine::ProxySettings through;
    through.mode = engine::ProxySettings::Mode::Manual;
    through.host = "127.0.0.1";
    through.port = proxy.port();
    through.user = "ann";
    through.password = "s3cret";
    const services::PostResult sent = PostForm(url("/form"), {QStringLiteral("cmd=x")}, 5000, ca(), through);
    EXPECT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_EQ(sent.reply, "OK");
    ASSERT_EQ(proxy.asked().size(), 1u);
    // The proxy is told only the host and port; the path and the form travel inside the tunnel.
    EXPECT_EQ(proxy.asked().front(), "CONNECT 127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(server.requestCount(), 1);

    through.password = "wrong-s3cret";
    const services::PostResult refused =
        PostForm(url("/form"), {QStringLiteral("cmd=x")}, 5000, ca(), through);
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "The proxy asks for a password: it refused the user name and password (407)");
    // Still the one request of the first call: the refused one did not reach the service, neither
    // through the proxy nor around it.
    EXPECT_EQ(server.requestCount(), 1);
}

} // namespace
} // namespace ornivex::test
