/*
 * Parses the version record held in a section of an ELF file and looks up texts in it. load
 * fetches the section's bytes and passes them to parse, which walks them once with a Cursor and
 * copies what it keeps, so the record does not depend on the bytes afterwards. A failed read
 * sticks in the Cursor, so parse can read several fields in a row and test ok() once; it hands out
 * a record only when exactly its stated size was consumed.
 */
#include "services/versionrecord.h"

#include "services/elfsection.h"

#include <cerrno>

namespace ornivex::services {

namespace {

constexpr char kMagic[] = "ORNXVREC";
constexpr quint16 kFormat = 1;
constexpr quint16 kHasFixedVersion = 1;

// Reads little-endian numbers and byte runs, failing once anything would pass the end.
class Cursor {
public:
    explicit Cursor(QByteArrayView bytes) : m_bytes(bytes) {}

    bool ok() const { return m_ok; }
    qsizetype position() const { return m_pos; }

    quint64 number(int size) {
        if (!take(size))
            return 0;
        quint64 v = 0;
        // Starts with the last byte, the most significant one: 34 12 gives 0x1234. take has
        // already moved m_pos past the number, hence m_pos - size.
        for (int i = size - 1; i >= 0; --i)
            v = (v << 8) | static_cast<quint8>(m_bytes[m_pos - size + i]);
        return v;
    }
    quint16 u16() { return static_cast<quint16>(number(2)); }
    quint32 u32() { return static_cast<quint32>(number(4)); }
    QByteArray bytes(qsizetype size) {
        if (!take(size))
            return {};
        return m_bytes.sliced(m_pos - size, size).toByteArray();
    }
    QByteArray text() { return bytes(u16()); }

private:
    bool take(qsizetype size) {
        // Comparing with the bytes left, instead of adding size to m_pos, keeps the sum from
        // overflowing. After one failure every later read fails too, even one that would fit.
        if (!m_ok || size > m_bytes.size() - m_pos) {
            m_ok = false;
            return false;
        }
        m_pos += size;
        return true;
    }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    bool m_ok = true;
};

} // namespace

std::optional<VersionRecord> VersionRecord::parse(QByteArrayView bytes) {
    Cursor c(bytes);
    if (c.bytes(8) != kMagic)
        return std::nullopt;
    const quint32 size = c.u32();
    // The section may be padded after the record, never shorter than it.
    if (!c.ok() || size > bytes.size())
        return std::nullopt;
    // Starts again on the record alone, so that padding cannot be read as part of it, and skips
    // the 12 bytes of magic and size. A size below 12 fails here and is caught by the ok() test
    // below.
    c = Cursor(bytes.first(size));
    c.bytes(12);
    const quint16 format = c.u16();
    const quint16 flags = c.u16();
    const quint32 ms = c.u32();
    c.u32(); // build and revision: never used
    if (!c.ok() || format != kFormat)
        return std::nullopt;

    VersionRecord record;
    if (flags & kHasFixedVersion)
        record.m_fileVersionMS = ms;
    const quint16 translations = c.u16();
    // Without the ok() test, a record cut short that claims 65535 translations would append that
    // many empty ones before being rejected.
    for (quint16 i = 0; i < translations && c.ok(); ++i) {
        Translation t;
        t.language = c.u16();
        t.codePage = c.u16();
        record.m_translations.append(t);
    }
    const quint16 tables = c.u16();
    for (quint16 i = 0; i < tables && c.ok(); ++i) {
        Table table;
        table.key = c.bytes(8);
        const quint16 entries = c.u16();
        for (quint16 j = 0; j < entries && c.ok(); ++j) {
            Entry e;
            e.name = c.text();
            e.value = c.text();
            table.entries.append(e);
        }
        record.m_tables.append(table);
    }
    if (!c.ok() || c.position() != size)
        return std::nullopt;
    return record;
}

std::optional<VersionRecord> VersionRecord::load(const QString& path, int& error) {
    const ElfSection section = ReadElfSection(path, kSectionName);
    error = section.error;
    if (error != 0)
        return std::nullopt;
    auto record = parse(section.data);
    if (!record)
        error = EBADMSG;
    return record;
}

std::optional<QString> VersionRecord::queryString(QByteArrayView key, QByteArrayView name) const {
    for (const Table& table : m_tables) {
        if (QByteArrayView(table.key).compare(key, Qt::CaseInsensitive) != 0)
            continue;
        for (const Entry& e : table.entries) {
            if (QByteArrayView(e.name).compare(name, Qt::CaseInsensitive) != 0)
                continue;
            const qsizetype nul = e.value.indexOf('\0');
            return QString::fromUtf8(nul < 0 ? e.value : e.value.left(nul));
        }
        // The first table with the key decides: a name missing there is not looked for in a later
        // table with the same key.
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace ornivex::services
