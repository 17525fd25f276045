#include "app/listtext.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>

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

// Index of the next CR or LF at or after from, or -1.
qsizetype NextBreak(QStringView text, qsizetype from, bool hasCr) {
    if (!hasCr)
        return text.indexOf(u'\n', from);
    const QChar* begin = text.data();
    const QChar* end = begin + text.size();
    const QChar* hit = std::find_if(begin + from, end, [](QChar c) { return c == u'\n' || c == u'\r'; });
    return hit == end ? -1 : hit - begin;
}

} // namespace

bool AnsiIsUtf8(QStringConverter::Encoding ansi) {
    if (ansi == QStringConverter::Utf8)
        return true;
    if (ansi != QStringConverter::System)
        return false;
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
    if (!utf8.hasError())
        return text;
    QStringDecoder windows1252("windows-1252");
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

QByteArray EncodeWithMark(QStringView text, ListEncoding encoding, QStringConverter::Encoding ansi,
                          bool* lossless) {
    // The mark is written by hand: the encoder leaves it out of an empty text.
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
    QByteArray bytes(mark.size() + encoder.requiredSpace(text.size()), Qt::Uninitialized);
    std::copy(mark.begin(), mark.end(), bytes.data());
    char* end = encoder.appendToBuffer(bytes.data() + mark.size(), text);
    bytes.truncate(end - bytes.constData());
    if (lossless)
        *lossless = !encoder.hasError();
    return bytes;
}

QString WithLineBreaks(QStringView text, QStringView eol, bool terminateLast) {
    const bool hasCr = text.contains(u'\r');
    // Room for the worst case: every break character grows by a whole eol, plus a final one.
    const qsizetype breaks = text.count(u'\n') + (hasCr ? text.count(u'\r') : 0);
    QString result;
    result.resize(text.size() + (breaks + 1) * eol.size());
    QChar* out = result.data();
    auto put = [&out](QStringView part) {
        std::copy(part.begin(), part.end(), out);
        out += part.size();
    };

    qsizetype pos = 0;
    bool endsWithBreak = false;
    while (pos < text.size()) {
        const qsizetype brk = NextBreak(text, pos, hasCr);
        if (brk < 0) {
            put(text.sliced(pos));
            endsWithBreak = false;
            break;
        }
        put(text.sliced(pos, brk - pos));
        put(eol);
        pos = brk + (text[brk] == u'\r' && brk + 1 < text.size() && text[brk + 1] == u'\n' ? 2 : 1);
        endsWithBreak = true;
    }
    if (terminateLast && !text.isEmpty() && !endsWithBreak)
        put(eol);
    result.truncate(out - result.constData());
    return result;
}

} // namespace ornivex::app
