/*
 * Carries a proxy choice through its forms: text from the settings or the command line becomes a
 * ProxySettings, that becomes options on a libcurl handle, and the codes of a finished transfer
 * become a message for the user. ParseProxy passes the host through ProxyHostValid, and ApplyProxy
 * builds the proxy's address without checking again, so settings filled in any other way need that
 * check first. ProxyFailure reads the handle after the transfer and must be given the settings
 * that ApplyProxy had. No state is kept between calls.
 */
#include "engine/proxysettings.h"

#include <QUrl>
#include <algorithm>
#include <curl/curl.h>

namespace ornivex::engine {

namespace {

// In the order of the enumerators of Mode, as kKindTexts is in that of Kind: the value of an
// enumerator is used as the index, and an index found is cast back.
constexpr const char* kModeTexts[] = {"none", "system", "manual"};
constexpr const char* kKindTexts[] = {"http", "https", "socks5"};

// Which of the texts this is, in any case; the first (the default) when none.
template <std::size_t N> int indexOf(const char* const (&texts)[N], const QString& text) {
    for (std::size_t i = 0; i < N; ++i)
        if (text.compare(QLatin1StringView(texts[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return 0;
}

// The scheme the HTTP library is given: socks5h has the proxy look the name up.
const char* schemeOf(ProxySettings::Kind kind) {
    switch (kind) {
    case ProxySettings::Kind::Https:
        return "https";
    case ProxySettings::Kind::Socks5:
        return "socks5h";
    case ProxySettings::Kind::Http:
        break;
    }
    return "http";
}

// hostPort writes the port into every address, so libcurl's own default of 1080 for an HTTP proxy
// never applies.
int defaultPort(ProxySettings::Kind kind) {
    switch (kind) {
    case ProxySettings::Kind::Https:
        return 443;
    case ProxySettings::Kind::Socks5:
        return 1080;
    case ProxySettings::Kind::Http:
        break;
    }
    return 80;
}

// An IPv6 address has colons of its own, so "::1" with port 1080 must become "[::1]:1080". One
// that already has its brackets is left as it is.
QString bracketed(const QString& host) {
    return host.contains(u':') && !host.startsWith(u'[') ? u'[' + host + u']' : host;
}

QString hostPort(const ProxySettings& proxy) {
    return bracketed(proxy.host) + u':' + QString::number(proxy.port);
}

QString socksFailure(long code, const ProxySettings& proxy) {
    switch (code) {
    case CURLPX_USER_REJECTED:
        return QStringLiteral("The SOCKS5 proxy refused the user name or password");
    // Without a user name no password login was offered, so the two cases need different advice.
    case CURLPX_NO_AUTH:
        return proxy.user.isEmpty()
                   ? QStringLiteral("The SOCKS5 proxy asks for a password")
                   : QStringLiteral("The SOCKS5 proxy accepts none of the ways of logging in "
                                    "offered");
    case CURLPX_REPLY_CONNECTION_REFUSED:
        return QStringLiteral("The SOCKS5 proxy could not connect to the server: the connection was refused");
    case CURLPX_REPLY_HOST_UNREACHABLE:
    case CURLPX_REPLY_NETWORK_UNREACHABLE:
    case CURLPX_RESOLVE_HOST:
        return QStringLiteral("The SOCKS5 proxy could not reach the server");
    case CURLPX_REPLY_NOT_ALLOWED:
        return QStringLiteral("The SOCKS5 proxy does not allow a connection to that server");
    case CURLPX_RECV_CONNECT:
    case CURLPX_RECV_AUTH:
    case CURLPX_RECV_REQACK:
    case CURLPX_RECV_ADDRESS:
        return QStringLiteral("The SOCKS5 proxy closed the connection");
    default:
        return QStringLiteral("The SOCKS5 proxy refused the request (SOCKS error %1)").arg(code);
    }
}

// ApplyProxy sends credentials only when there is a user name; without one, nothing can have been
// refused yet.
QString passwordFailure(const ProxySettings& proxy) {
    return proxy.user.isEmpty()
               ? QStringLiteral("The proxy asks for a password (407)")
               : QStringLiteral("The proxy asks for a password: it refused the user name and password (407)");
}

} // namespace

QString ModeText(ProxySettings::Mode mode) {
    return QString::fromLatin1(kModeTexts[int(mode)]);
}

ProxySettings::Mode ModeOf(const QString& text) {
    return ProxySettings::Mode(indexOf(kModeTexts, text));
}

QString KindText(ProxySettings::Kind kind) {
    return QString::fromLatin1(kKindTexts[int(kind)]);
}

ProxySettings::Kind KindOf(const QString& text) {
    return ProxySettings::Kind(indexOf(kKindTexts, text));
}

bool ProxyHostValid(const QString& host) {
    QString h = host;
    if (h.startsWith(u'[') && h.endsWith(u']'))
        h = h.mid(1, h.size() - 2);
    // 253 characters is the longest a DNS name can be in text. Brackets are taken off only as a
    // pair, so a single one is still there to fail the check below.
    if (h.isEmpty() || h.size() > 253)
        return false;
    // One colon is enough for the text to count as IPv6, which admits ":" and shuts out "_". So
    // "my_proxy" passes, while "fe80::1%eth0" fails on its "%".
    const bool v6 = h.contains(u':');
    for (const QChar ch : h) {
        const char16_t u = ch.unicode();
        const bool fits = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') ||
                          u == u'.' || u == u'-' || (!v6 && u == u'_') || (v6 && u == u':');
        if (!fits)
            return false;
    }
    return true;
}

QString ProxyDisplay(const ProxySettings& proxy) {
    switch (proxy.mode) {
    case ProxySettings::Mode::None:
        return {};
    case ProxySettings::Mode::System:
        return QStringLiteral("system");
    case ProxySettings::Mode::Manual:
        break;
    }
    // Encoded so that a name such as "a@b" shows as "a%40b@" and its "@" is not taken for the one
    // before the host.
    const QString user =
        proxy.user.isEmpty() ? QString() : QString::fromUtf8(QUrl::toPercentEncoding(proxy.user)) + u'@';
    return QString::fromLatin1(schemeOf(proxy.kind)) + QStringLiteral("://") + user + hostPort(proxy);
}

std::optional<ProxySettings> ParseProxy(const QString& value, QString* error) {
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return std::nullopt;
    };
    ProxySettings proxy;
    if (value == u"none")
        return proxy;
    if (value == u"system") {
        proxy.mode = ProxySettings::Mode::System;
        return proxy;
    }
    // Without "://" the scheme stays empty and ends in the failure below, so sep + 3 is only used
    // when the separator was found.
    const qsizetype sep = value.indexOf(QStringLiteral("://"));
    const QString scheme = sep < 0 ? QString() : value.left(sep).toLower();
    if (scheme == u"http")
        proxy.kind = ProxySettings::Kind::Http;
    else if (scheme == u"https")
        proxy.kind = ProxySettings::Kind::Https;
    else if (scheme == u"socks5" || scheme == u"socks5h")
        proxy.kind = ProxySettings::Kind::Socks5;
    else
        return fail(QStringLiteral("a proxy begins with http://, https://, socks5:// or socks5h:// "
                                   "(or is \"none\" or \"system\")"));
    QString rest = value.mid(sep + 3);
    if (rest.endsWith(u'/'))
        rest.chop(1);
    // Where one parser would end the host and another would not, the address means nothing for sure.
    const bool unclear = rest.count(u'@') > 1 || std::any_of(rest.begin(), rest.end(), [](QChar ch) {
                             return ch.unicode() <= u' ' || QStringView(u"/?#\\").contains(ch);
                         });
    // The message does not quote the value, which may hold the password.
    if (unclear)
        return fail(
            QStringLiteral("the proxy's address holds a character that must be percent-encoded (@ / ? # "
                           "\\ or a space)"));
    const qsizetype at = rest.indexOf(u'@');
    if (at >= 0) {
        const QString credentials = rest.left(at);
        const qsizetype colon = credentials.indexOf(u':');
        // Split first and decoded after, so that an encoded "@" or ":" stays part of the name:
        // "a%40b:p:q" gives the user "a@b" and the password "p:q". Without a colon, left(-1) is
        // the whole text.
        proxy.user = QUrl::fromPercentEncoding(credentials.left(colon).toUtf8());
        if (colon >= 0)
            proxy.password = QUrl::fromPercentEncoding(credentials.mid(colon + 1).toUtf8());
        rest = rest.mid(at + 1);
    }
    // The port follows the last ":" outside an IPv6 address's brackets.
    const qsizetype close = rest.lastIndexOf(u']');
    const qsizetype colon = rest.lastIndexOf(u':');
    proxy.port = defaultPort(proxy.kind);
    // "proxy:8080" and "[::1]:1080" have a port. "[::1]" has none, as its last colon is inside the
    // brackets, and a bare "::1" has none, as its several colons make it all address.
    if (colon > close && (close >= 0 || rest.count(u':') == 1)) {
        bool number = false;
        proxy.port = rest.mid(colon + 1).toInt(&number);
        if (!number || proxy.port < 1 || proxy.port > 65535)
            return fail(QStringLiteral("the proxy's port is not a number from 1 to 65535"));
        rest = rest.left(colon);
    }
    if (!ProxyHostValid(rest))
        return fail(QStringLiteral("the proxy's host is not a host name or an address"));
    // The host is kept without brackets; hostPort puts them back. The check above has made sure
    // that an opening bracket has its closing one.
    proxy.host = rest.startsWith(u'[') ? rest.mid(1, rest.size() - 2) : rest;
    proxy.mode = ProxySettings::Mode::Manual;
    return proxy;
}

QString MaskProxySecret(QString text, const ProxySettings& proxy) {
    // Replacing an empty text would put asterisks between all the characters.
    if (proxy.password.isEmpty())
        return text;
    text.replace(proxy.password, QStringLiteral("****"));
    const QString encoded = QString::fromUtf8(QUrl::toPercentEncoding(proxy.password));
    // The hex digits of an escape may be in either case: "a/b" can appear as "a%2Fb" or "a%2fb".
    if (encoded != proxy.password)
        text.replace(encoded, QStringLiteral("****"), Qt::CaseInsensitive);
    return text;
}

void ApplyProxy(void* curl, const ProxySettings& proxy, const QByteArray& caFile) {
    CURL* c = static_cast<CURL*>(curl);
    switch (proxy.mode) {
    case ProxySettings::Mode::None:
        curl_easy_setopt(c, CURLOPT_PROXY, ""); // no proxy, whatever the environment says
        return;
    // The handle must not carry a CURLOPT_PROXY from before, which would win over the environment.
    case ProxySettings::Mode::System:
        return; // the HTTP library reads the proxy variables and no_proxy itself
    case ProxySettings::Mode::Manual:
        break;
    }
    // The scheme in the address decides the kind; the host was checked, so nothing else is read into it.
    const QByteArray address =
        (QString::fromLatin1(schemeOf(proxy.kind)) + QStringLiteral("://") + hostPort(proxy)).toUtf8();
    curl_easy_setopt(c, CURLOPT_PROXY, address.constData());
    curl_easy_setopt(c, CURLOPT_NOPROXY, ""); // the chosen proxy serves every host
    // The reply to CONNECT is the proxy's, not the server's: its headers would read as the reply's own.
    curl_easy_setopt(c, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Given apart from the address, the name and password need no percent-encoding and may hold a
    // colon. libcurl copies the strings, so the temporaries may go at the end of each line.
    if (!proxy.user.isEmpty()) {
        curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy.user.toUtf8().constData());
        curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy.password.toUtf8().constData());
    }
    // These govern the TLS connection to the proxy itself; the server's certificate has options of
    // its own. The 2 asks that the certificate match the proxy's host name.
    curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(c, CURLOPT_PROXY_CAINFO, caFile.constData());
}

QString ProxyFailure(void* curl, int curlCode, const ProxySettings& proxy) {
    if (proxy.mode == ProxySettings::Mode::None)
        return {};
    CURL* c = static_cast<CURL*>(curl);
    const auto rc = CURLcode(curlCode);
    const bool manual = proxy.mode == ProxySettings::Mode::Manual;
    // connectCode stays 0 when no proxy answered a CONNECT, as with plain HTTP, where the proxy's
    // reply arrives as the ordinary status.
    long connectCode = 0, status = 0;
    curl_easy_getinfo(c, CURLINFO_HTTP_CONNECTCODE, &connectCode);
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (rc == CURLE_COULDNT_RESOLVE_PROXY)
        return QStringLiteral("The proxy's host name could not be found");
    if (rc == CURLE_PROXY) {
        long socks = 0;
        curl_easy_getinfo(c, CURLINFO_PROXY_ERROR, &socks);
        return socksFailure(socks, proxy);
    }
    // A 407 to a CONNECT is surely the proxy's. As an ordinary status it counts only for a manual
    // HTTP or HTTPS proxy: through SOCKS5 it comes from the server, and in System mode there may
    // be no proxy at all.
    if (connectCode == 407 ||
        (rc == CURLE_OK && status == 407 && manual && proxy.kind != ProxySettings::Kind::Socks5))
        return passwordFailure(proxy);
    // Comes after the test for 407, which has its own message; a CONNECT answered with 403 ends
    // here as "(403)".
    if (rc != CURLE_OK && connectCode >= 300)
        return QStringLiteral("The proxy refused to connect to the server (%1)").arg(connectCode);
    // With a manual proxy the connection that failed was the one to the proxy. In System mode it
    // may have been to the server directly, so the proxy is not blamed.
    if (rc == CURLE_COULDNT_CONNECT && manual)
        return QStringLiteral("The proxy refused the connection (%1)").arg(hostPort(proxy));
    return {};
}

} // namespace ornivex::engine
