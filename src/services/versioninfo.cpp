/*
 * Reads a file's version record through VersionRecord and formats what it finds. Both readers load
 * the record afresh on each call but report failure differently: ReadVersionData throws with an
 * error code, while FileVersionNumber folds every failure into one number. The formatters only do
 * text work on those results.
 */
#include "services/versioninfo.h"

#include "services/versionerror.h"
#include "services/versionrecord.h"

#include <cerrno>
#include <utility>

namespace ornivex::services {

void ReadVersionData(const QString& path, TEXEVersionData& data) {
    int error = 0;
    const auto record = VersionRecord::load(path, error);
    if (!record)
        throw VersionError(error, path);
    // first() below needs a list that is not empty.
    if (record->translations().isEmpty())
        throw VersionError(ENODATA, path);

    const VersionRecord::Translation first = record->translations().first();
    // The table's key is both numbers as four hex digits each, padded with zeros: language 1033
    // and code page 1200 give "040904b0". Lower-case digits will do, as queryString ignores case.
    const QByteArray key = QByteArray::number(first.language, 16).rightJustified(4, '0') +
                           QByteArray::number(first.codePage, 16).rightJustified(4, '0');
    const std::pair<const char*, QString*> fields[] = {
        {"CompanyName", &data.CompanyName},           {"FileDescription", &data.FileDescription},
        {"FileVersion", &data.FileVersion},           {"InternalName", &data.InternalName},
        {"LegalCopyright", &data.LegalCopyright},     {"LegalTrademarks", &data.LegalTrademarks},
        {"OriginalFileName", &data.OriginalFileName}, {"ProductName", &data.ProductName},
        {"ProductVersion", &data.ProductVersion},     {"Comments", &data.Comments},
        {"PrivateBuild", &data.PrivateBuild},         {"SpecialBuild", &data.SpecialBuild},
    };
    for (const auto& [name, field] : fields) {
        // A text that is present but empty still replaces the field.
        if (auto text = record->queryString(key, name))
            *field = std::move(*text);
    }
}

quint32 FileVersionNumber(const QString& path) noexcept {
    try {
        int error = 0;
        const auto record = VersionRecord::load(path, error);
        if (record && record->fileVersionMS())
            return *record->fileVersionMS();
    } catch (...) { // out of memory: still no readable version
    }
    return 0xFFFFFFFF;
}

QString FormatAppVersion(quint32 versionNumber) {
    // 0x00020005 gives "2.5"; the failure value 0xFFFFFFFF is not singled out and gives
    // "65535.65535".
    return QStringLiteral("%1.%2").arg(versionNumber >> 16).arg(versionNumber & 0xFFFF);
}

QString MakeAppCaption(const TEXEVersionData& data) {
    return data.CompanyName + QStringLiteral(" - ") + data.ProductName;
}

} // namespace ornivex::services
