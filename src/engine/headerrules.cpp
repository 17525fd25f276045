/*
 * Parses, checks, matches and writes the extra request headers. Text goes through the pattern and
 * header checks before it becomes a rule; for each request, the rules whose pattern fits the
 * target origin then become header lines. Matching compares strings exactly, so it relies on
 * patterns and hosts both being in lower case: the parser lowers the one, the address reader the
 * other.
 */
#include "engine/headerrules.h"

#include <QRegularExpression>
#include <algorithm>
#include <curl/curl.h>
#include <memory>

namespace ornivex::engine {

namespace {

// The headers the engine sets itself, or that describe the connection or the message rather than the
// request: a second copy would contradict the engine's own or break the transfer.
constexpr const char* kEngineOwned[] = {
    "host",
    "user-agent",
    "accept",
    "accept-encoding",
    "range",
    "if-range",
    "if-match",
    "if-none-match",
    "if-modified-since",
    "if-unmodified-since",
    "content-length",
    "transfer-encoding",
    "connection",
    "keep-alive",
    "proxy-connection",
    "te",
    "trailer",
    "upgrade",
    "expect",
    "cookie",
};

// Looked for anywhere inside a lower-cased name, so "X-Api-Key" and "Authorization" both count, as
// does any longer word that happens to contain one.
constexpr const char* kSecretWords[] = {"auth", "cookie", "token", "key", "secret", "password", "session"};

bool isTokenChar(char ch) {
    return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
           QByteArrayView("!#$%&'*+-.^_`|~").contains(ch);
}

} // namespace

// The first failing check gives the message, and an empty string means the header passed. The name
// is compared in lower case because header names ignore case, so "HOST" is refused like "host".
QString HeaderRules::Refusal(const QByteArray& name, const QByteArray& value) {
    if (name.isEmpty())
        return QStringLiteral("The header has no name");
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
        return QStringLiteral("A header name holds only letters, digits and !#$%&'*+-.^_`|~");
    const QByteArray lower = name.toLower();
    if (std::any_of(std::begin(kEngineOwned), std::end(kEngineOwned),
                    [&](const char* owned) { return lower == owned; }))
        return QStringLiteral("Ornivex sets the header \"%1\" itself").arg(QString::fromLatin1(name));
    if (value.trimmed().isEmpty())
        return QStringLiteral("The header has no value");
    // Without the uchar cast, bytes of UTF-8 text from 0x80 up would be negative where char is
    // signed, and would be refused as control characters. A tab is allowed.
    if (std::any_of(value.begin(), value.end(),
                    [](char ch) { return (uchar(ch) < 0x20 && ch != '\t') || ch == 0x7f; }))
        return QStringLiteral("A header value cannot hold a line break or another control character");
    return {};
}

QString HeaderRules::PatternRefusal(const QString& pattern) {
    // Built once and kept. Labels begin and end with a letter or digit and a star stands only at
    // the front: "*.a-b.com" passes, "a.*.com" and "-a.com" do not. An IPv6 address needs its
    // brackets.
    static const QRegularExpression host(
        QStringLiteral(
            R"(^(\*|(\*\.)?[a-z0-9]([a-z0-9-]*[a-z0-9])?(\.[a-z0-9]([a-z0-9-]*[a-z0-9])?)*|\[[0-9a-f:.]+\])$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (!host.match(pattern).hasMatch())
        return QStringLiteral("\"%1\" is not a host name, \"*.\" and a host name, or \"*\"").arg(pattern);
    return {};
}

bool HeaderRules::IsSecret(const QByteArray& name) {
    const QByteArray lower = name.toLower();
    return std::any_of(std::begin(kSecretWords), std::end(kSecretWords),
                       [&](const char* word) { return lower.contains(word); });
}

// An origin without a host matches nothing, not even "*", so an address that could not be read
// gets no extra headers.
bool HeaderRules::Matches(const QString& pattern, const Origin& to, const Origin& origin) {
    const QString& host = to.host;
    if (host.isEmpty())
        return false;
    if (pattern.isEmpty())
        return to == origin;
    if (pattern == u'*')
        return true;
    if (pattern.startsWith(QStringLiteral("*."))) {
        const QStringView domain = QStringView(pattern).mid(2);
        // The dot before the domain must be there: for "*.example.com", "a.example.com" has it at
        // index 13 - 11 - 1 = 1, while "badexample.com" has "d" at index 2 and fails. A host that
        // ends with the domain without equalling it is longer, so the index is never negative.
        return host == domain || (host.endsWith(domain) && host.at(host.size() - domain.size() - 1) == u'.');
    }
    return host == pattern;
}

std::vector<QByteArray> HeaderRules::linesFor(const Origin& to, const Origin& origin) const {
    std::vector<QByteArray> lines;
    for (const HeaderRule& rule : m_rules)
        if (Matches(rule.pattern, to, origin))
            lines.push_back(rule.name + ": " + rule.value);
    return lines;
}

// On success error is left empty, since the last check assigns its empty result to it.
std::optional<HeaderRule> HeaderRules::ParseRule(const QString& text, bool withPattern, QString& error) {
    HeaderRule rule;
    // Checked before trimming, which would quietly take a line break at either end away.
    if (std::any_of(text.begin(), text.end(),
                    [](QChar ch) { return (ch < u' ' && ch != u'\t') || ch == u'\x7f'; })) {
        error = QStringLiteral("A header cannot hold a line break or another control character");
        return std::nullopt;
    }
    QString header = text.trimmed();
    if (withPattern) {
        // The first space ends the pattern, so "example.com X-A: 1" gives "example.com" and "X-A:
        // 1".
        const qsizetype space = header.indexOf(u' ');
        if (space < 0) {
            error = QStringLiteral("Write a host, a space and then \"Name: value\"");
            return std::nullopt;
        }
        rule.pattern = header.left(space).toLower();
        header = header.mid(space + 1).trimmed();
        error = PatternRefusal(rule.pattern);
        if (!error.isEmpty())
            return std::nullopt;
    }
    // Only the first colon separates, so a value may hold more of them. The name is not trimmed
    // before its colon: "X-A : 1" is refused for the space in it.
    const qsizetype colon = header.indexOf(u':');
    if (colon < 0) {
        error = QStringLiteral("Write the header as \"Name: value\"");
        return std::nullopt;
    }
    rule.name = header.left(colon).toUtf8();
    rule.value = header.mid(colon + 1).trimmed().toUtf8();
    error = Refusal(rule.name, rule.value);
    if (!error.isEmpty())
        return std::nullopt;
    return rule;
}

QString HeaderRules::FormatRule(const HeaderRule& rule) {
    const QString header = QString::fromUtf8(rule.name + ": " + rule.value);
    return rule.pattern.isEmpty() ? header : rule.pattern + u' ' + header;
}

HeaderRules HeaderRules::ParseFile(const QByteArray& text, QStringList* refused) {
    std::vector<HeaderRule> rules;
    const QStringList lines = QString::fromUtf8(text).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        // A Windows line ending would otherwise make the parser refuse every line, since it counts
        // the carriage return as a control character.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#'))
            continue;
        QString error;
        if (std::optional<HeaderRule> rule = ParseRule(line, true, error))
            rules.push_back(std::move(*rule));
        else if (refused)
            refused->append(QStringLiteral("line %1: %2").arg(i + 1).arg(error));
    }
    return HeaderRules(std::move(rules));
}

QByteArray HeaderRules::toFile() const {
    QByteArray text;
    for (const HeaderRule& rule : m_rules)
        text += FormatRule(rule).toUtf8() + '\n';
    return text;
}

Origin OriginOfAddress(const QString& address) {
    // The handle is freed on every return path. Schemes that libcurl does not support are still
    // parsed rather than rejected.
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> u(curl_url(), &curl_url_cleanup);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, address.toUtf8().constData(), CURLU_NON_SUPPORT_SCHEME) !=
                  CURLUE_OK)
        return {};
    const auto part = [&u](CURLUPart which, unsigned int flags) {
        char* text = nullptr;
        if (curl_url_get(u.get(), which, &text, flags) != CURLUE_OK)
            return QString();
        // The text is libcurl's own allocation, so it is copied into a QString before being
        // released.
        const QString result = QString::fromUtf8(text).toLower();
        curl_free(text);
        return result;
    };
    Origin origin{part(CURLUPART_SCHEME, 0), part(CURLUPART_HOST, 0), 0};
    // The scheme's own port when the address names none: http://host/ and http://host:80/ are one origin.
    origin.port = part(CURLUPART_PORT, CURLU_DEFAULT_PORT).toLong();
    // A missing port reads as an empty string and so as 0. That happens for a scheme without a
    // known default port; clearing the host then keeps every rule from matching.
    if (origin.scheme.isEmpty() || origin.port <= 0)
        origin.host.clear();
    return origin;
}

} // namespace ornivex::engine
