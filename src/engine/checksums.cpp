/*
 * Parses checksum files into a lookup by file name, splits a digest off a list line, and checks
 * written bodies against the digest that applies. ParseChecksumLine tries the tag form first and
 * then the plain form, and both finish in entryOf. For a body, kinds() tells which digests to
 * compute during writing, and check() compares afterwards.
 */
#include "engine/checksums.h"

#include "text/linebreaks.h"

#include <QFile>

namespace ornivex::engine {

namespace {

// The last path segment: a sums file made over folders names "dir/name", a download only "name".
QString lastSegment(QStringView name) {
    // Without a slash lastIndexOf gives -1, so the whole name is kept; "dir/" gives an empty name,
    // which entryOf rejects.
    return name.mid(name.lastIndexOf(u'/') + 1).toString();
}

// The escaped form of a name: "\\" is a backslash and "\n" a line break.
std::optional<QString> unescaped(QStringView name) {
    QString out;
    for (qsizetype i = 0; i < name.size(); ++i) {
        if (name[i] != u'\\') {
            out += name[i];
            continue;
        }
        // A backslash at the very end, or before anything but a backslash or "n", rejects the
        // whole name.
        if (++i == name.size())
            return std::nullopt;
        if (name[i] == u'\\')
            out += u'\\';
        else if (name[i] == u'n')
            out += u'\n';
        else
            return std::nullopt;
    }
    return out;
}

std::optional<ChecksumEntry> entryOf(QStringView hex, QStringView name, bool escaped) {
    const std::optional<DigestKind> kind = DigestByHexLength(hex.size());
    if (!kind || name.isEmpty())
        return std::nullopt;
    std::optional<ExpectedDigest> digest = ExpectedOf(*kind, hex);
    // Escapes are undone before the last segment is taken, so the segment is cut from the real
    // name.
    std::optional<QString> plain = escaped ? unescaped(name) : name.toString();
    if (!digest || !plain)
        return std::nullopt;
    QString last = lastSegment(*plain);
    if (last.isEmpty())
        return std::nullopt;
    return ChecksumEntry{std::move(last), std::move(*digest)};
}

// "SHA256 (name) = HEX"; the name may hold ") = " itself, the hex never does.
std::optional<ChecksumEntry> tagEntry(QStringView line, bool escaped) {
    const qsizetype open = line.indexOf(QLatin1StringView(" ("));
    const qsizetype close = line.lastIndexOf(QLatin1StringView(") = "));
    // In "SHA256 (a) = HEX" open is 6 and close is 9, so the name starts at 8 with length 1 and
    // the hex at 13. The second test also covers a missing ") = ", where close is -1.
    if (open <= 0 || close < open + 2)
        return std::nullopt;
    const std::optional<DigestKind> kind = DigestByName(line.first(open));
    const QStringView hex = line.mid(close + 4);
    // entryOf goes by the hex length alone, so a tag that disagrees with that length has to be
    // refused here.
    if (!kind || DigestByHexLength(hex.size()) != kind)
        return std::nullopt;
    return entryOf(hex, line.mid(open + 2, close - open - 2), escaped);
}

} // namespace

std::optional<ChecksumEntry> ParseChecksumLine(QStringView line) {
    while (!line.isEmpty() && (line.back() == u'\r' || line.back() == u'\n'))
        line.chop(1);
    const bool escaped = line.startsWith(u'\\');
    if (escaped)
        line = line.mid(1);
    if (line.isEmpty() || line.front() == u'#')
        return std::nullopt;
    if (std::optional<ChecksumEntry> tagged = tagEntry(line, escaped))
        return tagged;
    // "HEX" then a blank, then a blank (text mode) or "*" (binary mode), then the name as it is.
    const qsizetype blank = line.indexOf(u' ');
    // The size test comes first because it guarantees that line[blank + 1] exists.
    if (blank <= 0 || blank + 2 > line.size() || (line[blank + 1] != u' ' && line[blank + 1] != u'*'))
        return std::nullopt;
    return entryOf(line.first(blank), line.mid(blank + 2), escaped);
}

void ChecksumList::add(ChecksumEntry entry) {
    if (m_byName.contains(entry.name))
        return;
    // Only entries that are kept add their kind, so an ignored duplicate does not cause another
    // digest to be computed.
    m_kinds |= BodyDigests::Bit(entry.digest.kind);
    m_byName.insert(std::move(entry.name), std::move(entry.digest));
}

const ExpectedDigest* ChecksumList::find(const QString& fileName) const {
    const auto it = m_byName.constFind(fileName);
    return it == m_byName.constEnd() ? nullptr : &*it;
}

ChecksumList ParseChecksums(const QByteArray& text) {
    ChecksumList list;
    for (const QString& line : text::SplitLines(QString::fromUtf8(text)))
        if (std::optional<ChecksumEntry> entry = ParseChecksumLine(line))
            list.add(std::move(*entry));
    return list;
}

std::optional<ChecksumList> LoadChecksums(const QString& path, QString& reason) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        reason = file.errorString();
        return std::nullopt;
    }
    ChecksumList list = ParseChecksums(text);
    if (list.size() == 0) {
        reason = QStringLiteral("no checksum lines in it");
        return std::nullopt;
    }
    return list;
}

LineDigest SplitLineDigest(const QString& line) {
    LineDigest split{line, std::nullopt, {}};
    const qsizetype hash = line.lastIndexOf(u'#');
    // The search starts after the last "#", so an "=" in the query string is not taken for the
    // digest's.
    const qsizetype equals = line.indexOf(u'=', hash + 1);
    if (hash < 0 || equals < 0)
        return split;
    const std::optional<DigestKind> kind = DigestByName(QStringView(line).mid(hash + 1, equals - hash - 1));
    if (!kind)
        return split;
    // Once the kind is known the fragment is cut off even if its hex is bad; malformed then holds
    // it, "#" included, and digest stays empty.
    split.line = line.first(hash);
    split.digest = ExpectedOf(*kind, QStringView(line).mid(equals + 1));
    if (!split.digest)
        split.malformed = line.mid(hash);
    return split;
}

unsigned BodyCheck::kinds() const {
    return (own ? BodyDigests::Bit(own->kind) : 0u) | (list ? list->kinds() : 0u);
}

std::optional<QString> BodyCheck::check(const QString& fileName, BodyDigests& digests,
                                        QString& verified) const {
    verified.clear();
    // An own digest settles the matter: the list is not consulted, even if it has an entry for
    // this name.
    const ExpectedDigest* expected = own ? &*own : list ? list->find(fileName) : nullptr;
    if (!expected) {
        // A name the list does not hold passes with verified left empty, but an unreadable
        // checksums file fails the line.
        if (!own && !listError.isEmpty())
            return listError;
        return std::nullopt;
    }
    if (std::optional<QString> wrong = CheckDigest(*expected, digests.result(expected->kind)))
        return wrong;
    verified = QString::fromLatin1(DigestName(expected->kind));
    return std::nullopt;
}

} // namespace ornivex::engine
