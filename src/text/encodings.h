#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringView>
#include <optional>

namespace ornivex::text {

// The encodings of list files. Ansi is the system's locale encoding and has no mark; Windows1252 is the
// one list.txt keeps on a UTF-8 locale when it was not valid UTF-8 (no mark either); the others are
// written with their byte-order mark.
enum class ListEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Windows1252 };

// Every function taking `ansi` reads it as the "ANSI" encoding. The program passes
// QStringConverter::System; tests pass a single-byte encoding to stand for a non-UTF-8 locale.

// True when ansi is UTF-8 (as the system encoding is on Linux).
bool AnsiIsUtf8(QStringConverter::Encoding ansi);

// Decodes bytes in the ANSI encoding; a leading mark is read as characters. Where ANSI is UTF-8, bytes
// that are not valid UTF-8 are read as Windows-1252 instead, so that no byte is lost.
QString DecodeAnsi(QByteArrayView bytes, QStringConverter::Encoding ansi);

// A text in the encoding detected from its byte-order mark (UTF-8, UTF-16 LE or BE; the mark is not
// part of the text), otherwise in ANSI (DecodeAnsi).
struct DetectedText {
    QString text;
    ListEncoding encoding;
};
DetectedText DecodeDetectingMark(QByteArrayView bytes, QStringConverter::Encoding ansi);

// The lines of a list file and their text, one encoding throughout. Where ANSI is UTF-8, a line that is
// valid UTF-8 is read as UTF-8 and any other line as Windows-1252, so that a file mixing the two loses
// no byte. The codec keeps its converters, so that a file of many lines does not set one up per line.
class LineCodec {
public:
    LineCodec(ListEncoding encoding, QStringConverter::Encoding ansi);

    ListEncoding encoding() const { return m_encoding; }
    // The byte-order mark written in front of the lines (none for Ansi and Windows1252).
    QByteArrayView mark() const;
    // CR LF in this encoding.
    const QByteArray& lineBreak() const { return m_lineBreak; }

    QString decode(QByteArrayView line);
    // True when the line was read as Windows-1252 because it is not valid UTF-8.
    bool readAsWindows1252(QByteArrayView line);
    // The bytes of a line, or nothing when the locale's encoding (Ansi where it is not UTF-8) cannot hold
    // one of its characters. A Windows1252 file writes a line in UTF-8 instead when Windows-1252 cannot
    // hold it or its bytes would read back as UTF-8: the line is then read back by the UTF-8 rule above.
    std::optional<QByteArray> encode(QStringView text);

    // Splits the bytes of a file after its mark at its line breaks (CR LF, LF or a lone CR, as units of
    // the encoding). The text after the last break is the last piece, empty when the file ended with one.
    QList<QByteArray> split(QByteArrayView bytes) const;

private:
    ListEncoding m_encoding;
    bool m_utf8Fallback; // lines that are not valid UTF-8 are Windows-1252
    QStringDecoder m_decoder;
    QStringDecoder m_windows1252Decoder;
    QStringEncoder m_encoder;
    QStringEncoder m_windows1252Encoder;
    QByteArray m_lineBreak;
};

// A list file's text for the editor and its encoding. detectMark: a UTF-8 or UTF-16 byte-order mark
// chooses the encoding (list.txt); otherwise only a UTF-8 mark is skipped where the encoding is UTF-8.
struct ListFile {
    ListEncoding encoding;
    QList<QByteArray> lines; // each line's bytes, without its break (see LineCodec::split)
};
ListFile SplitListFile(QByteArrayView bytes, ListEncoding chosen, QStringConverter::Encoding ansi,
                       bool detectMark);

// The lines' texts joined by "\n", the editor's line break.
QString JoinDecoded(LineCodec& codec, const QList<QByteArray>& lines);

// Writes text into out in encoding, preceded by its mark, with every line break (CR LF, LF or a lone CR)
// as CR LF. With terminateLast, a text that does not end with a line break gets one, so that every line
// is followed by CR LF; an empty text gives the mark alone. lossless, when given, tells whether every
// character could be encoded.
void EncodeWithCrLf(QStringView text, ListEncoding encoding, QStringConverter::Encoding ansi,
                    bool terminateLast, QByteArray& out, bool* lossless = nullptr);

} // namespace ornivex::text
