// Lines holding ranges and alternatives: what each stands for, which are left as they are and why, and
// what a whole list would become.

#include "app/expandranges.h"
#include "qtprinters.h"

#include <gtest/gtest.h>

namespace ornivex::app {
namespace {

// One row of the table. The loop looks at problem first and at count second, so a count of 0 means
// a plain line only when problem is empty.
struct Case {
    const char* name;
    QString line;
    // Expanding: every line made (when few) or only the count and the first and last.
    QStringList made;
    quint64 count = 0; // 0: the line has no group and stays as it is
    QString first;
    QString last;
    // Left as it is: a part of the reason.
    QString problem;
};

// The four kinds of case, so that the table holds only their data.
Case Lines(const char* name, const QString& line, const QStringList& made) {
    // front() and back() need a list that is not empty, so a row made here names at least one
    // line.
    return {name, line, made, quint64(made.size()), made.front(), made.back(), {}};
}
Case Counted(const char* name, const QString& line, quint64 count, const QString& first,
             const QString& last) {
    // With made left empty the loop skips the comparison of the whole list, but still checks the
    // count and both ends.
    return {name, line, {}, count, first, last, {}};
}
Case Same(const char* name, const QString& line) {
    return {name, line, {}, 0, {}, {}, {}};
}
Case Left(const char* name, const QString& line, const QString& problem) {
    // The count is 0 here as well; the text in problem is what tells this row from one made by
    // Same.
    return {name, line, {}, 0, {}, {}, problem};
}

// Collects what forEach hands out, in its order. Each view is copied into a string of its own, so
// the list does not depend on the view after the callback returns.
QStringList Made(const RangeLine& range) {
    QStringList lines;
    range.forEach([&](QStringView line) { lines << line.toString(); });
    return lines;
}

TEST(ExpandRanges, EachLineStandsForItsLinesOrIsLeftAloneWithAReason) {
    // The largest value of an unsigned 64-bit number. As both bounds it gives one line, and a walk
    // must stop there without stepping past it. From 0 up to it there are 18446744073709551616
    // values, one more than a quint64 can count.
    const QString max = QStringLiteral("18446744073709551615");
    // Some of the sums behind the rows: "[0-100:5]" gives 100 / 5 + 1 = 21 lines. "[0-10:3]" has
    // room for three whole steps, so it gives four lines and ends at 9, as 12 would pass the
    // bound. Groups side by side multiply, so "[1-1000]/[1-1000]" stands for 1000000 lines, while
    // alternatives in one pair of braces add up, so "{[1-60000],[1-60000]}" stands for 120000. The
    // limit is inclusive: 100000 lines still expand and 100001 do not.
    const Case cases[] = {
        // Padding: the wider bound's width when either bound has a leading zero.
        Lines("padded", "img[001-003].jpg", {"img001.jpg", "img002.jpg", "img003.jpg"}),
        Counted("padded to the wider bound", "img[001-120].jpg", 120, "img001.jpg", "img120.jpg"),
        Counted("padded by the upper bound", "[1-010]", 10, "001", "010"),
        Counted("unpadded", "img[1-120].jpg", 120, "img1.jpg", "img120.jpg"),
        Counted("a lone zero is no padding", "[0-10]", 11, "0", "10"),
        Lines("padded and counting down", "[10-08]", {"10", "09", "08"}),
        // Steps.
        Counted("a step", "[0-100:5]", 21, "0", "100"),
        Lines("a step that misses the end", "[0-10:3]", {"0", "3", "6", "9"}),
        Lines("a step wider than the range", "[1-3:5]", {"1"}),
        Lines("letters with a step", "[a-z:5]", {"a", "f", "k", "p", "u", "z"}),
        Lines("counting down with a step", "[10-0:5]", {"10", "5", "0"}),
        Lines("one value", "x[7-7]", {"x7"}),
        Lines("the largest number", "[" + max + "-" + max + "]", {max}),
        // Letters.
        Lines("lower case", "[a-c].txt", {"a.txt", "b.txt", "c.txt"}),
        Lines("upper case", "[X-Z]", {"X", "Y", "Z"}),
        Lines("letters counting down", "[c-a]", {"c", "b", "a"}),
        // Alternatives, and several groups: the leftmost varies slowest.
        Lines("alternatives", "http://h/{one,two}.png", {"http://h/one.png", "http://h/two.png"}),
        Lines("an empty alternative", "f{,.bak}", {"f", "f.bak"}),
        Lines("a single alternative", "{a}", {"a"}),
        Lines("two ranges", "[1-2][a-b]", {"1a", "1b", "2a", "2b"}),
        Lines("alternatives then a range", "{x,y}/[1-2]", {"x/1", "x/2", "y/1", "y/2"}),
        Lines("spaces kept", "  a[1-2] ", {"  a1 ", "  a2 "}),
        // Nested.
        Lines("a range inside alternatives", "{a,b[1-2]}", {"a", "b1", "b2"}),
        Lines("alternatives inside alternatives", "{x,{y,z}w}", {"x", "yw", "zw"}),
        Lines("nested, then more", "{a,b[1-2]}-{c,d}", {"a-c", "a-d", "b1-c", "b1-d", "b2-c", "b2-d"}),
        Lines("nested eight deep", "{{{{{{{{a,b}}}}}}}}", {"a", "b"}),
        // IPv6 hosts are text.
        Same("IPv6 host", "http://[::1]/"),
        Same("IPv6 host with a zone and a port", "http://[fe80::1%25eth0]:8080/x"),
        Same("IPv6 host after a user", "https://me@[2001:db8::7]/f"),
        Same("IPv6 host without a scheme", "[::1]:8080/x"),
        Same("IPv4 in IPv6", "http://[::ffff:192.0.2.1]/"),
        Lines("IPv6 host and a range", "http://[::1]:8080/img[1-2].jpg",
              {"http://[::1]:8080/img1.jpg", "http://[::1]:8080/img2.jpg"}),
        Lines("a range as the host", "http://[a-b].test/", {"http://a.test/", "http://b.test/"}),
        // No group at all: exactly as it is.
        Same("plain", "http://127.0.0.1/a.txt"),
        Same("empty", ""),
        Same("stray closers", "http://h/a]b}c,d"),
        // The limit.
        Counted("exactly at the limit", "[1-100000]", 100000, "1", "100000"),
        Left("one over the limit", "[1-100001]", "it stands for 100001 lines, more than 100000"),
        Left("over the limit by multiplying", "[1-1000]/[1-1000]", "1000000 lines"),
        Left("over the limit by alternatives", "{[1-60000],[1-60000]}", "120000 lines"),
        Left("beyond counting", "[0-" + max + "]", "more lines than can be counted"),
        Left("beyond counting twice", "[0-" + max + "][0-" + max + "]", "than can be counted"),
        // Malformed.
        Left("unclosed bracket", "img[1-5.jpg", "\"[\" at column 4 is not closed"),
        Left("unclosed brace", "x/{a,b", "\"{\" at column 3 is not closed"),
        Left("unclosed inner brace", "{a,{b}", "\"{\" at column 1 is not closed"),
        Left("empty brackets", "a[]b", "\"[]\" is empty"),
        Left("empty braces", "a{}b", "\"{}\" is empty"),
        Left("a letter to a number", "[a-9]", "\"[a-9]\" mixes a letter and a number"),
        Left("a number to a letter", "[1-z]", "mixes a letter and a number"),
        Left("mixed case", "[a-Z]", "\"[a-Z]\" mixes lower and upper case letters"),
        Left("a step of zero", "[1-2:0]", "the step of \"[1-2:0]\" is not a whole number above 0"),
        Left("a step that is no number", "[1-2:x]", "is not a whole number above 0"),
        Left("a negative step", "[1-9:-1]", "is not a whole number above 0"),
        Left("a bound beyond 64 bits", "[1-18446744073709551616]", "holds a number beyond 64 bits"),
        Left("a step beyond 64 bits", "[1-2:99999999999999999999]", "beyond 64 bits"),
        Left("no range", "?a[abc]=1", "\"[abc]\" is not a range"),
        Left("half a range", "[-5]", "\"[-5]\" is not a range"),
        Left("words", "[ab-cd]", "is not a range"),
        Left("a range inside a range", "[1-[2-3]]", "\"[1-[2-3]\" is not a range"),
        Left("IPv6 outside the host", "http://h/[::1]", "\"[::1]\" is not a range"),
        Left("nested nine deep", "{{{{{{{{{a}}}}}}}}}", "braces nest more than 8 deep"),
        Left("too many groups", QString("{a}").repeated(257), "more than 256 groups"),
        Left("a good group before a bad one", "[1-2]{a", "\"{\" at column 6 is not closed"),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RangeLine range(c.line);
        if (!c.problem.isEmpty()) {
            // A malformed or oversized group still counts as a group, which sets such a line apart
            // from plain text.
            EXPECT_TRUE(range.hasGroups());
            EXPECT_FALSE(range.expands());
            // Columns in the reasons count from 1: in "img[1-5.jpg" the bracket is the fourth
            // character. In "{a,{b}" the only closer belongs to the inner brace, so the outer one
            // at column 1 is named.
            EXPECT_TRUE(range.problem().contains(c.problem)) << range.problem().toStdString();
            // Nothing is handed out for a line with a problem, not even for the good group in
            // "[1-2]{a".
            EXPECT_TRUE(Made(range).isEmpty());
            continue;
        }
        if (c.count == 0) {
            EXPECT_FALSE(range.hasGroups());
            EXPECT_TRUE(range.problem().isEmpty()) << range.problem().toStdString();
            continue;
        }
        // A failure here leaves the whole test, later rows included, before front() and back()
        // below could meet an empty list.
        ASSERT_TRUE(range.expands()) << range.problem().toStdString();
        EXPECT_EQ(range.count(), c.count);
        const QStringList made = Made(range);
        // The count is worked out apart from the walk through forEach, so the two are held against
        // each other.
        EXPECT_EQ(quint64(made.size()), c.count);
        if (!c.made.isEmpty()) {
            EXPECT_EQ(made, c.made);
        }
        EXPECT_EQ(range.first(), c.first);
        EXPECT_EQ(range.last(), c.last);
        // This ties first() and last() to the order of the walk, also for rows that do not list
        // their lines.
        EXPECT_EQ(made.front(), range.first());
        EXPECT_EQ(made.back(), range.last());
    }
}

// What a list would become: counts, the first and last lines made, and the lines left alone by number,
// with every other line kept in its place.
TEST(ExpandRanges, APreviewCountsTheWholeListAndNamesTheLinesLeftAlone) {
    ExpansionPreview preview;
    const QString lines[] = {
        "http://127.0.0.1/plain",
        "http://127.0.0.1/a[1-3]",
        "http://[::1]/",
        "http://127.0.0.1/[a-9]",
        "",
        "http://127.0.0.1/{x,y}",
        "[1-200000]",
    };
    for (const QString& line : lines)
        preview.add(line);
    EXPECT_EQ(preview.linesBefore(), 7);
    EXPECT_EQ(preview.expanding(), (std::vector<qsizetype>{1, 5}));
    // Three lines from "a[1-3]" and two from "{x,y}".
    EXPECT_EQ(preview.madeLines(), 5u);
    // The five lines made and the five kept: of seven lines two are replaced, and the empty line
    // and both lines with a problem stay.
    EXPECT_EQ(preview.linesAfter(), 5u + 5u);
    EXPECT_EQ(preview.firstMade(), "http://127.0.0.1/a1");
    // The last line made comes from the sixth line, since the seventh is over the limit and makes
    // none.
    EXPECT_EQ(preview.lastMade(), "http://127.0.0.1/y");
    EXPECT_EQ(preview.leftAlone(),
              (QStringList{"line 4 left as it is: \"[a-9]\" mixes a letter and a number",
                           "line 7 left as it is: it stands for 200000 lines, more than 100000"}));

    ExpansionPreview nothing;
    nothing.add(u"http://127.0.0.1/plain");
    EXPECT_TRUE(nothing.expanding().empty());
    EXPECT_EQ(nothing.linesAfter(), 1u);
    EXPECT_TRUE(nothing.firstMade().isEmpty());
    EXPECT_TRUE(nothing.leftAlone().isEmpty());
}

} // namespace
} // namespace ornivex::app
