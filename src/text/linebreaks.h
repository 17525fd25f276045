#pragma once

#include <QChar>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace ornivex::text {

// The texts the program reads and writes break lines at CR LF, LF or a lone CR, whatever system wrote
// them; everything here follows that rule.

inline bool IsLineBreak(QChar c) {
    return c == u'\r' || c == u'\n';
}

// Finds line breaks with one fast scan per break character. View is any text with indexOf(unit, from)
// and size(): a QStringView, a QByteArrayView, or a file's 16-bit units.
template <typename View, typename Char> class BreakFinder {
public:
    BreakFinder(View text, Char cr, Char lf) : m_text(text), m_cr(cr), m_lf(lf) {
        m_crAt = text.indexOf(cr);
        m_lfAt = text.indexOf(lf);
    }

    struct Break {
        qsizetype at; // -1 when there is none
        qsizetype length;
    };
    // The first break at or after from.
    Break next(qsizetype from) {
        if (m_crAt >= 0 && m_crAt < from)
            m_crAt = m_text.indexOf(m_cr, from);
        if (m_lfAt >= 0 && m_lfAt < from)
            m_lfAt = m_text.indexOf(m_lf, from);
        if (m_crAt < 0 && m_lfAt < 0)
            return {-1, 0};
        if (m_crAt < 0 || (m_lfAt >= 0 && m_lfAt < m_crAt))
            return {m_lfAt, 1};
        return {m_crAt, m_lfAt == m_crAt + 1 ? 2 : 1};
    }

private:
    View m_text;
    Char m_cr;
    Char m_lf;
    qsizetype m_crAt;
    qsizetype m_lfAt;
};

// Splits at every break; piece(begin, length) makes one piece. The text after the last break is the last
// piece, empty when the text ends with a break.
template <typename View, typename Char, typename Piece>
void SplitAtBreaks(View text, Char cr, Char lf, Piece piece) {
    BreakFinder finder(text, cr, lf);
    qsizetype pos = 0;
    for (;;) {
        const auto brk = finder.next(pos);
        if (brk.at < 0) {
            piece(pos, text.size() - pos);
            return;
        }
        piece(pos, brk.at - pos);
        pos = brk.at + brk.length;
    }
}

// The pieces of SplitAtBreaks as strings: "a\r\nb\n" gives "a", "b" and "".
QStringList SplitLines(QStringView text);

// The text with every break written as lineBreak. With terminateLast, a text that does not end with a
// break gets one, so that every line is followed by lineBreak; an empty text stays empty.
QString WithBreaks(QStringView text, QStringView lineBreak, bool terminateLast);

} // namespace ornivex::text
