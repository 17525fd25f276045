#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace ornivex::engine {

// One extra request header and the hosts it is sent to. The pattern is a host name ("example.com": that
// host only), "*.example.com" (that host and every name under it), "*" (every host), or empty: the host
// of the address a fetch began with (the command line's headers given without a host).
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

    // The "Name: value" lines for a request to host (lower case), in the order of the rules; origin is the
    // host the fetch began with.
    std::vector<QByteArray> linesFor(const QString& host, const QString& origin) const;

    // Why the header cannot be sent as given (empty when it can): a name that is not a token or that the
    // engine sets itself, a value with a line break or another control character.
    static QString Refusal(const QByteArray& name, const QByteArray& value);
    // Why the host pattern is not one (empty when it is).
    static QString PatternRefusal(const QString& pattern);
    // Whether the value is a secret to be shown masked: credentials, cookies, tokens, keys, passwords.
    static bool IsSecret(const QByteArray& name);
    static bool Matches(const QString& pattern, const QString& host, const QString& origin);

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

// The host of an address in lower case, as the HTTP library reads it; empty when it has none.
QString HostOfAddress(const QString& address);

} // namespace ornivex::engine
