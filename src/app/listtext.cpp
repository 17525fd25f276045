/*
 * Turns the bytes of a text into a QString and back, and evens out its line breaks. Reading looks
 * for a byte order mark first and otherwise takes the bytes as ANSI, which on a UTF-8 system means
 * UTF-8 with windows-1252 to fall back on. Writing puts mark, text and CR LF breaks into one
 * buffer that the caller owns and may reuse. The writer and the in-place LF conversion both walk
 * the text with BreakFinder, which counts CR LF, a lone CR or a lone LF as one break.
 */
#include "app/listtext.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cstring>

namespace ornivex::app {

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");
constexpr QByteArrayView kUtf16LEMark("\xFF\xFE");
constexpr QByteArrayView kUtf16BEMark("\xFE\xFF");

QStringConverter::Encoding Resolved(QStringConverter::Encoding ansi) {
    return AnsiIsUtf8(ansi) ? QStringConverter::Utf8 : ansi;
}

// Decodes with the mark kept as characters: the caller has already removed the one it detected.
QString Decode(QByteArrayView bytes, QStringConverter::Encoding encoding) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// Finds line breaks with one fast scan per break character.
class BreakFinder {
public:
    // Both positions are cached and searched again only once they fall behind from, so from must
    // not go back between calls. A text without CR is scanned for it once, not again at each LF.
    explicit BreakFinder(QStringView text)
        : m_text(text), m_cr(text.indexOf(u'\r')), m_lf(text.indexOf(u'\n')) {}

    struct Break {
        qsizetype at; // -1 when there is none
        qsizetype length;
    };
    // The first break at or after from.
    Break next(qsizetype from) {
        if (m_cr >= 0 && m_cr < from)
            m_cr = m_text.indexOf(u'\r', from);
        if (m_lf >= 0 && m_lf < from)
            m_lf = m_text.indexOf(u'\n', from);
        if (m_cr < 0 && m_lf < 0)
            return {-1, 0};
        if (m_cr < 0 || (m_lf >= 0 && m_lf < m_cr))
            return {m_lf, 1};
        // In "a\r\nb" the CR is at 1 and the LF at 2, which gives {1, 2}; "\n\r" counts as two
        // breaks.
        return {m_cr, m_lf == m_cr + 1 ? 2 : 1};
    }

private:
    QStringView m_text;
    qsizetype m_cr;
    qsizetype m_lf;
};

} // namespace

bool AnsiIsUtf8(QStringConverter::Encoding ansi) {
    if (ansi == QStringConverter::Utf8)
        return true;
    if (ansi != QStringConverter::System)
        return false;
    // Found out once per process: a UTF-8 system encodes é as the two bytes C3 A9, a single-byte
    // code page cannot.
    static const bool systemIsUtf8 = [] {
        QStringEncoder encoder(QStringConverter::System);
        return QByteArray(encoder(u"\u00e9")) == "\xC3\xA9";
    }();
    return systemIsUtf8;
}

QString DecodeAnsi(QByteArrayView bytes, QStringConverter::Encoding ansi) {
    if (!AnsiIsUtf8(ansi))
        return Decode(bytes, ansi);
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    QString text = utf8(bytes);
    // One malformed sequence sends the whole text through the fallback: the bytes 63 61 66 E9 73
    // are not UTF-8 and become "cafés".
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("windows-1252");
    // Qt may lack this converter, while Latin-1 is built in.
    if (!windows1252.isValid())
        return Decode(bytes, QStringConverter::Latin1);
    return windows1252(bytes);
}

DetectedText DecodeDetectingMark(QByteArrayView bytes, QStringConverter::Encoding ansi) {
    if (bytes.startsWith(kUtf8Mark))
        return {Decode(bytes.sliced(kUtf8Mark.size()), QStringConverter::Utf8), ListEncoding::Utf8};
    if (bytes.startsWith(kUtf16LEMark))
        return {Decode(bytes.sliced(kUtf16LEMark.size()), QStringConverter::Utf16LE), ListEncoding::Utf16LE};
    if (bytes.startsWith(kUtf16BEMark))
        return {Decode(bytes.sliced(kUtf16BEMark.size()), QStringConverter::Utf16BE), ListEncoding::Utf16BE};
    return {DecodeAnsi(bytes, ansi), ListEncoding::Ansi};
}

