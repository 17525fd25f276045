/*
 * Expands a line with groups such as [1-10] or {a,b} into the lines it stands for. Parser turns
 * the line into a Pattern, a sequence of text, range and choice items where a choice holds
 * patterns of its own, and works out the count on the way. RangeLine keeps the pattern if it
 * parsed and its count is within kMostLinesOfOneLine. From it Walk() makes all the lines, while
 * Edge() makes just the first or the last, which is what ExpansionPreview uses to sum up a list
 * without expanding it.
 */
#include "app/expandranges.h"

#include <charconv>
#include <limits>

namespace ornivex::app {

namespace {

// Doubles as the sign of a saturated count, which RangeLine tests for to word its message.
constexpr quint64 kUncountable = std::numeric_limits<quint64>::max();
// Bounds that keep a hostile line from recursing deep or parsing for long.
constexpr int kDeepestBraces = 8;
// Counted over the whole line, groups inside braces included.
constexpr int kMostGroups = 256;

// Counts saturate rather than wrap, so that a huge range never passes for a small one.
quint64 Times(quint64 a, quint64 b) {
    // Testing a first keeps the division defined. With a = 2^63 and b = 2, the limit divided by a
    // is 1, so the product saturates.
    return a != 0 && b > kUncountable / a ? kUncountable : a * b;
}

quint64 Plus(quint64 a, quint64 b) {
    return a > kUncountable - b ? kUncountable : a + b;
}

// Bounds and step of one [...] group. It may run downwards: [5-1:2] gives 5, 3, 1. Letters are
// held as their character codes.
struct Range {
    quint64 from = 0;
    quint64 to = 0;
    quint64 step = 1;
    bool letters = false;
    qsizetype width = 0; // zeros pad a number up to it

