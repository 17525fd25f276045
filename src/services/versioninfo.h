#pragma once

#include <QString>

namespace ornivex::services {

// The strings of a file's version record. Fields the record lacks are left as they were.
struct TEXEVersionData {
    QString CompanyName;
    QString FileDescription;
    QString FileVersion;
    QString InternalName;
    QString LegalCopyright;
    QString LegalTrademarks;
    QString OriginalFileName;
    QString ProductName;
    QString ProductVersion;
    QString Comments;
    QString PrivateBuild;
    QString SpecialBuild;
};

// Fills data from the string table of the first translation in the version record of the file at
// path. Throws VersionError, before touching data, when the file has no readable record or the record
// has no translation.
void ReadVersionData(const QString& path, TEXEVersionData& data);

// The more significant file version word of the file at path (major << 16 | minor), or 0xFFFFFFFF when
// it has no readable one. Never throws.
quint32 FileVersionNumber(const QString& path) noexcept;

// "major.minor" of a FileVersionNumber result.
QString FormatAppVersion(quint32 versionNumber);

// CompanyName + " - " + ProductName.
QString MakeAppCaption(const TEXEVersionData& data);

} // namespace ornivex::services