// With terminateLast, "a\nb" in UTF-16LE takes 2 bytes of mark, 2 + 4 for the first line and 2 + 4
// for the second, 14 in all.
void EncodeWithCrLf(QStringView text, ListEncoding encoding, QStringConverter::Encoding ansi,
                    bool terminateLast, QByteArray& out, bool* lossless) {
    QByteArrayView mark;
    QStringConverter::Encoding converter = Resolved(ansi);
    switch (encoding) {
    case ListEncoding::Utf8:
        mark = kUtf8Mark;
        converter = QStringConverter::Utf8;
        break;
    case ListEncoding::Utf16LE:
        mark = kUtf16LEMark;
        converter = QStringConverter::Utf16LE;
        break;
    case ListEncoding::Utf16BE:
        mark = kUtf16BEMark;
        converter = QStringConverter::Utf16BE;
        break;
    case ListEncoding::Ansi:
        break;
    }
    QStringEncoder encoder(converter);
    const QByteArray eol = QStringEncoder(converter)(u"\r\n");

    // Room for the text and a few breaks, or what the last call left; grown when the breaks need more.
    out.resize(std::max(out.capacity(), mark.size() + encoder.requiredSpace(text.size()) + 4 * eol.size()));
    qsizetype used = 0;
    // most is an upper bound for what write may store. Growing comes before the pointer is taken,
    // since a resize can move the buffer.
    auto append = [&](auto write, qsizetype most) {
        if (used + most > out.size())
            out.resize(std::max(2 * out.size(), used + most));
        used = write(out.data() + used) - out.constData();
    };
    auto appendBytes = [&](QByteArrayView bytes) {
        append([bytes](char* p) { return std::copy(bytes.begin(), bytes.end(), p); }, bytes.size());
    };
    auto appendText = [&](QStringView part) {
        append([&](char* p) { return encoder.appendToBuffer(p, part); }, encoder.requiredSpace(part.size()));
    };

    appendBytes(mark);
    BreakFinder finder(text);
    qsizetype pos = 0;
    bool endsWithBreak = false;
    while (pos < text.size()) {
        const BreakFinder::Break brk = finder.next(pos);
        if (brk.at < 0) {
            appendText(text.sliced(pos));
            endsWithBreak = false;
            break;
        }
        appendText(text.sliced(pos, brk.at - pos));
        appendBytes(eol);
        pos = brk.at + brk.length;
        endsWithBreak = true;
    }
    // An empty text gets no break, so only the mark, if the encoding has one, is written.
    if (terminateLast && !text.isEmpty() && !endsWithBreak)
        appendBytes(eol);
    // Cuts off the spare room but keeps the capacity for the next call.
    out.truncate(used);
    if (lossless)
        *lossless = !encoder.hasError();
}

void ToLfBreaks(QString& text, bool terminateLast) {
    const qsizetype size = text.size();
    bool endsWithBreak = size > 0 && (text.back() == u'\n' || text.back() == u'\r');
    // Without a CR there is nothing to convert, and the shared string is not detached.
    if (text.contains(u'\r')) {
        // Compacts in place: the write position never passes the read position.
        QChar* base = text.data();
        BreakFinder finder(QStringView(base, size));
        qsizetype pos = 0;
        qsizetype written = 0;
        while (pos < size) {
            const BreakFinder::Break brk = finder.next(pos);
            const qsizetype end = brk.at < 0 ? size : brk.at;
            // Source and target can overlap, hence memmove. "a\r\nb\rc" shrinks from 6 to 5
            // characters.
            std::memmove(base + written, base + pos, (end - pos) * sizeof(QChar));
            written += end - pos;
            if (brk.at < 0)
                break;
            base[written++] = u'\n';
            pos = brk.at + brk.length;
        }
        text.truncate(written);
    }
    if (terminateLast && size > 0 && !endsWithBreak)
        text += u'\n';
}

} // namespace ornivex::app
