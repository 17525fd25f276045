#include "grabber/processlink.h"

#include "grabber/asciifold.h"
#include "grabber/urltext.h"
#include "text/linebreaks.h"

#include <algorithm>

namespace ornivex::grabber {

namespace {

using text::IsLineBreak;

// Every list line holds one address, so a value that runs over several lines (a sitemap's <loc> written
// on a line of its own, an attribute value wrapped by an editor) is taken as the address it spells: its
// blanks at both ends and its line breaks and tabs go. Values on one line stay exactly as written.
QString OneLine(QStringView value) {
    if (std::none_of(value.begin(), value.end(), IsLineBreak))
        return value.toString();
    QString line;
    line.reserve(value.size());
    for (QChar c : value.trimmed())
        if (!IsLineBreak(c) && c != u'\t')
            line += c;
    return line;
}

} // namespace

LinkResolver::LinkResolver(QString base)
    : m_base(std::move(base)), m_siteRoot(SiteRoot(m_base)), m_baseDir(BaseDir(m_base)),
      m_https(m_base.startsWith(QStringLiteral("https:"))) {
}

std::optional<QString> LinkResolver::resolve(QStringView written) const {
    QString value = OneLine(written);
    // Protocol-relative: the scheme of the base.
    if (value.startsWith(QStringLiteral("//")) && value.size() > 2)
        value.replace(0, 2, m_https ? QStringLiteral("https://") : QStringLiteral("http://"));
    // Only the lower-case form is dropped; "JavaScript:" is glued onto the folder like any relative value.
    if (value.startsWith(QStringLiteral("javascript:")))
        return std::nullopt;

    if (value.startsWith(u'/'))
        value.prepend(m_siteRoot);
    else if (value == QStringLiteral("."))
        value = m_baseDir;
    else if (value == QStringLiteral("..") || value.startsWith(QStringLiteral("../")))
        value = ResolveParent(value, m_base);
    else if (!value.startsWith(QStringLiteral("http://")) && !value.startsWith(QStringLiteral("https://")))
        value.prepend(m_baseDir);

    if (const qsizetype hash = value.indexOf(u'#'); hash >= 0)
        value.truncate(hash);
    return value;
}

std::optional<QString> ResolveLink(QStringView value, QStringView base) {
    return LinkResolver(base.toString()).resolve(value);
}

bool InScope(QStringView link, QStringView scopeReference, GrabScope scope) {
    switch (scope) {
    case GrabScope::AllDomainNames:
        return true;
    case GrabScope::DomainName:
        return StripScheme(DomainRoot(link)) == StripScheme(DomainRoot(scopeReference));
    case GrabScope::SubdomainNameOnly:
        return StripScheme(SiteRoot(link)) == StripScheme(SiteRoot(scopeReference));
    }
    return false;
}

bool PassesFilter(QStringView link, QStringView filter) {
    if (filter.isEmpty())
        return true;
    return AsciiLowered(link).contains(AsciiLowered(filter));
}

} // namespace ornivex::grabber
