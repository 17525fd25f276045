#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>
#include <functional>
#include <memory>
#include <vector>

namespace ornivex::app {

// A line that would stand for more lines than this is left as it is: a typing slip such as [1-1000000]
// should not bury the list.
inline constexpr quint64 kMostLinesOfOneLine = 100000;

// One line of a URL list read for its groups:
//   [001-120]  numbers, padded with zeros to the wider bound when either bound has a leading zero
//   [a-z]      letters of one case
//   [0-100:5]  either kind with a step above 0; [10-1] counts down
//   {one,two}  the alternatives in order, each of which may hold groups again ({a,b[1-2]})
// Several groups multiply, the leftmost varying slowest. An IPv6 address in the host's place
// (http://[::1]/) is text, not a group. There is no escape: a literal bracket in an address is %5B.
class RangeLine {
public:
    explicit RangeLine(QStringView line);
    ~RangeLine();
    RangeLine(RangeLine&&) noexcept;
    RangeLine& operator=(RangeLine&&) noexcept;

    // Without groups a line stays exactly as it is and nothing is said about it.
    bool hasGroups() const { return m_hasGroups; }
    // Why a line with groups is left as it is (malformed, or too many lines); empty when it expands.
    const QString& problem() const { return m_problem; }
    bool expands() const { return m_hasGroups && m_problem.isEmpty(); }

    // The lines it stands for, counted without making them (saturating at the largest quint64).
    quint64 count() const { return m_count; }
    QString first() const;
    QString last() const;
    // Each line it stands for, in order; the view is valid only during the call.
    void forEach(const std::function<void(QStringView)>& line) const;

    struct Pattern;

private:
    bool m_hasGroups = false;
    QString m_problem;
    quint64 m_count = 1;
    std::unique_ptr<Pattern> m_pattern;
};

// What expanding a whole list would do, gathered line by line before anything changes, so that a preview
// can show it and the change can be applied afterwards to exactly these lines.
class ExpansionPreview {
public:
    // The lines of the list, in order.
    void add(QStringView line);

    qsizetype linesBefore() const { return m_linesBefore; }
    quint64 linesAfter() const { return m_linesAfter; }
    // The lines that expand (their indexes, ascending) and the lines they become.
    const std::vector<qsizetype>& expanding() const { return m_expanding; }
    quint64 madeLines() const { return m_madeLines; }
    // The first and last of the lines made; empty when none expands.
    const QString& firstMade() const { return m_firstMade; }
    const QString& lastMade() const { return m_lastMade; }
    // One text per line left as it is, "line N left as it is: why".
    const QStringList& leftAlone() const { return m_leftAlone; }

private:
    qsizetype m_linesBefore = 0;
    quint64 m_linesAfter = 0;
    std::vector<qsizetype> m_expanding;
    quint64 m_madeLines = 0;
    QString m_firstMade;
    QString m_lastMade;
    QStringList m_leftAlone;
};

// "line N left as it is: why", N counted from 1.
QString LeftAloneText(qsizetype index, const QString& problem);

} // namespace ornivex::app
