/*
 * Reads files in chunks and turns bytes into digests through OpenSSL's EVP calls, for one kind or
 * for several at once. ReadFile is the one reading loop; a single digest and the set kept for a
 * body both pass it a callback that feeds their add. A failure while hashing is not reported at
 * once: it sticks, and shows at the end as an empty result, which CheckDigest turns into an error
 * of its own.
 */
#include "engine/digest.h"

#include <QFile>
#include <algorithm>
#include <limits>
#include <openssl/evp.h>

namespace ornivex::engine {

namespace {

const EVP_MD* mdOf(DigestKind kind) {
    switch (kind) {
    case DigestKind::Md5:
        return EVP_md5();
    case DigestKind::Sha1:
        return EVP_sha1();
    case DigestKind::Sha256:
        return EVP_sha256();
    case DigestKind::Sha512:
        return EVP_sha512();
    }
    return nullptr;
}

qsizetype hexLength(DigestKind kind) {
    switch (kind) {
    case DigestKind::Md5:
        return 32;
    case DigestKind::Sha1:
        return 40;
    case DigestKind::Sha256:
        return 64;
    case DigestKind::Sha512:
        return 128;
    }
    return 0;
}

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

bool ReadFile(const QString& path, qint64 bytes, const std::function<void(const char*, size_t)>& take,
              QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    constexpr qint64 kChunk = 256 * 1024;
    QByteArray buffer(kChunk, Qt::Uninitialized);
    // With no limit given, the count starts at the largest qint64, so in practice only the end of
    // the file or a read error ends the loop.
    qint64 left = bytes < 0 ? std::numeric_limits<qint64>::max() : bytes;
    while (left > 0) {
        const qint64 got = file.read(buffer.data(), std::min(left, kChunk));
        if (got < 0) {
            error = file.errorString();
            return false;
        }
        if (got == 0) {
            // The file ending early is a failure only when a count was asked: for 300000 bytes of
            // a 262144-byte file, the first read leaves 37856 and the next returns 0.
            if (bytes < 0)
                break;
            error = QStringLiteral("the file is shorter than expected");
            return false;
        }
        take(buffer.constData(), size_t(got));
        left -= got;
    }
    return true;
}

const char* DigestName(DigestKind kind) noexcept {
    switch (kind) {
    case DigestKind::Md5:
        return "md5";
    case DigestKind::Sha1:
        return "sha1";
    case DigestKind::Sha256:
        return "sha256";
    case DigestKind::Sha512:
        return "sha512";
    }
    return "";
}

std::optional<DigestKind> DigestByName(QStringView name) {
    for (const DigestKind kind : kDigestKinds)
        if (name.compare(QLatin1StringView(DigestName(kind)), Qt::CaseInsensitive) == 0)
            return kind;
    return std::nullopt;
}

std::optional<DigestKind> DigestByHexLength(qsizetype length) {
    for (const DigestKind kind : kDigestKinds)
        if (hexLength(kind) == length)
            return kind;
    return std::nullopt;
}

std::optional<ExpectedDigest> ExpectedOf(DigestKind kind, QStringView hex) {
    if (hex.size() != hexLength(kind) || !std::all_of(hex.begin(), hex.end(), isHex))
        return std::nullopt;
    // Only ASCII hex digits get this far, so toLatin1 loses nothing, and lower case is what
    // CheckDigest compares with.
    return ExpectedDigest{kind, hex.toLatin1().toLower()};
}

Digest::Digest(DigestKind kind) : m_kind(kind), m_ctx(EVP_MD_CTX_new()) {
    // From here m_ok can only turn false, so one failed step makes the result empty.
    m_ok = m_ctx && EVP_DigestInit_ex(static_cast<EVP_MD_CTX*>(m_ctx), mdOf(kind), nullptr) == 1;
}

Digest::~Digest() {
    EVP_MD_CTX_free(static_cast<EVP_MD_CTX*>(m_ctx));
}

void Digest::add(const char* data, size_t size) {
    m_ok = m_ok && EVP_DigestUpdate(static_cast<EVP_MD_CTX*>(m_ctx), data, size) == 1;
}

bool Digest::addFile(const QString& path, qint64 bytes, QString& error) {
    // The read comes first in the condition so that m_ok is looked at after the add calls it
    // makes. When only the hashing fails, error is left as it was.
    m_ok = ReadFile(
               path, bytes, [this](const char* data, size_t size) { add(data, size); }, error) &&
           m_ok;
    return m_ok;
}

QByteArray Digest::result() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (!m_ok || EVP_DigestFinal_ex(static_cast<EVP_MD_CTX*>(m_ctx), digest, &length) != 1)
        return {};
    // A finished context takes no more data, so a second call returns empty; BodyDigests keeps the
    // bytes for that reason.
    m_ok = false;
    return QByteArray(reinterpret_cast<const char*>(digest), int(length));
}

QByteArray HashFile(const QString& path, DigestKind kind, QString& error) {
    Digest digest(kind);
    if (!digest.addFile(path, -1, error))
        return {};
    return digest.result();
}

std::optional<QString> CheckDigest(const ExpectedDigest& expected, const QByteArray& got) {
    if (got.isEmpty())
        return QStringLiteral("checksum could not be computed (%1)")
            .arg(QLatin1StringView(DigestName(expected.kind)));
    const QByteArray hex = got.toHex();
    // toHex writes lower case and the comparison is exact, so expected.hex must be lower case too,
    // as ExpectedOf makes it.
    if (hex == expected.hex)
        return std::nullopt;
    return QStringLiteral("checksum mismatch: expected %1, got %2")
        .arg(QString::fromLatin1(expected.hex), QString::fromLatin1(hex));
}

BodyDigests::BodyDigests(unsigned kinds) : m_kinds(kinds) {
    // Digests are ready from construction, so a body that starts at byte 0 can be added without
    // calling begin.
    begin(QString(), 0);
}

void BodyDigests::begin(const QString& path, qint64 offset) {
    for (const DigestKind kind : kDigestKinds) {
        // The enum value serves as the index in both arrays and as the bit in m_kinds: Sha256 is
        // index 2 and bit 4.
        const size_t i = size_t(kind);
        m_results[i].clear();
        m_digests[i].reset();
        if (m_kinds & Bit(kind))
            m_digests[i] = std::make_unique<Digest>(kind);
    }
    // The part's bytes are read once for every kind. A failed read drops the digests: the check then
    // fails rather than pass a body it did not see whole.
    if (offset <= 0)
        return;
    const auto take = [this](const char* data, size_t size) {
        add(data, size);
    };
    if (QString ignored; !ReadFile(path, offset, take, ignored))
        for (std::unique_ptr<Digest>& digest : m_digests)
            digest.reset();
}

void BodyDigests::add(const char* data, size_t size) {
    for (const std::unique_ptr<Digest>& digest : m_digests)
        if (digest)
            digest->add(data, size);
}

QByteArray BodyDigests::result(DigestKind kind) {
    const size_t i = size_t(kind);
    // The first call finishes the digest and stores its bytes for later calls; bytes added
    // afterwards no longer count for this kind until begin starts a new body.
    if (m_digests[i]) {
        m_results[i] = m_digests[i]->result();
        m_digests[i].reset();
    }
    return m_results[i];
}

} // namespace ornivex::engine
