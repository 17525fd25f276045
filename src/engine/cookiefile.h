#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

namespace ornivex::engine {

// The cookies of a cookies.txt file as browsers export it (tab-separated: domain, include-subdomains
// flag, path, secure, expiry, name, value; "#HttpOnly_" before the domain of an HTTP-only cookie;
// other lines beginning with "#" and blank lines are comments). Each cookie is kept as one line in that
// format, ready for the HTTP library's cookie engine, which offers it only where the domain, path and
// secure rules allow.
struct CookieFile {
    std::vector<QByteArray> lines;
    int skipped = 0; // lines that are neither a comment nor a well-formed cookie

    // The indices in lines of the cookies that a request to host may carry by their domain, in the
    // file's order: those of that very domain, and those of the domains above it that include their
    // subdomains. host is named as the cookie engine compares it (see CookieHostOfAddress). The engine
    // still judges each by its own domain, path and secure rules; handing it only these keeps a fetch's
    // cost to its host's cookies, where the whole file would cost more than its size on every fetch.
    std::vector<qsizetype> candidatesFor(const QByteArray& host) const;

    // Cookies that expired before nowSecs (seconds since the epoch) are left out; 0 is a session cookie.
    static CookieFile Parse(const QByteArray& text, qint64 nowSecs);

    struct Entry {
        qsizetype line;  // index in lines
        bool subdomains; // the include-subdomains flag
    };
    // The cookies by their domain (lower case, without a leading or trailing dot), built by Parse.
    QHash<QByteArray, std::vector<Entry>> byDomain;
};

// The host of an address as the HTTP library's cookie engine compares it with a cookie's domain: lower
// case, an international name in its ASCII form, without a trailing dot or an IPv6 address's brackets;
// empty when the address has none.
QByteArray CookieHostOfAddress(const QString& address);

// Reads and parses the file; nothing, with the reason in error, when it cannot be read.
std::optional<CookieFile> LoadCookieFile(const QString& path, qint64 nowSecs, QString& error);

} // namespace ornivex::engine
