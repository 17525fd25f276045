// Link extraction on page fragments and on real documentation pages.
#include "grabber/extractlinks.h"
#include "grabber/processlink.h"
#include "qtprinters.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace ornivex::grabber;

namespace {

const QString kStart = QStringLiteral("https://s.example/dir/p.html");

// Each value found, with "|" and the base when the base is not the start URL.
QStringList Found(const QString& page) {
    QStringList found;
    ExtractLinks(page, kStart, [&](QStringView value, const QString& base) {
        found.append(base == kStart ? value.toString() : value.toString() + u'|' + base);
        return true;
    });
    return found;
}

struct Fragment {
    const char* name;
    const char* page;
    QStringList found;
};

const Fragment kFragments[] = {
    {"NoMarker", "<p>plain text, <b>bold</b>, href and src as words</p>", {}},
    {"AllKindsInPassOrder",
     R"(<a href="a.html">A</a> <img src="i.png"> <img data-src="lazy.png"> <a href='b.html'>B</a>)",
     {"a.html", "i.png", "lazy.png", "b.html"}},
    {"CapitalsFoundValueKept", R"(<A HREF="Docs/Index.html">)", {"Docs/Index.html"}},
    {"MailtoInHrefHasNoBase", R"(<a href="MAILTO:someone">)", {"MAILTO:someone|"}},
    {"MailtoInSrcKeepsTheBase", R"(<img src="mailto:someone">)", {"mailto:someone"}},
    {"EmptyValue", R"(<a href="">x</a>)", {""}},
    {"UnterminatedAtTheEnd", R"(<a href="x.html">x</a> <a href="never)", {"x.html", ""}},
    {"UnterminatedLocAtTheEnd", "<loc>https://s.example/a", {"", ""}},
    {"LocWithLineBreaksAndIndentation",
     "<url>\r\n  <loc>\r\n    https://s.example/a\r\n  </loc>\r\n</url>",
     {"\r\n    https://s.example/a\r\n  ", "\r\n    https://s.example/a\r\n  "}},
    {"BlanksAroundEqualsOrNoQuotes", R"(<a href = "x.html"> <a href=x.html> <a	href="tab.html">)", {}},
    {"SrcNotInsideDataSrcOrSrcset", R"(<img data-src="d.png" srcset="s.png 2x">)", {"d.png"}},
    // Every scan starts from the whole page: the image before the links is found.
    {"EveryScanSeesTheWholePage",
     R"(<img src="top.png"><a href="1.html"><a href="2.html">)",
     {"1.html", "2.html", "top.png"}},
    {"QuotesOfTheOtherKindInsideAValue",
     R"(<a href="it's.html"> <a href='say "hi".html'>)",
     {"it's.html", "say \"hi\".html"}},
    {"LinkAndBaseElementsAreCandidates",
     R"(<base href="https://elsewhere.example/"><link href="style.css"><script src="app.js"></script>)",
     {"https://elsewhere.example/", "style.css", "app.js"}},
    // A sitemap's entries are found in both passes.
    {"SitemapEntriesTwice",
     "<loc>https://s.example/1</loc><loc>https://s.example/2</loc>",
     {"https://s.example/1", "https://s.example/2", "https://s.example/1", "https://s.example/2"}},
    {"MarkerOnlyPartly", R"(<a href)", {}},
    {"MarkersBackToBack", R"( href=" href=")", {" href="}},
    {"ValueWithEntitiesAndEscapesUntouched",
     R"(<a href="a&amp;b%20c.html?x=1&#38;y">)",
     {"a&amp;b%20c.html?x=1&#38;y"}},
};

class ExtractFragment : public ::testing::TestWithParam<Fragment> {};

TEST_P(ExtractFragment, HandsOnTheValuesInOrder) {
    EXPECT_EQ(Found(QString::fromUtf8(GetParam().page)), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Pages, ExtractFragment, ::testing::ValuesIn(kFragments),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Extract, StopsWhenTheReceiverSaysSo) {
    int calls = 0;
    ExtractLinks(QStringLiteral(R"(<a href="1"><a href="2"><a href="3">)"), kStart,
                 [&](QStringView, const QString&) { return ++calls < 2; });
    EXPECT_EQ(calls, 2);
}

TEST(Extract, NonAsciiCaseFoldingDoesNotMakeAMarker) {
    // The Kelvin sign folds to "k" under Unicode rules; only A to Z fold here.
    EXPECT_EQ(Found(QStringLiteral(u"<a HRE\u0130=\"x\"> <a hre\u212a=\"y\"> <a hreF=\"z\">")),
              QStringList{"z"});
}

QString Fixture(const char* name) {
    QFile file(QStringLiteral(ORNIVEX_GRABBER_FIXTURES "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

struct WholePage {
    const char* page;
    const char* links; // what the reference reading of the rules hands on, one per line
    const char* startUrl;
};

class ExtractPage : public ::testing::TestWithParam<WholePage> {};

// The links that a crawl hands on for a real page, as the reference reading of the rules lists them.
TEST_P(ExtractPage, ResolvedLinksMatchTheReference) {
    const QString start = QString::fromUtf8(GetParam().startUrl);
    QString page = Fixture(GetParam().page);
    page.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
    QStringList links;
    ExtractLinks(page, start, [&](QStringView value, const QString& base) {
        if (std::optional<QString> link = ResolveLink(value, base))
            links.append(*link);
        return true;
    });
    QStringList expected = Fixture(GetParam().links).split(u'\n');
    expected.removeLast(); // after the final line break
    EXPECT_EQ(links, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, ExtractPage,
    ::testing::Values(WholePage{"libffi-size-and-alignment.html", "libffi-size-and-alignment.links",
                                "https://docs.example.org/libffi/Size-and-Alignment.html"},
                      WholePage{"libxslt-api-index.html", "libxslt-api-index.links",
                                "http://docs.example.org/libxslt/html/index.html"}));

} // namespace
