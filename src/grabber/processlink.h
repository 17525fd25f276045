#pragma once

// Judging one value that link extraction found: resolution against the base (done on the collector's
// thread), then the scope and "Contains:" tests (done on the UI thread, where the window's fields live;
// the duplicate test is ListedLines').

#include <QString>
#include <QStringView>
#include <optional>

namespace ornivex::grabber {

// The three radio buttons of a grabber window.
enum class GrabScope { AllDomainNames, DomainName, SubdomainNameOnly };

// Resolves values against one base; the parts of the base are worked out once.
class LinkResolver {
public:
    explicit LinkResolver(QString base);

    // The absolute address for a value as written in a page, cut at its fragment; nothing when the value
    // is dropped ("javascript:").
    std::optional<QString> resolve(QStringView value) const;

private:
    QString m_base;
    QString m_siteRoot;
    QString m_baseDir;
    bool m_https;
};

// LinkResolver(base).resolve(value), for a single value.
std::optional<QString> ResolveLink(QStringView value, QStringView base);

// Whether a resolved link lies in the scope chosen, measured against the scope reference (the window's
// URL field at the moment of judging).
bool InScope(QStringView link, QStringView scopeReference, GrabScope scope);

// The "Contains:" test: an empty filter passes everything; otherwise the link must contain the filter,
// ASCII letters compared without their case. The filter is not trimmed.
bool PassesFilter(QStringView link, QStringView filter);

} // namespace ornivex::grabber
