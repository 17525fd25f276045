#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

namespace ornivex::engine {

// The digests a published checksum may be: the hex length tells them apart.
enum class DigestKind { Md5, Sha1, Sha256, Sha512 };

constexpr std::array<DigestKind, 4> kDigestKinds{DigestKind::Md5, DigestKind::Sha1, DigestKind::Sha256,
                                                 DigestKind::Sha512};

// "md5", "sha1", "sha256" or "sha512", as the checksum tools name them.
const char* DigestName(DigestKind kind) noexcept;
// The kind by its name (any case), or nothing.
std::optional<DigestKind> DigestByName(QStringView name);
// The kind whose hex digest has that many characters, or nothing.
std::optional<DigestKind> DigestByHexLength(qsizetype length);

// A checksum a body must match: its kind and its digest in lower-case hex.
struct ExpectedDigest {
    DigestKind kind = DigestKind::Sha256;
    QByteArray hex;

    bool operator==(const ExpectedDigest&) const = default;
};

// A digest given in hex (any case): valid when the hex is whole and as long as the kind wants.
std::optional<ExpectedDigest> ExpectedOf(DigestKind kind, QStringView hex);

// One digest computed as the bytes come, over OpenSSL's EVP.
class Digest {
public:
    explicit Digest(DigestKind kind);
    ~Digest();
    Digest(const Digest&) = delete;
    Digest& operator=(const Digest&) = delete;

    DigestKind kind() const { return m_kind; }
    void add(const char* data, size_t size);
    // Adds the first `bytes` of the file (all of it when negative); false, with the reason, when the file
    // cannot be read that far.
    bool addFile(const QString& path, qint64 bytes, QString& error);
    // The digest of everything added (raw bytes); empty when the hash library or a read failed.
    QByteArray result();

private:
    DigestKind m_kind;
    void* m_ctx;
    bool m_ok;
};

// Hands the first `bytes` of the file (all of it when negative) to take, in pieces; false, with the reason,
// when it cannot be read that far.
bool ReadFile(const QString& path, qint64 bytes, const std::function<void(const char*, size_t)>& take,
              QString& error);

// The digest of a whole file, read from disk (for bodies not written in one stream); empty with the
// reason when it cannot be read.
QByteArray HashFile(const QString& path, DigestKind kind, QString& error);

// Nothing when got (raw bytes) is the expected digest; else the line's error, such as
// "checksum mismatch: expected <hex>, got <hex>".
std::optional<QString> CheckDigest(const ExpectedDigest& expected, const QByteArray& got);

// The digests of one body for each kind asked, fed as it is written. A body continued from a ".part"
// starts with the part's bytes, read once from the file.
class BodyDigests {
public:
    explicit BodyDigests(unsigned kinds);
    // A bit set of DigestKind values.
    static unsigned Bit(DigestKind kind) { return 1u << unsigned(kind); }

    // A body begins at `offset` into `path`: the bytes before it come from the file.
    void begin(const QString& path, qint64 offset);
    void add(const char* data, size_t size);
    // The raw digest of the kind, empty when it was not asked or could not be computed.
    QByteArray result(DigestKind kind);

private:
    unsigned m_kinds;
    std::array<std::unique_ptr<Digest>, kDigestKinds.size()> m_digests;
    std::array<QByteArray, kDigestKinds.size()> m_results;
};

} // namespace ornivex::engine
