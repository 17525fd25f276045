#pragma once

#include <QByteArray>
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

    // Cookies that expired before nowSecs (seconds since the epoch) are left out; 0 is a session cookie.
    static CookieFile Parse(const QByteArray& text, qint64 nowSecs);
};

// Reads and parses the file; nothing, with the reason in error, when it cannot be read.
std::optional<CookieFile> LoadCookieFile(const QString& path, qint64 nowSecs, QString& error);

} // namespace ornivex::engine
