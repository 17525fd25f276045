#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ornivex::engine {

// Where a request goes: its scheme and host (lower case, as the HTTP library reads the address) and its
// port (the scheme's own when the address names none). The host is empty when the address has none.
struct Origin {
    QString scheme;
    QString host;
    long port = 0;

    bool operator==(const Origin&) const = default;
};

// One extra request header and the hosts it is sent to. The pattern is a host name ("example.com": that
// host only), "*.example.com" (that host and every name under it), "*" (every host), or empty: the
// origin a fetch began with, its scheme, host and port (the command line's headers given without a
// host), so that such a header reaches no other server of the same host either.
struct HeaderRule {
    QString pattern;
    QByteArray name;
    QByteArray value;

    bool operator==(const HeaderRule&) const = default;
};

// The extra headers of the program, written one a line as "PATTERN Name: value" (the command line's
// "Name: value" has no pattern). Every rule passed the checks below when it was entered.
class HeaderRules {
public:
    HeaderRules() = default;
    explicit HeaderRules(std::vector<HeaderRule> rules) : m_rules(std::move(rules)) {}

    const std::vector<HeaderRule>& rules() const { return m_rules; }
    bool empty() const { return m_rules.empty(); }

    // The "Name: value" lines for a request to to, in the order of the rules; origin is where the fetch
    // began.
    std::vector<QByteArray> linesFor(const Origin& to, const Origin& origin) const;

    // Why the header cannot be sent as given (empty when it can): a name that is not a token or that the
    // engine sets itself, a value with a line break or another control character.
    static QString Refusal(const QByteArray& name, const QByteArray& value);
    // Why the host pattern is not one (empty when it is).
    static QString PatternRefusal(const QString& pattern);
    // Whether the value is a secret to be shown masked: credentials, cookies, tokens, keys, passwords.
    static bool IsSecret(const QByteArray& name);
    static bool Matches(const QString& pattern, const Origin& to, const Origin& origin);

    // One rule of text as written above; withPattern false reads "Name: value" with an empty pattern. The
    // pattern is kept in lower case.
    static std::optional<HeaderRule> ParseRule(const QString& text, bool withPattern, QString& error);
    static QString FormatRule(const HeaderRule& rule);

    // The rules of a headers file: blank lines and lines beginning with "#" are skipped, as are rules that
    // do not pass the checks (their line numbers go to refused).
    static HeaderRules ParseFile(const QByteArray& text, QStringList* refused = nullptr);
    QByteArray toFile() const;

private:
    std::vector<HeaderRule> m_rules;
};

// The origin of an address, as the HTTP library reads it; its host is empty when it has none.
Origin OriginOfAddress(const QString& address);

} // namespace ornivex::engine
