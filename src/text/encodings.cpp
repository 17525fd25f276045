/*
 * Converts list files between bytes and text and works out which encoding a file is in.
 * SplitListFile settles the encoding, takes off the mark and cuts the bytes into lines; a
 * LineCodec for that encoding then decodes them, as JoinDecoded does, or encodes edited ones.
 * EncodeWithCrLf goes from a whole text to bytes in one pass. A codec's converters keep an error
 * count between calls, so its methods reset them before each line; a codec is therefore not to be
 * shared between threads without a lock.
 */
#include "text/encodings.h"

#include "text/linebreaks.h"
#include "text/marks.h"

#include <algorithm>

namespace ornivex::text {

namespace {

using text::kUtf16BEMark;
using text::kUtf16LEMark;
using text::kUtf8Mark;

constexpr char kWindows1252[] = "windows-1252";
// ConvertInitialBom makes a leading mark come out as U+FEFF, where a decoder would by default drop
// it.
constexpr QStringConverter::Flags kLineFlags =
    QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless;

QStringConverter::Encoding Resolved(QStringConverter::Encoding ansi) {
    return AnsiIsUtf8(ansi) ? QStringConverter::Utf8 : ansi;
}

// The converter of each encoding; Windows1252 files are decoded line by line (see LineCodec).
QStringConverter::Encoding Converter(ListEncoding encoding, QStringConverter::Encoding ansi) {
    switch (encoding) {
    case ListEncoding::Utf8:
    case ListEncoding::Windows1252:
        return QStringConverter::Utf8;
    case ListEncoding::Utf16LE:
        return QStringConverter::Utf16LE;
    case ListEncoding::Utf16BE:
        return QStringConverter::Utf16BE;
    case ListEncoding::Ansi:
        break;
    }
    return Resolved(ansi);
}

bool IsUtf16(ListEncoding encoding) {
    return encoding == ListEncoding::Utf16LE || encoding == ListEncoding::Utf16BE;
}

// A 16-bit code unit in the byte order of the file, for searching the file's bytes.
class Utf16Units {
public:
    Utf16Units(QByteArrayView bytes, bool bigEndian) : m_bytes(bytes), m_bigEndian(bigEndian) {}
    qsizetype size() const { return m_bytes.size() / 2; }
    char16_t at(qsizetype i) const {
        const auto hi = uchar(m_bytes[2 * i + (m_bigEndian ? 0 : 1)]);
        const auto lo = uchar(m_bytes[2 * i + (m_bigEndian ? 1 : 0)]);
        return char16_t(hi << 8 | lo);
    }
    qsizetype indexOf(char16_t unit, qsizetype from = 0) const {
        for (qsizetype i = from; i < size(); ++i)
            if (at(i) == unit)
                return i;
        return -1;
    }

private:
    QByteArrayView m_bytes;
    bool m_bigEndian;
};

} // namespace

bool AnsiIsUtf8(QStringConverter::Encoding ansi) {
    if (ansi == QStringConverter::Utf8)
        return true;
    if (ansi != QStringConverter::System)
        return false;
    // The system encoding is probed by encoding one character outside ASCII and comparing the
    // bytes with its UTF-8 form. The answer is kept from the first call on, so a later change of
    // locale goes unnoticed.
    static const bool systemIsUtf8 = [] {
        QStringEncoder encoder(QStringConverter::System);
        return QByteArray(encoder(u"\u00e9")) == "\xC3\xA9";
    }();
    return systemIsUtf8;
}

QString DecodeAnsi(QByteArrayView bytes, QStringConverter::Encoding ansi) {
    if (!AnsiIsUtf8(ansi)) {
        QStringDecoder decoder(ansi, kLineFlags);
        return decoder(bytes);
    }
    QStringDecoder utf8(QStringConverter::Utf8, kLineFlags);
    // The call on the decoder only converts once its result becomes a QString, so hasError() means
    // nothing before this line.
    QString text = utf8(bytes);
    if (!utf8.hasError())
        return text;
    // Unlike LineCodec, this rereads the whole input: a single invalid byte turns valid UTF-8
    // elsewhere into Windows-1252 characters too, so C3 A9 becomes two characters instead of one.
    QStringDecoder windows1252(kWindows1252);
    // Not every Qt build has this converter. Latin-1 also gives one character per byte and differs
    // only in 80 to 9F, where 80, for example, is no longer the euro sign.
    if (!windows1252.isValid())
        return QStringDecoder(QStringConverter::Latin1)(bytes);
    return windows1252(bytes);
}

DetectedText DecodeDetectingMark(QByteArrayView bytes, QStringConverter::Encoding ansi) {
    auto decode = [](QByteArrayView body, QStringConverter::Encoding encoding) {
        QStringDecoder decoder(encoding, kLineFlags);
        // The explicit QString converts here; returning the call's own result would leave it
        // pointing at a decoder that is gone.
        return QString(decoder(body));
    };
    if (bytes.startsWith(kUtf8Mark))
        return {decode(bytes.sliced(kUtf8Mark.size()), QStringConverter::Utf8), ListEncoding::Utf8};
    if (bytes.startsWith(kUtf16LEMark))
        return {decode(bytes.sliced(kUtf16LEMark.size()), QStringConverter::Utf16LE), ListEncoding::Utf16LE};
    if (bytes.startsWith(kUtf16BEMark))
        return {decode(bytes.sliced(kUtf16BEMark.size()), QStringConverter::Utf16BE), ListEncoding::Utf16BE};
    return {DecodeAnsi(bytes, ansi), ListEncoding::Ansi};
}

LineCodec::LineCodec(ListEncoding encoding, QStringConverter::Encoding ansi)
    : m_encoding(encoding), m_utf8Fallback(encoding == ListEncoding::Windows1252 ||
                                           (encoding == ListEncoding::Ansi && AnsiIsUtf8(ansi))),
      // A mark is only ever taken off by the caller: inside a file it is a character. Stateless: a
      // sequence cut off at the end of a line is an error, not the start of the next line's text.
      m_decoder(Converter(encoding, ansi), kLineFlags), m_encoder(Converter(encoding, ansi)) {
    // Other encodings leave these two converters invalid, as they are never used there.
    if (m_utf8Fallback) {
        m_windows1252Decoder = QStringDecoder(kWindows1252, kLineFlags);
        m_windows1252Encoder = QStringEncoder(kWindows1252);
    }
    // Encoded once for all lines: 0D 0A in UTF-8, 0D 00 0A 00 in UTF-16 LE. The encoder is not
    // asked to write a mark, so none slips in.
    m_lineBreak = m_encoder(u"\r\n");
}

QByteArrayView LineCodec::mark() const {
    switch (m_encoding) {
    case ListEncoding::Utf8:
        return kUtf8Mark;
    case ListEncoding::Utf16LE:
        return kUtf16LEMark;
    case ListEncoding::Utf16BE:
        return kUtf16BEMark;
    case ListEncoding::Ansi:
    case ListEncoding::Windows1252:
        break;
    }
    return {};
}

QString LineCodec::decode(QByteArrayView line) {
    // Clears the error count, or one bad line would send every later line to Windows-1252.
    m_decoder.resetState();
    QString text = m_decoder(line);
    // The choice is made per line: the bytes C3 A9 and the lone byte E9 both give "é", the first
    // as UTF-8 and the second as Windows-1252.
    if (m_utf8Fallback && m_decoder.hasError()) {
        if (m_windows1252Decoder.isValid()) {
            m_windows1252Decoder.resetState();
            return m_windows1252Decoder(line);
        }
        return QString::fromLatin1(line);
    }
    return text;
}

bool LineCodec::readAsWindows1252(QByteArrayView line) {
    if (!m_utf8Fallback)
        return false;
    m_decoder.resetState();
    // The text itself is not needed, but making it is what runs the decoder and sets its error
    // state.
    const QString text = m_decoder(line);
    return m_decoder.hasError();
}

std::optional<QByteArray> LineCodec::encode(QStringView text) {
    if (m_encoding == ListEncoding::Windows1252 && m_windows1252Encoder.isValid()) {
        m_windows1252Encoder.resetState();
        QByteArray bytes = m_windows1252Encoder(text);
        // Reading the bytes back guards against text that looks like UTF-8: "Ã©" would be C3 A9,
        // which decode reads as "é", so it goes out as UTF-8 below. "é" alone becomes E9, is no
        // valid UTF-8 and stays as it is.
        if (!m_windows1252Encoder.hasError() && decode(bytes) == text)
            return bytes;
    }
    m_encoder.resetState();
    QByteArray bytes = m_encoder(text);
    // Only a locale's own encoding can lack a character; UTF-8 and UTF-16 hold them all (a lone
    // surrogate is written as well as they can).
    if (m_encoder.hasError() && m_encoding == ListEncoding::Ansi && !m_utf8Fallback)
        return std::nullopt;
    return bytes;
}

QList<QByteArray> LineCodec::split(QByteArrayView bytes) const {
    QList<QByteArray> lines;
    if (IsUtf16(m_encoding)) {
        const Utf16Units units(bytes, m_encoding == ListEncoding::Utf16BE);
        // Positions count units and are doubled to get bytes. For 61 00 0A 00 62 there are two
        // units; the last piece begins at unit 2 with length 0, so it ends at byte 5 and keeps the
        // 62.
        text::SplitAtBreaks(units, u'\r', u'\n', [&](qsizetype begin, qsizetype length) {
            // An odd last byte stays with the last line.
            const qsizetype end = begin + length == units.size() ? bytes.size() : 2 * (begin + length);
            lines.append(bytes.sliced(2 * begin, end - 2 * begin).toByteArray());
        });
    } else {
        text::SplitAtBreaks(bytes, '\r', '\n', [&](qsizetype begin, qsizetype length) {
            lines.append(bytes.sliced(begin, length).toByteArray());
        });
    }
    return lines;
}

ListFile SplitListFile(QByteArrayView bytes, ListEncoding chosen, QStringConverter::Encoding ansi,
                       bool detectMark) {
    ListEncoding encoding = chosen;
    // With detectMark the chosen encoding is ignored, and a file without a mark counts as Ansi. A
    // UTF-8 mark rules out the Windows-1252 fallback, which belongs to Ansi and Windows1252 only.
    if (detectMark) {
        encoding = ListEncoding::Ansi;
        if (bytes.startsWith(kUtf8Mark))
            encoding = ListEncoding::Utf8;
        else if (bytes.startsWith(kUtf16LEMark))
            encoding = ListEncoding::Utf16LE;
        else if (bytes.startsWith(kUtf16BEMark))
            encoding = ListEncoding::Utf16BE;
    }
    LineCodec codec(encoding, ansi);
    QByteArrayView mark = codec.mark();
    // "ANSI" on a UTF-8 locale is UTF-8: its mark is skipped as that of any chosen encoding.
    if (encoding == ListEncoding::Ansi && AnsiIsUtf8(ansi))
        mark = kUtf8Mark;
    if (bytes.startsWith(mark))
        bytes = bytes.sliced(mark.size());
    ListFile file{encoding, codec.split(bytes)};
    // One line that is not valid UTF-8 is enough. The split still holds, since CR and LF are the
    // same bytes in both encodings, and lines decode by the same rule; what changes is how encode
    // writes them.
    if (encoding == ListEncoding::Ansi && AnsiIsUtf8(ansi) &&
        std::any_of(file.lines.cbegin(), file.lines.cend(),
                    [&](const QByteArray& line) { return codec.readAsWindows1252(line); }))
        file.encoding = ListEncoding::Windows1252;
    return file;
}

QString JoinDecoded(LineCodec& codec, const QList<QByteArray>& lines) {
    // Enough for UTF-8, UTF-16 and Windows-1252, where a byte never yields more than one UTF-16
    // unit; the 1 is for the break.
    qsizetype size = 0;
    for (const QByteArray& line : lines)
        size += line.size() + 1;
    QString text;
    text.reserve(size);
    for (const QByteArray& line : lines) {
        text += codec.decode(line);
        text += u'\n';
    }
    // Takes off the break after the last line, so "a" and "" give "a\n". With no lines the text is
    // empty and chop does nothing.
    text.chop(1);
    return text;
}

void EncodeWithCrLf(QStringView text, ListEncoding encoding, QStringConverter::Encoding ansi,
                    bool terminateLast, QByteArray& out, bool* lossless) {
    LineCodec codec(encoding, ansi);
    // One encoder serves the whole text, so its error state at the end covers every part.
    QStringEncoder encoder(Converter(encoding, ansi));
    const QByteArrayView mark = codec.mark();
    const QByteArray& eol = codec.lineBreak();

    // Room for the text and a few breaks, or what the last call left; grown when the breaks need more.
    out.resize(std::max(out.capacity(), mark.size() + encoder.requiredSpace(text.size()) + 4 * eol.size()));
    qsizetype used = 0;
    // most is an upper bound on what write may produce, since the writers do not check for room
    // themselves. The pointer is formed from used after any resize, which may move the buffer.
    // With 90 of 100 bytes used and 20 more wanted, the buffer grows to 200.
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
    // The finder only searches forward, so pos must never go back.
    text::BreakFinder finder(text, u'\r', u'\n');
    qsizetype pos = 0;
    bool endsWithBreak = false;
    while (pos < text.size()) {
        const auto brk = finder.next(pos);
        if (brk.at < 0) {
            appendText(text.sliced(pos));
            // Needed for a text such as "a\nb", where the earlier break had set it to true.
            endsWithBreak = false;
            break;
        }
        appendText(text.sliced(pos, brk.at - pos));
        appendBytes(eol);
        pos = brk.at + brk.length;
        endsWithBreak = true;
    }
    if (terminateLast && !text.isEmpty() && !endsWithBreak)
        appendBytes(eol);
    // Cuts off the spare room but keeps the allocation for the next call with the same buffer.
    out.truncate(used);
    if (lossless)
        *lossless = !encoder.hasError();
}

} // namespace ornivex::text
