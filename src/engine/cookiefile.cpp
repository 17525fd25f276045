#include "engine/cookiefile.h"

#include <QFile>
#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace ornivex::engine {

namespace {

constexpr QByteArrayView kHttpOnly = "#HttpOnly_";
// Browsers export far fewer; a bigger file is not a cookie file.
constexpr qint64 kMostBytes = 64 * 1024 * 1024;

bool isFlag(const QByteArray& field) {
    return field == "TRUE" || field == "FALSE";
}

// Nothing that would end the line or the field in the HTTP library's reader, and no other control byte.
bool plain(const QByteArray& field) {
    return std::none_of(field.begin(), field.end(), [](char ch) { return uchar(ch) < 0x20 || ch == 0x7f; });
}

// A cookie's domain or a request's host as the index keys them. The cookie engine drops a domain's
// leading dot and compares without regard to case; the trailing dot and the brackets go too, so that
// the index never holds back a cookie the engine would send (it may offer one the engine then refuses).
QByteArray domainKey(QByteArray name) {
    if (name.startsWith('[') && name.endsWith(']'))
        name = name.mid(1, name.size() - 2);
    if (name.startsWith('.'))
        name.remove(0, 1);
    if (name.endsWith('.'))
        name.chop(1);
    return name.toLower();
}

} // namespace

std::vector<qsizetype> CookieFile::candidatesFor(const QByteArray& host) const {
    std::vector<qsizetype> found;
    QByteArray domain = domainKey(host);
    // The host itself takes every cookie of its domain; each domain above it, those that include
    // their subdomains.
    for (bool exact = true; !domain.isEmpty(); exact = false) {
        if (const auto it = byDomain.constFind(domain); it != byDomain.cend())
            for (const Entry& entry : *it)
                if (exact || entry.subdomains)
                    found.push_back(entry.line);
        const qsizetype dot = domain.indexOf('.');
        if (dot < 0)
            break;
        domain = domain.mid(dot + 1);
    }
    // In the file's order, as the cookie engine would have received them from the whole file.
    std::sort(found.begin(), found.end());
    return found;
}

CookieFile CookieFile::Parse(const QByteArray& text, qint64 nowSecs) {
    CookieFile file;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const bool httpOnly = line.startsWith(kHttpOnly);
        if (line.trimmed().isEmpty() || (line.startsWith('#') && !httpOnly))
            continue;
        QList<QByteArray> fields = line.mid(httpOnly ? kHttpOnly.size() : 0).split('\t');
        if (fields.size() == 6) // a cookie without a value
            fields.append(QByteArray());
        bool numeric = false;
        const qint64 expires = fields.size() == 7 ? fields[4].toLongLong(&numeric) : 0;
        const bool wellFormed = numeric && expires >= 0 && !fields[0].isEmpty() && isFlag(fields[1]) &&
                                fields[2].startsWith('/') && isFlag(fields[3]) && !fields[5].isEmpty() &&
                                std::all_of(fields.begin(), fields.end(), plain);
        if (!wellFormed) {
            ++file.skipped;
            continue;
        }
        if (expires != 0 && expires <= nowSecs)
            continue;
        file.byDomain[domainKey(fields[0])].push_back({qsizetype(file.lines.size()), fields[1] == "TRUE"});
        file.lines.push_back((httpOnly ? kHttpOnly.toByteArray() : QByteArray()) + fields.join('\t'));
    }
    return file;
}

std::optional<CookieFile> LoadCookieFile(const QString& path, qint64 nowSecs, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMostBytes) {
        error = QStringLiteral("The file is too large for a cookies file");
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return CookieFile::Parse(text, nowSecs);
}

QByteArray CookieHostOfAddress(const QString& address) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, address.toUtf8().constData(),
                           CURLU_NON_SUPPORT_SCHEME | CURLU_GUESS_SCHEME) != CURLUE_OK)
        return {};
    char* host = nullptr;
    // The engine compares the ASCII form of an international name; without it, the name as written.
    if (curl_url_get(u.get(), CURLUPART_HOST, &host, CURLU_PUNYCODE) != CURLUE_OK &&
        curl_url_get(u.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK)
        return {};
    const QByteArray result = domainKey(host);
    curl_free(host);
    return result;
}

} // namespace ornivex::engine
