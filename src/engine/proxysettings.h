#pragma once

#include <QString>
#include <optional>

namespace ornivex::engine {

// Which proxy every fetch of the program goes through. None is the default: no proxy, and the proxy
// variables of the environment are ignored, so a run behaves the same wherever it is started.
struct ProxySettings {
    enum class Mode { None, System, Manual };
    // Socks5 always has the proxy look the host name up, so that the name is not given away to the
    // local resolver and a name only the proxy's network knows still works.
    enum class Kind { Http, Https, Socks5 };

    Mode mode = Mode::None;
    Kind kind = Kind::Http;
    QString host;
    int port = 0;
    QString user;
    QString password; // held in memory only; never stored in the clear, never shown

    bool needsPassword() const { return mode == Mode::Manual && !user.isEmpty(); }
    bool operator==(const ProxySettings&) const = default;
};

// The texts the settings keep ("none", "system", "manual"; "http", "https", "socks5").
QString ModeText(ProxySettings::Mode mode);
ProxySettings::Mode ModeOf(const QString& text); // anything unknown is None
QString KindText(ProxySettings::Kind kind);
ProxySettings::Kind KindOf(const QString& text); // anything unknown is Http

// Whether a host name or address can be used as the proxy's host: letters, digits, ".", "-", "_", or an
// IPv6 address (with or without its brackets). Nothing that could change what the proxy address means.
bool ProxyHostValid(const QString& host);

// The proxy as an address to show: "socks5h://user@host:port", never with the password. Empty for
// None, "system" for the environment's.
QString ProxyDisplay(const ProxySettings& proxy);

// Reads --proxy's value: "http://", "https://", "socks5://" or "socks5h://" followed by
// [user[:password]@]host[:port] (user and password percent-encoded); "none" and "system" choose those
// modes. A missing port is 80, 443 or 1080 by the scheme. On failure error says why, without the password.
std::optional<ProxySettings> ParseProxy(const QString& value, QString* error);

// text with the proxy's password (as typed and percent-encoded) replaced by "****", for any text that
// may have passed through the HTTP library or the user's input.
QString MaskProxySecret(QString text, const ProxySettings& proxy);

// Sets up an HTTP library handle (a CURL*) for the proxy: none at all, the environment's (with no_proxy
// honoured), or the given one, checked against caFile when it speaks TLS (empty: the system's roots).
void ApplyProxy(void* curl, const ProxySettings& proxy, const QByteArray& caFile);

// Why a failed transfer failed, when the proxy is the cause: its refusal, its question for a password, an
// answer a SOCKS5 proxy gave. Empty when the proxy is not to blame (or none is used).
QString ProxyFailure(void* curl, int curlCode, const ProxySettings& proxy);

} // namespace ornivex::engine
