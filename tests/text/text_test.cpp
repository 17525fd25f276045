#include "text/linebreaks.h"
#include "text/marks.h"
#include "text/replacerange.h"
#include "text/slash.h"
#include "text/trim.h"

#include <gtest/gtest.h>
#include <vector>

namespace text = ornivex::text;

// CR LF, LF and a lone CR each break a line once; CR CR LF is two breaks.
TEST(Text, LineBreaks) {
    struct Case {
        const char16_t* text;
        QStringList lines;
        const char16_t* asCrLf;      // every break as CR LF, one after the last line
        const char16_t* asLfUnended; // every break as LF, nothing added
    };
    const Case cases[] = {
        {u"", {""}, u"", u""},
        {u"a", {"a"}, u"a\r\n", u"a"},
        {u"a\r\nb\rc\nd", {"a", "b", "c", "d"}, u"a\r\nb\r\nc\r\nd\r\n", u"a\nb\nc\nd"},
        {u"a\n", {"a", ""}, u"a\r\n", u"a\n"},
        {u"\r\r\n\n", {"", "", "", ""}, u"\r\n\r\n\r\n", u"\n\n\n"},
        {u"a\n\rb", {"a", "", "b"}, u"a\r\n\r\nb\r\n", u"a\n\nb"},
    };
    for (const Case& c : cases) {
        const QString in = QString::fromUtf16(c.text);
        SCOPED_TRACE(in.toStdString());
        EXPECT_EQ(text::SplitLines(in), c.lines);
        EXPECT_EQ(text::WithBreaks(in, u"\r\n", true), QString::fromUtf16(c.asCrLf));
        EXPECT_EQ(text::WithBreaks(in, u"\n", false), QString::fromUtf16(c.asLfUnended));
        // The same breaks in bytes.
        const QByteArray bytes = in.toUtf8();
        QStringList pieces;
        text::SplitAtBreaks(QByteArrayView(bytes), '\r', '\n', [&](qsizetype begin, qsizetype length) {
            pieces.append(QString::fromUtf8(bytes.sliced(begin, length)));
        });
        EXPECT_EQ(pieces, c.lines);
    }
    EXPECT_TRUE(text::IsLineBreak(u'\r'));
    EXPECT_TRUE(text::IsLineBreak(u'\n'));
    EXPECT_FALSE(text::IsLineBreak(u'\t'));
}

// Trimming takes every code up to 32 (controls included) from both ends, nothing inside.
TEST(Text, TrimControl) {
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"", u""},
        {u" \t\r\n\x01\x1f", u""},
        {u"\x01 a b\x7f \x00", u"a b\x7f"},
        {u"\u00a0a\u00a0", u"\u00a0a\u00a0"}, // a no-break space is above 32
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(text::TrimControl(QString::fromUtf16(in)), QString::fromUtf16(out));
    EXPECT_EQ(text::TrimControl(QStringView(u"\0x\0", 3)), QStringLiteral("x"));
}

TEST(Text, MarksAndSlashes) {
    EXPECT_EQ(text::WithoutUtf8Mark("\xEF\xBB\xBF"
                                    "a\xEF\xBB\xBF"),
              QByteArrayView("a\xEF\xBB\xBF"));
    EXPECT_EQ(text::WithoutUtf8Mark("\xEF\xBB"
                                    "a"),
              QByteArrayView("\xEF\xBB"
                             "a"));
    EXPECT_EQ(text::kUtf16LEMark, QByteArrayView("\xFF\xFE"));
    EXPECT_EQ(text::kUtf16BEMark, QByteArrayView("\xFE\xFF"));

    const std::tuple<QString, QString, QString> cases[] = {
        // text, with one slash at the end, without the one at its end
        {"", "/", ""},
        {"/", "/", ""},
        {"a/b", "a/b/", "a/b"},
        {"a/b//", "a/b//", "a/b/"},
    };
    for (const auto& [in, with, without] : cases) {
        EXPECT_EQ(text::WithTrailingSlash(in), with);
        EXPECT_EQ(text::WithoutTrailingSlash(in), without);
    }
}

// Replacing a range grows, shrinks or keeps the list; out-of-range bounds are clamped.
TEST(Text, ReplaceRange) {
    struct Case {
        qsizetype first, removed;
        QList<int> items;
        QList<int> result;
    };
    const Case cases[] = {
        {1, 1, {7, 8}, {0, 7, 8, 2, 3}}, {1, 2, {7}, {0, 7, 3}},     {0, 4, {}, {}},
        {2, 0, {7}, {0, 1, 7, 2, 3}},    {-3, 1, {7}, {7, 1, 2, 3}}, {9, 5, {7}, {0, 1, 2, 3, 7}},
        {3, 9, {7, 8}, {0, 1, 2, 7, 8}},
    };
    for (const Case& c : cases) {
        QList<int> list{0, 1, 2, 3};
        text::ReplaceRange(list, c.first, c.removed, c.items);
        // As std::vector: QList<int>'s == hands memcmp a null block for an empty list, which UBSan reports.
        EXPECT_EQ(std::vector<int>(list.begin(), list.end()),
                  std::vector<int>(c.result.begin(), c.result.end()))
            << c.first << " " << c.removed;
    }
}
