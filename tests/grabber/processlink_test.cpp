// Resolution, scope, "Contains:" and duplicate tests of grabbed values, and the address text functions.
#include "engine/urllist.h"
#include "grabber/listedlines.h"
#include "grabber/processlink.h"
#include "grabber/urltext.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

using namespace ornivex::grabber;

namespace {

// Stands in for an empty optional, so one text comparison covers both outcomes and a failure
// prints which of the two came back. No row may expect this text as a real address.
constexpr const char* kDropped = "<dropped>";

struct Resolution {
    const char* base;
    const char* value;
    const char* result; // kDropped when the value is dropped
};

// The last segment is a file name, so relative values land beside it: "page2.html" takes the place
// of "index.html" under /guide/.
const char* const kDocs = "https://docs.example.org/guide/index.html";

const Resolution kResolutions[] = {
    {kDocs, "page2.html", "https://docs.example.org/guide/page2.html"},
    {kDocs, "sub/a.html", "https://docs.example.org/guide/sub/a.html"},
    {kDocs, "/about", "https://docs.example.org/about"},
    {kDocs, "//cdn.example.net/lib.js", "https://cdn.example.net/lib.js"},
    {kDocs, "../img/a.png", "https://docs.example.org/img/a.png"},
    {kDocs, "../../../x.html", "https://docs.example.org/x.html"}, // never above the site root
    {kDocs, "..", "https://docs.example.org/"},
    {kDocs, ".", "https://docs.example.org/guide/"},
    {kDocs, "#top", "https://docs.example.org/guide/"},
    {kDocs, "?q=1", "https://docs.example.org/guide/?q=1"},
    {kDocs, "", "https://docs.example.org/guide/"},
    {kDocs, "https://blog.example.org/post#c3", "https://blog.example.org/post"},
    {kDocs, "javascript:void(0)", kDropped},
    {kDocs, "JavaScript:void(0)", "https://docs.example.org/guide/JavaScript:void(0)"},
    {kDocs, "ftp://files.example.org/a", "https://docs.example.org/guide/ftp://files.example.org/a"},
    {kDocs, "mailto:someone", "https://docs.example.org/guide/mailto:someone"}, // from a src attribute
    {"", "mailto:someone", "mailto:someone"}, // from an href attribute: no base
    {kDocs, "//", "https://docs.example.org//"},
    {kDocs, "HTTP://example.org/a", "https://docs.example.org/guide/HTTP://example.org/a"},
    {kDocs, "...", "https://docs.example.org/guide/..."},
    {kDocs, "../..../x", "https://docs.example.org/x"},
    {"http://docs.example.org/a/", "//cdn.example.net/x", "http://cdn.example.net/x"},
    {"http://example.org", "a.html", "http://example.org/a.html"},
    {"http://example.org", ".", "http://example.org/"},
    {"http://example.org", "../a.html", "http://example.org/a.html"},
    {"http://example.org/", "a.html", "http://example.org/a.html"},
    {"https://example.org/dir", "a.html", "https://example.org/a.html"}, // the last segment is a file
    {"https://example.org/dir/", "a.html", "https://example.org/dir/a.html"},
    {"https://example.org/a/b/c.html?x=1/2", "a.html", "https://example.org/a/b/c.html?x=1/a.html"},
    {"https://example.org/a/b/c.html", "/x", "https://example.org/x"},
    // A value spread over lines (a sitemap entry on lines of its own) is the address it spells.
    {kDocs, "\r\n    https://docs.example.org/a.html\r\n  ", "https://docs.example.org/a.html"},
    {kDocs, "\r\n  b.html\r\n", "https://docs.example.org/guide/b.html"},
    {kDocs, "c d.html", "https://docs.example.org/guide/c d.html"}, // one line: kept as written
    {kDocs, " e.html ", "https://docs.example.org/guide/ e.html "},
};

// Adds nothing to the gtest base, which hands the test one table row at a time through GetParam.
class Resolve : public ::testing::TestWithParam<Resolution> {};

// The expected texts are compared whole, so a changed slash, space or letter case in a result
// fails its row.
TEST_P(Resolve, GivesTheAddressOfTheTable) {
    const Resolution& r = GetParam();
    // ResolveLink takes the value first and the base second, the reverse of the order in a table
    // row. Both are texts, so a swap would still compile.
    const std::optional<QString> result = ResolveLink(QString::fromUtf8(r.value), QString::fromUtf8(r.base));
    EXPECT_EQ(result.value_or(kDropped), QString::fromUtf8(r.result));
}

// The test body above runs only through this line. Each row becomes a test of its own, numbered by
// its position, so a row inserted in the middle shifts the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Values, Resolve, ::testing::ValuesIn(kResolutions));

// One row pairs a function with an input, so functions of this exact signature can share one table
// and one loop.
struct TextCase {
    QString (*function)(QStringView);
    const char* input;
    const char* result;
};

const TextCase kTexts[] = {
    {StripScheme, "http://a.example/x", "a.example/x"},
    {StripScheme, "https://a.example/x", "a.example/x"},
    {StripScheme, "ftp://a.example/x", ""},
    {StripScheme, "HTTPS://a.example/x", ""},
    {SiteRoot, "https://docs.example.org/guide/index.html", "https://docs.example.org"},
    {SiteRoot, "http://example.org/", "http://example.org"},
    {SiteRoot, "http://example.org", "http://example.org"},
    {SiteRoot, "http://localhost/x", "http://localhost"},
    {SiteRoot, "mailto:someone", ""},
    {SiteRoot, "http://", "http:/"},
    {DomainRoot, "https://shop.example.co.uk/a", "https://co.uk"},
    {DomainRoot, "http://192.168.1.20/x", "http://1.20"},
    {DomainRoot, "http://localhost/x", "http://localhost"},
    {DomainRoot, "https://docs.example.org:8080/a", "https://example.org:8080"},
    {DomainRoot, "http://example.org/", "http://example.org"},
    {DomainRoot, "example.org", ""},
    {BaseDir, "http://example.org", "http://example.org/"},
    {BaseDir, "https://example.org/a/b", "https://example.org/a/"},
    {BaseDir, "", ""},
};

TEST(AddressText, FunctionsGiveTheirTableResults) {
    for (const TextCase& c : kTexts)
        EXPECT_EQ(c.function(QString::fromUtf8(c.input)), QString::fromUtf8(c.result)) << c.input;
}

TEST(AddressText, NormalizeStartUrlCompletesTypedAddresses) {
    const std::pair<const char*, const char*> cases[] = {
        {"example.org", "http://example.org"},
        {"example", "http://example.com"},
        {"https://example.org/docs/", "https://example.org/docs/"},
        {"http://localhost", "http://localhost.com"},
        {"HTTP://example.org", "http://HTTP://example.org"},
        {"  example.org", "http://  example.org"},
        {"httpbin", "httpbin.com"},
    };
    for (const auto& [typed, completed] : cases)
        EXPECT_EQ(NormalizeStartUrl(QString::fromUtf8(typed)), QString::fromUtf8(completed)) << typed;
}

// The base has two directories to leave, b and c. The first two steps use them up and the
// remaining 19,998 must change nothing, over a value of some 60,000 characters.
TEST(AddressText, ManyParentStepsStayAtTheSiteRoot) {
    QString value;
    for (int i = 0; i < 20000; ++i)
        value += QStringLiteral("../");
    EXPECT_EQ(ResolveParent(value + QStringLiteral("x"), QStringLiteral("https://a.example/b/c/d.html")),
              QStringLiteral("https://a.example/x"));
}

// Holds the expected answer for two of the scopes; AllDomainNames needs no field because it
// accepts each link in the table.
struct ScopeCase {
    const char* link;
    bool domainName;
    bool subdomainNameOnly;
};

// The scheme plays no part, as the http row shows, but the port does: "docs.example.org:8080"
// belongs to the domain "example.org:8080" and so fails both tests. "Docs" fails only the stricter
// test, since the domain test looks at "example.org" alone.
const ScopeCase kScopes[] = {
    {"https://docs.example.org/a", true, true},
    {"http://docs.example.org/a", true, true},
    {"https://blog.example.org/a", true, false},
    {"https://example.org/a", true, false},
    {"https://Docs.example.org/a", true, false}, // hosts are compared case-sensitively
    {"https://docs.example.org:8080/a", false, false},
    {"https://docs.example.com/a", false, false},
    {"mailto:someone", false, false},
};

TEST(Scope, TestsHoldAgainstTheScopeReference) {
    const QString reference = QStringLiteral("https://docs.example.org/guide/");
    for (const ScopeCase& c : kScopes) {
        const QString link = QString::fromUtf8(c.link);
        EXPECT_TRUE(InScope(link, reference, GrabScope::AllDomainNames)) << c.link;
        EXPECT_EQ(InScope(link, reference, GrabScope::DomainName), c.domainName) << c.link;
        EXPECT_EQ(InScope(link, reference, GrabScope::SubdomainNameOnly), c.subdomainNameOnly) << c.link;
    }
}

// Such a link has no site root, as the "mailto:someone" row of kTexts shows, and two texts without
// one count as equal. Against an http reference the same kind of link fails, as in kScopes.
TEST(Scope, LinksWithoutAnHttpPrefixPassOnlyAReferenceWithoutOne) {
    EXPECT_TRUE(InScope(u"mailto:a", u"news:b", GrabScope::DomainName));
    EXPECT_TRUE(InScope(u"mailto:a", u"news:b", GrabScope::SubdomainNameOnly));
    // A two-label suffix makes every host under it one domain.
    EXPECT_TRUE(InScope(u"https://other.co.uk/", u"https://shop.example.co.uk/a", GrabScope::DomainName));
}

TEST(Filter, ContainsFoldsAsciiLettersOnly) {
    EXPECT_TRUE(PassesFilter(u"https://example.org/Docs/A.pdf", u"PDF"));
    EXPECT_FALSE(PassesFilter(u"https://example.org/a.html", u"PDF"));
    // An empty filter text lets the address through.
    EXPECT_TRUE(PassesFilter(u"https://example.org/a.html", u""));
    // A single space is a real search text and is not trimmed away: it is found in "a b.html" but
    // not in "ab.html".
    EXPECT_TRUE(PassesFilter(u"https://example.org/a b.html", u" "));
    EXPECT_FALSE(PassesFilter(u"https://example.org/ab.html", u" "));
    // The accented capital lies outside ASCII and is not folded onto its small letter. The next
    // check differs only in that letter and passes, because CAF still folds to caf.
    EXPECT_FALSE(PassesFilter(u"https://example.org/caf\u00e9", u"CAF\u00c9"));
    EXPECT_TRUE(PassesFilter(u"https://example.org/caf\u00e9", u"CAF\u00e9"));
}

// The URL list's lines for a text, as the window's list holds them, judged against values.
QStringList WithoutLinesOf(const QString& text, const QStringList& values) {
    ornivex::engine::UrlList list;
    // Made before the text is set, so the lines reach it as a change of the list. ListEdges covers
    // the other order, a list that already holds lines.
    ListedLines listed(list);
    list.setText(text);
    return listed.take(values);
}

TEST(Duplicates, WholeLinesMatchExactlyAndEachValueSeesThoseBeforeIt) {
    const QString list = QStringLiteral("https://a.example/1\nhttps://a.example/2 \nHTTPS://A.EXAMPLE/3\n");
    const QStringList values = {"https://a.example/1", "https://a.example/2", "https://a.example/3",
                                "https://a.example/4", "https://a.example/4", "https://a.example/",
                                "https://a.example/2 "};
    EXPECT_EQ(WithoutLinesOf(list, values), (QStringList{"https://a.example/2", "https://a.example/3",
                                                         "https://a.example/4", "https://a.example/"}));
}

TEST(Duplicates, ListEdges) {
    // Values on their way into the list count as lines too.
    ornivex::engine::UrlList list;
    list.setLines({"a"});
    ListedLines listed(list);
    // Taking a value also marks it as waiting, and the next check depends on that, hence the
    // ASSERT.
    ASSERT_EQ(listed.take({"b"}), QStringList{"b"}); // waiting
    // "a" is a line of the list, "b" is still waiting, and the second "c" repeats the first one of
    // the same call.
    EXPECT_EQ(listed.take({"a", "b", "c", "c"}), QStringList{"c"});
    EXPECT_EQ(WithoutLinesOf("", {"", "a"}), (QStringList{"", "a"}));
    EXPECT_EQ(WithoutLinesOf("a", {"a", "b"}), QStringList{"b"}); // last line without a break
    EXPECT_EQ(WithoutLinesOf("a\n", {""}), QStringList{""});      // a final break adds no line
    // An empty line between two others does count as a line, unlike the end of a text after its
    // final break.
    EXPECT_EQ(WithoutLinesOf("a\n\nb", {"", "b"}), QStringList{});
}

// The counts follow every change of the list, whoever makes it, one block at a time.
TEST(Duplicates, TheCountsFollowEveryChangeOfTheList) {
    ornivex::engine::UrlList list;
    list.setText("a\nb\na\n");
    ListedLines listed(list);
    list.replaceBlocks(0, 1, {"c"}); // one of the two "a" goes
    // "a" is still refused because its count fell from two to one, not to zero. "d" is new and
    // waits from here on.
    EXPECT_EQ(listed.take({"a", "b", "c", "d"}), QStringList{"d"});
    list.replaceBlocks(2, 1, {});    // the other one too
    list.replaceBlocks(1, 1, {"d"}); // "d" arrives while it waits
    // Ends the waiting of "d", which by now is refused as a line of the list instead.
    listed.arrived({"d"});
    EXPECT_EQ(listed.take({"a", "b", "d"}), (QStringList{"a", "b"}));
    listed.dropWaiting(); // dropped values are taken again
    EXPECT_EQ(listed.take({"a", "b"}), (QStringList{"a", "b"}));
    // The count may run past the last block; it then reaches to the end.
    list.replaceBlocks(0, 99, {}); // everything: one empty block, no line
    listed.dropWaiting();
    EXPECT_EQ(listed.take({"", "c", "d"}), (QStringList{"", "c", "d"}));
}

} // namespace