    bool down() const { return to < from; }
    quint64 count() const {
        // The division drops a last partial step: [0-100:30] has a span of 3 and a count of 4, for
        // 0, 30, 60 and 90. Plus() keeps the full 64-bit range from wrapping to 0.
        const quint64 span = (down() ? from - to : to - from) / step;
        return Plus(span, 1);
    }
    void append(QString& out, quint64 k) const {
        // k must be below count(); then k * step stays within the distance between the bounds and
        // v cannot wrap.
        const quint64 v = down() ? from - k * step : from + k * step;
        if (letters) {
            out += QChar(char16_t(v));
            return;
        }
        // A 64-bit number has at most 20 digits, so to_chars has room enough.
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
        for (qsizetype pad = width - (end - digits); pad > 0; --pad)
            out += u'0';
        out += QLatin1StringView(digits, end - digits);
    }
};

enum class Kind { Text, Range, Choice };

struct Item;

} // namespace

// Items that follow one another, and the product of their counts. The count starts at 1 because a
// pattern without items still stands for one text, the empty one.
struct RangeLine::Pattern {
    std::vector<Item> items;
    quint64 count = 1;
};

namespace {

// kind tells which field counts: text, range or choices.
struct Item {
    Kind kind = Kind::Text;
    QString text;
    Range range;
    std::vector<RangeLine::Pattern> choices;
};

using Pattern = RangeLine::Pattern;

// Takes ASCII digits alone, since from_chars reads no others. Empty is no number, which is how
// [-5] and [1-] are refused.
bool AllDigits(QStringView s) {
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool IsLetter(QStringView s) {
    return s.size() == 1 && ((s[0] >= u'a' && s[0] <= u'z') || (s[0] >= u'A' && s[0] <= u'Z'));
}

// The callers test AllDigits() first, so the failure left to report is a number that does not fit.
bool ParseNumber(QStringView s, quint64& into) {
    const QByteArray latin = s.toLatin1();
    const auto [end, error] = std::from_chars(latin.data(), latin.data() + latin.size(), into);
    return error == std::errc() && end == latin.data() + latin.size();
}

// An IPv6 address as a URL's host holds hexadecimal digits, colons and dots, then perhaps a zone after %.
bool LooksLikeIpv6(QStringView inside) {
    const qsizetype zone = inside.indexOf(u'%');
    const QStringView address = zone < 0 ? inside : inside.first(zone);
    if (!address.contains(u':'))
        return false;
    for (QChar c : address)
        if (!(c == u':' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') ||
              (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// Where a URL's host begins: after the scheme's "//" and any user name, or at the line's start when it
// has no scheme. The run trims every code of 32 or less around a line, so the line's start is after them.
qsizetype HostStart(QStringView line) {
    qsizetype start = 0;
    while (start < line.size() && line[start].unicode() <= 32)
        ++start;
    qsizetype p = start;
    if (p < line.size() && IsLetter(line.sliced(p, 1))) {
        while (p < line.size() &&
               (line[p].isLetterOrNumber() || line[p] == u'+' || line[p] == u'-' || line[p] == u'.') &&
               line[p].unicode() < 128)
            ++p;
        if (line.sliced(p).startsWith(u"://"))
            start = p + 3;
    }
    // The search for "@" stops at the first "/", "?" or "#", so one in the path or query does not
    // move the host.
    qsizetype end = start;
    while (end < line.size() && line[end] != u'/' && line[end] != u'?' && line[end] != u'#')
        ++end;
    const qsizetype at = line.sliced(start, end - start).lastIndexOf(u'@');
    return at < 0 ? start : start + at + 1;
}

QString Quoted(QStringView group) {
    return u'"' + group.toString() + u'"';
}

// The text inside a [...] group; empty when it is a range, else why not.
QString ParseRange(QStringView inside, Range& range) {
    const QString group = Quoted(QString(u'[' + inside.toString() + u']'));
    if (inside.isEmpty())
        return group + QStringLiteral(" is empty");
    const qsizetype colon = inside.indexOf(u':');
    const QStringView bounds = colon < 0 ? inside : inside.first(colon);
    // The first dash splits the bounds. Without one both stay empty and the text falls through to
    // the last message.
    const qsizetype dash = bounds.indexOf(u'-');
    const QStringView a = dash < 0 ? QStringView() : bounds.first(dash);
    const QStringView b = dash < 0 ? QStringView() : bounds.sliced(dash + 1);
    if (AllDigits(a) && AllDigits(b)) {
        if (!ParseNumber(a, range.from) || !ParseNumber(b, range.to))
            return group + QStringLiteral(" holds a number beyond 64 bits");
        const bool padded = (a.size() > 1 && a[0] == u'0') || (b.size() > 1 && b[0] == u'0');
        // A leading zero in either bound turns padding on: [8-010] gives 008, 009, 010. A lone 0
        // does not count, so [0-10] is unpadded.
        range.width = padded ? std::max(a.size(), b.size()) : 0;
    } else if (IsLetter(a) && IsLetter(b)) {
        // Between the two cases lie codes that are not letters, which such a range would run
        // through.
        if (a[0].isLower() != b[0].isLower())
            return group + QStringLiteral(" mixes lower and upper case letters");
        range.letters = true;
        range.from = a[0].unicode();
        range.to = b[0].unicode();
    } else if ((AllDigits(a) && IsLetter(b)) || (IsLetter(a) && AllDigits(b))) {
        return group + QStringLiteral(" mixes a letter and a number");
    } else {
        return group + QStringLiteral(" is not a range such as [1-10], [001-120], [a-z] or [0-100:5]");
    }
    if (colon >= 0) {
        const QStringView step = inside.sliced(colon + 1);
        // The overflow test comes first so that it gets its own message. A step without digits, as
        // in [1-5:], leaves range.step at 1, so the next test looks at the digits again.
        if (AllDigits(step) && !ParseNumber(step, range.step))
            return group + QStringLiteral(" holds a number beyond 64 bits");
        if (!AllDigits(step) || range.step == 0)
            return QStringLiteral("the step of ") + group + QStringLiteral(" is not a whole number above 0");
    }
    return {};
}

// A recursive descent over the line, for one use: all depths share m_pos and m_groups. When
// pattern() gives false, problem says why and the pattern is incomplete.
class Parser {
public:
    explicit Parser(QStringView line) : m_line(line), m_hostAt(HostStart(line)) {}

    // Up to the line's end, or inside braces up to the "," or "}" that ends an alternative.
    bool pattern(Pattern& into, int depth) {
        QString text;
        // Moves the plain text gathered so far into an item. It must run before a group's item is
        // added, or the text would land behind the group.
        const auto flush = [&] {
            if (text.isEmpty())
                return;
            Item item;
            item.text = std::move(text);
            into.items.push_back(std::move(item));
            text = QString();
        };
        while (m_pos < m_line.size()) {
            const QChar c = m_line[m_pos];
            // Outside braces a "," or "}" is ordinary text.
            if (depth > 0 && (c == u',' || c == u'}'))
                break;
            if (c != u'[' && c != u'{') {
                text += c;
                ++m_pos;
                continue;
            }
            if (c == u'[') {
                const qsizetype close = m_line.indexOf(u']', m_pos + 1);
                const QStringView inside =
                    close < 0 ? QStringView() : m_line.sliced(m_pos + 1, close - m_pos - 1);
                if (m_pos == m_hostAt && close > 0 && LooksLikeIpv6(inside)) {
                    text += m_line.sliced(m_pos, close + 1 - m_pos);
                    m_pos = close + 1;
                    continue;
                }
                // Counted before the checks that can fail, because RangeLine drops the problem of
                // a line that has no groups.
                if (!group())
                    return false;
                if (close < 0)
                    return fail(QStringLiteral("\"[\" at column %1 is not closed").arg(m_pos + 1));
                Item item;
                item.kind = Kind::Range;
                if (QString why = ParseRange(inside, item.range); !why.isEmpty())
                    return fail(std::move(why));
                flush();
                into.count = Times(into.count, item.range.count());
                into.items.push_back(std::move(item));
                m_pos = close + 1;
                continue;
            }
            if (!group())
                return false;
            if (depth >= kDeepestBraces)
                return fail(QStringLiteral("braces nest more than %1 deep").arg(kDeepestBraces));
            // Kept for the message, which names the opening brace's column after m_pos has moved
            // on.
            const qsizetype open = m_pos++;
            Item item;
            item.kind = Kind::Choice;
            quint64 count = 0;
            for (;;) {
                Pattern alternative;
                if (!pattern(alternative, depth + 1))
                    return false;
                // Alternatives add up while neighbours multiply: {a,b[1-3]} counts 1 + 3 = 4, and
                // followed by [1-2] it makes 8.
                count = Plus(count, alternative.count);
                item.choices.push_back(std::move(alternative));
                // pattern() also returns true at the line's end, so this test must come before the
                // next character is read.
                if (m_pos >= m_line.size())
                    return fail(QStringLiteral("\"{\" at column %1 is not closed").arg(open + 1));
                if (m_line[m_pos++] == u'}')
                    break;
            }
            // Only "{}" is refused; an empty alternative beside another is kept, so x{,a} gives x
            // and xa.
            if (item.choices.size() == 1 && item.choices[0].items.empty())
                return fail(QStringLiteral("\"{}\" is empty"));
            flush();
            into.count = Times(into.count, count);
            into.items.push_back(std::move(item));
        }
        flush();
        return true;
    }

    bool hasGroups() const { return m_groups > 0; }
    QString problem;

private:
    bool group() {
        if (++m_groups > kMostGroups)
            return fail(QStringLiteral("holds more than %1 groups").arg(kMostGroups));
        return true;
    }
    bool fail(QString why) {
        problem = std::move(why);
        return false;
    }

    QStringView m_line;
    qsizetype m_hostAt;
    qsizetype m_pos = 0;
    int m_groups = 0;
};

// Calls a caller's lambda without copying it or allocating: the rest of a line after a group.
class Next {
public:
    // Holds the address of f, so the callable must outlive this object; Walk() and forEach() pass
    // named locals that last through the call.
    template <typename F>
    explicit Next(const F& f) : m_object(&f), m_call([](const void* o) { (*static_cast<const F*>(o))(); }) {}
    void operator()() const { m_call(m_object); }

private:
    const void* m_object;
    void (*m_call)(const void*);
};

// Builds each line in one buffer, appending a piece and cutting it off again: the work is linear in what
// is made.
void Walk(const Pattern& p, size_t i, QString& out, Next done) {
    // The pattern is used up: done() carries on with whatever follows it, which is the caller's
    // line at the outermost level and the items after the braces inside a choice.
    if (i == p.items.size()) {
        done();
        return;
    }
    const Item& item = p.items[i];
    const qsizetype mark = out.size();
    const auto rest = [&] {
        Walk(p, i + 1, out, done);
    };
    switch (item.kind) {
    case Kind::Text:
        out += item.text;
        rest();
        break;
    case Kind::Range:
        for (quint64 k = 0, n = item.range.count(); k < n; ++k) {
            // Cuts off the previous value before the next is added. The last group varies fastest:
            // a{b,c}[1-2] gives ab1, ab2, ac1, ac2.
            out.truncate(mark);
            item.range.append(out, k);
            rest();
        }
        break;
    case Kind::Choice:
        for (const Pattern& choice : item.choices) {
            out.truncate(mark);
            Walk(choice, 0, out, Next(rest));
        }
        break;
    }
    // Leaves the buffer as long as it was on entry, which the levels above rely on.
    out.truncate(mark);
}

// The first line takes the first value of every group and the last line the last, so no walk is
// needed. The last value is the last one reached: 90 for [0-100:30]. The parser gives a choice at
// least one alternative, so front() and back() are valid.
void Edge(const Pattern& p, QString& out, bool last) {
    for (const Item& item : p.items) {
        switch (item.kind) {
        case Kind::Text:
            out += item.text;
            break;
        case Kind::Range:
            item.range.append(out, last ? item.range.count() - 1 : 0);
            break;
        case Kind::Choice:
            Edge(last ? item.choices.back() : item.choices.front(), out, last);
            break;
        }
    }
}

} // namespace

RangeLine::RangeLine(QStringView line) {
    // Most lines of a long list have no group at all: nothing is made for them.
    if (!line.contains(u'[') && !line.contains(u'{'))
        return;
    auto pattern = std::make_unique<Pattern>();
    Parser parser(line);
    const bool parsed = parser.pattern(*pattern, 0);
    m_hasGroups = parser.hasGroups();
    // A line whose one bracket is an IPv6 host ends here and counts as plain, with no problem set.
    if (!m_hasGroups)
        return;
    if (!parsed) {
        m_problem = parser.problem;
        return;
    }
    m_count = pattern->count;
    if (m_count > kMostLinesOfOneLine) {
        m_problem = m_count == kUncountable
                        ? QStringLiteral("it stands for more lines than can be counted, more than %1")
                              .arg(kMostLinesOfOneLine)
                        : QStringLiteral("it stands for %1 lines, more than %2")
                              .arg(m_count)
                              .arg(kMostLinesOfOneLine);
        return;
    }
    m_pattern = std::move(pattern);
}

// Defaulted here, where Pattern is a complete type, as destroying an owned one requires.
RangeLine::~RangeLine() = default;
RangeLine::RangeLine(RangeLine&&) noexcept = default;
RangeLine& RangeLine::operator=(RangeLine&&) noexcept = default;

QString RangeLine::first() const {
    QString out;
    if (m_pattern)
        Edge(*m_pattern, out, false);
    return out;
}

QString RangeLine::last() const {
    QString out;
    if (m_pattern)
        Edge(*m_pattern, out, true);
    return out;
}

void RangeLine::forEach(const std::function<void(QStringView)>& line) const {
    if (!m_pattern)
        return;
    // One buffer serves all the lines, so the view a caller gets holds during that call alone; a
    // line to be kept must be copied.
    QString out;
    const auto done = [&] {
        line(out);
    };
    Walk(*m_pattern, 0, out, Next(done));
}

void ExpansionPreview::add(QStringView line) {
    const qsizetype index = m_linesBefore++;
    const RangeLine range(line);
    if (!range.expands()) {
        if (range.hasGroups())
            m_leftAlone << LeftAloneText(index, range.problem());
        m_linesAfter = Plus(m_linesAfter, 1);
        return;
    }
    // Tested before the index is added below, so the first line made is taken from the first line
    // that expands.
    if (m_expanding.empty())
        m_firstMade = range.first();
    m_lastMade = range.last();
    m_expanding.push_back(index);
    m_madeLines = Plus(m_madeLines, range.count());
    m_linesAfter = Plus(m_linesAfter, range.count());
}

QString LeftAloneText(qsizetype index, const QString& problem) {
    // The problem goes in last because it can quote the line: a "%" in it is then not taken for a
    // place.
    return QStringLiteral("line %1 left as it is: %2").arg(index + 1).arg(problem);
}

} // namespace ornivex::app
