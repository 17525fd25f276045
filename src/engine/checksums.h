#pragma once

#include "engine/digest.h"

#include <QHash>
#include <QString>
#include <optional>

namespace ornivex::engine {

// One line of a checksums file: the file's name (its last path segment) and its digest.
struct ChecksumEntry {
    QString name;
    ExpectedDigest digest;

    bool operator==(const ChecksumEntry&) const = default;
};

// A line as the checksum tools write it: "HEX  name", "HEX *name" (binary mode), the escaped form of a
// name with a backslash or a line break ("\HEX  na\\me"), or the tag form "SHA256 (name) = HEX". The kind
// follows from the hex length. Blank lines, comments and anything else give nothing.
std::optional<ChecksumEntry> ParseChecksumLine(QStringView line);

// The checksums of a file, found by the name a download is saved under.
class ChecksumList {
public:
    // The first line for a name wins.
    void add(ChecksumEntry entry);
    const ExpectedDigest* find(const QString& fileName) const;
    // The kinds the list holds, as BodyDigests::Bit flags.
    unsigned kinds() const { return m_kinds; }
    qsizetype size() const { return m_byName.size(); }

private:
    QHash<QString, ExpectedDigest> m_byName;
    unsigned m_kinds = 0;
};

// Every checksum line of the text (UTF-8, any line breaks).
ChecksumList ParseChecksums(const QByteArray& text);

// The checksums file read now; nothing, with the reason, when it cannot be read or holds no checksum.
std::optional<ChecksumList> LoadChecksums(const QString& path, QString& reason);

// A list line with a checksum of its own in its fragment ("#sha256=HEX", also sha512, sha1 and md5):
// the line without it, which is what is requested and named, and the digest. A fragment of another kind
// stays in the line.
struct LineDigest {
    QString line;
    std::optional<ExpectedDigest> digest;
    QString malformed; // the fragment, when it names a digest whose hex is not one
};
LineDigest SplitLineDigest(const QString& line);

// What the bodies of a line are checked against: its own digest, else the run's checksums file by the
// name the body is saved under.
struct BodyCheck {
    std::optional<ExpectedDigest> own;
    const ChecksumList* list = nullptr;
    QString listError; // the run's checksums file could not be read: a line without its own digest fails

    bool active() const { return own || list || !listError.isEmpty(); }
    // The kinds to compute while a body is written.
    unsigned kinds() const;
    // Nothing when the body may take its final name, with the kind it was verified by in verified (empty
    // when nothing was expected of it); else the line's error.
    std::optional<QString> check(const QString& fileName, BodyDigests& digests, QString& verified) const;
};

} // namespace ornivex::engine
