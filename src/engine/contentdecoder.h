#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

namespace ornivex::engine {

// Decodes a body sent in gzip or deflate encoding, piece by piece into a fixed buffer, so a large or
// hostile body never grows memory. Unlike a decoder that stops quietly at the end of the input, it
// knows whether the compressed stream reached its end: a body cut inside the stream is a failure,
// even when the connection delivered every byte that Content-Length announced.
class ContentDecoder {
public:
    using Output = std::function<bool(const char*, size_t)>;

    // contentEncoding: the header's value. Empty or "identity" passes the body through unchanged.
    explicit ContentDecoder(const QByteArray& contentEncoding);
    ~ContentDecoder();
    ContentDecoder(const ContentDecoder&) = delete;
    ContentDecoder& operator=(const ContentDecoder&) = delete;

    // False when the encoding is not one this program asked for.
    bool supported() const { return m_kind != Kind::Unsupported; }
    QString unsupportedError() const;

    // Decodes a piece and hands the result to out. False on corrupt data (error() tells) or when out
    // returned false (error() is then empty).
    bool feed(const char* data, size_t size, const Output& out);
    // Whether the stream ended properly; call after the last piece.
    bool finish();
    QString error() const { return m_error; }

private:
    enum class Kind { Identity, Gzip, Deflate, Unsupported };
    struct Stream;

    bool start(bool raw);

    Kind m_kind = Kind::Identity;
    QByteArray m_encoding;
    std::unique_ptr<Stream> m_stream;
    bool m_ended = false;    // the current stream reached its end marker
    bool m_anyInput = false; // a deflate body decides zlib or raw framing on its first piece
    QString m_error;
};

} // namespace ornivex::engine
