#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringConverter>
#include <QStringView>

namespace ornivex::app {

// The encodings of list files. Ansi is the system's locale encoding and has no mark; the others are
// written with their byte-order mark.
enum class ListEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

// Every function taking `ansi` reads it as the "ANSI" encoding. The program passes
// QStringConverter::System; tests pass a single-byte encoding to stand for a non-UTF-8 locale.

// True when ansi is UTF-8 (as the system encoding is on Linux).
bool AnsiIsUtf8(QStringConverter::Encoding ansi);

// Decodes bytes in the ANSI encoding; a leading mark is read as characters. Where ANSI is UTF-8, bytes
// that are not valid UTF-8 are read as Windows-1252 instead, so that no byte is lost.
QString DecodeAnsi(QByteArrayView bytes, QStringConverter::Encoding ansi);

// A text in the encoding detected from its byte-order mark (UTF-8, UTF-16 LE or BE; the mark is not
// part of the text), otherwise in ANSI.
struct DetectedText {
    QString text;
    ListEncoding encoding;
};
DetectedText DecodeDetectingMark(QByteArrayView bytes, QStringConverter::Encoding ansi);

// Writes text into out in encoding, preceded by its mark, with every line break (CR LF, LF or a lone CR)
// as CR LF. With terminateLast, a text that does not end with a line break gets one, so that every line
// is followed by CR LF; an empty text gives the mark alone. out's memory is reused, so that rewriting a
// long list on every keystroke touches no fresh memory. lossless, when given, tells whether every
// character could be encoded.
void EncodeWithCrLf(QStringView text, ListEncoding encoding, QStringConverter::Encoding ansi,
                    bool terminateLast, QByteArray& out, bool* lossless = nullptr);

// Rewrites every line break of text (CR LF, LF or a lone CR) as LF, the editor's own, in place. With
// terminateLast, a text that does not end with a line break gets one; an empty text stays empty.
void ToLfBreaks(QString& text, bool terminateLast);

} // namespace ornivex::app
