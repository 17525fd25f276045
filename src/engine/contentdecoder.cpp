#include "engine/contentdecoder.h"

#include <QByteArrayList>
#include <zlib.h>

namespace ornivex::engine {

namespace {

constexpr size_t kOutBuffer = 64 * 1024;

bool looksLikeZlibHeader(const char* data, size_t size) {
    const auto cmf = static_cast<unsigned char>(data[0]);
    if ((cmf & 0x0f) != Z_DEFLATED || (cmf >> 4) > 7)
        return false;
    return size < 2 || (cmf * 256 + static_cast<unsigned char>(data[1])) % 31 == 0;
}

} // namespace

struct ContentDecoder::Stream {
    z_stream z{};
    bool open = false;
    char out[kOutBuffer];
    ~Stream() {
        if (open)
            inflateEnd(&z);
    }
};

ContentDecoder::ContentDecoder(const QByteArray& contentEncoding) : m_encoding(contentEncoding.trimmed()) {
    // Only one coding is asked for; "identity" entries of a list change nothing.
    QByteArrayList codings;
    for (const QByteArray& c : m_encoding.toLower().split(','))
        if (const QByteArray t = c.trimmed(); !t.isEmpty() && t != "identity")
            codings << t;
    if (codings.isEmpty())
        m_kind = Kind::Identity;
    else if (codings.size() > 1)
        m_kind = Kind::Unsupported;
    else if (codings.first() == "gzip" || codings.first() == "x-gzip")
        m_kind = Kind::Gzip;
    else if (codings.first() == "deflate")
        m_kind = Kind::Deflate;
    else
        m_kind = Kind::Unsupported;
}

ContentDecoder::~ContentDecoder() = default;

QString ContentDecoder::unsupportedError() const {
    return QStringLiteral("Unsupported Content-Encoding: ") + QString::fromLatin1(m_encoding);
}

bool ContentDecoder::start(bool raw) {
    m_stream = std::make_unique<Stream>();
    // gzip: 16 + 15 reads the gzip frame; deflate: the zlib frame, or none for servers that send raw
    // deflate data.
    const int windowBits = m_kind == Kind::Gzip ? 16 + MAX_WBITS : (raw ? -MAX_WBITS : MAX_WBITS);
    if (inflateInit2(&m_stream->z, windowBits) != Z_OK) {
        m_error = QStringLiteral("Cannot start the decompressor");
        return false;
    }
    m_stream->open = true;
    m_ended = false;
    return true;
}

bool ContentDecoder::feed(const char* data, size_t size, const Output& out) {
    if (m_kind == Kind::Identity)
        return out(data, size);
    if (size == 0)
        return true;
    if (!m_stream && !start(false))
        return false;
    if (m_kind == Kind::Deflate && !m_anyInput && !looksLikeZlibHeader(data, size)) {
        // Not a zlib header: raw deflate data, as some servers send it.
        if (!start(true))
            return false;
    }
    m_anyInput = true;
    z_stream& z = m_stream->z;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
    z.avail_in = uInt(size);
    // Until the input is used up and the decompressor holds no more output (a full buffer may leave
    // some inside).
    bool outputPending = false;
    while (z.avail_in > 0 || (outputPending && !m_ended)) {
        if (m_ended) {
            // Data after the end of a stream: a further gzip member, which the format allows; after a
            // deflate stream, anything else is not part of the body.
            if (m_kind != Kind::Gzip) {
                m_error = QStringLiteral("Corrupt deflate body: data after the end of the stream");
                return false;
            }
            if (inflateReset(&z) != Z_OK)
                return false;
            m_ended = false;
        }
        z.next_out = reinterpret_cast<Bytef*>(m_stream->out);
        z.avail_out = uInt(kOutBuffer);
        const int rc = inflate(&z, Z_NO_FLUSH);
        const size_t produced = kOutBuffer - z.avail_out;
        if (produced > 0 && !out(m_stream->out, produced))
            return false;
        outputPending = produced == kOutBuffer;
        if (rc == Z_STREAM_END) {
            m_ended = true;
        } else if (rc == Z_BUF_ERROR && produced == 0 && z.avail_in == 0) {
            break; // nothing more until the next piece
        } else if (rc != Z_OK && !(rc == Z_BUF_ERROR && produced > 0)) {
            m_error = QStringLiteral("Corrupt %1 body: %2")
                          .arg(m_kind == Kind::Gzip ? QStringLiteral("gzip") : QStringLiteral("deflate"),
                               QString::fromLatin1(z.msg ? z.msg : "invalid data"));
            return false;
        }
    }
    return true;
}

bool ContentDecoder::finish() {
    if (m_kind == Kind::Identity || m_ended || !m_anyInput) // an empty body is empty in any coding
        return true;
    m_error = QStringLiteral("Incomplete %1 body: the compressed stream ended before its end")
                  .arg(m_kind == Kind::Gzip ? QStringLiteral("gzip") : QStringLiteral("deflate"));
    return false;
}

} // namespace ornivex::engine
