// A page of any bytes through the grabber's text steps: decoding, link extraction, resolution, the
// scope and "Contains:" tests and the duplicate test. No crash, no hang (all of it is linear).

#include "engine/urllist.h"
#include "grabber/extractlinks.h"
#include "grabber/listedlines.h"
#include "grabber/pagetext.h"
#include "grabber/processlink.h"

using namespace ornivex::grabber;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString page = DecodePage(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                                    QStringConverter::Utf8);
    const QString start = QStringLiteral("http://www.example.org/dir/page.html");
    const LinkResolver resolver(start);
    QStringList links;
    ExtractLinks(page, start, [&](QStringView value, const QString& base) {
        const std::optional<QString> link =
            base.isEmpty() ? ResolveLink(value, base) : resolver.resolve(value);
        if (!link)
            return true;
        for (const GrabScope scope :
             {GrabScope::AllDomainNames, GrabScope::DomainName, GrabScope::SubdomainNameOnly})
            (void)InScope(*link, start, scope);
        if (PassesFilter(*link, QStringLiteral("HTML")))
            links << *link;
        return true;
    });
    ornivex::engine::UrlList list;
    list.setLines(
        {QStringLiteral("http://www.example.org/a.html"), QStringLiteral("http://www.example.org/b.html")});
    (void)ListedLines(list).take(links);
    return 0;
}
