#include "grabber/urltext.h"

#include "text/slash.h"

namespace ornivex::grabber {

namespace {

const QString kHttp = QStringLiteral("http://");
const QString kHttps = QStringLiteral("https://");

// The length of the address's prefix, or 0 when it has neither.
qsizetype PrefixLength(QStringView u) {
    if (u.startsWith(kHttp))
        return kHttp.size();
    if (u.startsWith(kHttps))
        return kHttps.size();
    return 0;
}

// The position of the first "/" after the prefix, the address's last character left out; -1 when there
// is none. The last character is left out so that "http://host/" counts as an address without a path.
qsizetype HostEnd(QStringView u, qsizetype prefix) {
    const qsizetype length = u.size() - prefix - 1;
    if (length <= 0)
        return -1;
    const qsizetype slash = u.sliced(prefix, length).indexOf(u'/');
    return slash < 0 ? -1 : prefix + slash;
}

// u up to its host (with the prefix); u itself when it has no path.
QStringView CutHost(QStringView u, qsizetype prefix) {
    const qsizetype end = HostEnd(u, prefix);
    return end < 0 ? u : u.first(end);
}

} // namespace

QString StripScheme(QStringView u) {
    const qsizetype prefix = PrefixLength(u);
    return prefix ? u.sliced(prefix).toString() : QString();
}

QString SiteRoot(QStringView u) {
    const qsizetype prefix = PrefixLength(u);
    if (!prefix)
        return {};
    return text::WithoutTrailingSlash(CutHost(u, prefix));
}

QString DomainRoot(QStringView u) {
    const qsizetype prefix = PrefixLength(u);
    if (!prefix)
        return {};
    const QStringView h = CutHost(u, prefix);
    const qsizetype lastDot = h.lastIndexOf(u'.');
    const qsizetype d = lastDot < 0 ? -1 : h.first(lastDot).lastIndexOf(u'.');
    if (d < 0)
        return text::WithoutTrailingSlash(h);
    QString result = h.first(prefix).toString();
    result.append(h.sliced(d + 1));
    return text::WithoutTrailingSlash(result);
}

QString BaseDir(QStringView b) {
    const qsizetype prefix = PrefixLength(b);
    if (!prefix)
        return {};
    if (HostEnd(b, prefix) >= 0)
        return b.first(b.lastIndexOf(u'/') + 1).toString();
    return SiteRoot(b) + u'/';
}

QString ResolveParent(QStringView v, QStringView b) {
    const QString root = SiteRoot(b);
    QStringView s = v;
    QStringView d = b;
    bool atRoot = false; // d stands for root + "/"
    while (s.startsWith(u"..")) {
        if (!atRoot) {
            const qsizetype last = d.lastIndexOf(u'/');
            d = last < 0 ? QStringView() : d.first(last);
            d = d.first(d.lastIndexOf(u'/') + 1);
            atRoot = d.size() < root.size();
        }
        // Once at the root, every further ".." stays there: the root and "/" have the root's length
        // plus one, and climbing from them always falls below it again.
        s = s.sliced(2);
        if (s.startsWith(u'/'))
            s = s.sliced(1);
    }
    QString result = atRoot ? root + u'/' : d.toString();
    result.append(s);
    return result;
}

QString NormalizeStartUrl(const QString& t) {
    QString result = t;
    if (!result.contains(u'.'))
        result += QStringLiteral(".com");
    if (!result.startsWith(QStringLiteral("http")))
        result.prepend(kHttp);
    return result;
}

} // namespace ornivex::grabber
