#pragma once

// Judging one value that link extraction found: resolution against the base (done on the collector's
// thread), then the scope and "Contains:" tests and the duplicate test (done on the UI thread, where the
// window's fields and the URL list live).

#include <QString>
#include <QStringList>
#include <QStringView>
#include <initializer_list>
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

// The duplicate test of a batch: the values that are not yet a line of the given lists of lines (the URL
// list's, and those still on their way into it), in their order, each judged against the lines as they
// stand after the ones before it were appended. Lines are compared whole, exactly. Linear in the lines'
// number plus the batch's, not their product.
QStringList WithoutListedLines(std::initializer_list<const QStringList*> lineLists,
                               const QStringList& values);

} // namespace ornivex::grabber
