#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace ornivex::services {

// The version record that the build embeds in the executable (cmake/VersionRecord.cmake writes it and
// describes its layout): fixed file version, translation list and string tables.
class VersionRecord {
public:
    struct Translation {
        quint16 language = 0;
        quint16 codePage = 0;
    };

    static constexpr char kSectionName[] = ".ornivex_version";

    // The record in these bytes, or nothing when they are cut short or malformed.
    static std::optional<VersionRecord> parse(QByteArrayView bytes);
    // The record of the file at path; on failure nothing, and error holds an errno value.
    static std::optional<VersionRecord> load(const QString& path, int& error);

    const QList<Translation>& translations() const { return m_translations; }
    // The more significant file version word (major << 16 | minor), when the record has a fixed part.
    std::optional<quint32> fileVersionMS() const { return m_fileVersionMS; }
    // The text stored under name in the string table under key, up to its first NUL; nothing when
    // either is missing. Names and keys compare without regard to ASCII case, as the version API does.
    std::optional<QString> queryString(QByteArrayView key, QByteArrayView name) const;

private:
    struct Entry {
        QByteArray name;
        QByteArray value;
    };
    struct Table {
        QByteArray key;
        QList<Entry> entries;
    };

    std::optional<quint32> m_fileVersionMS;
    QList<Translation> m_translations;
    QList<Table> m_tables;
};

} // namespace ornivex::services
