#include "engine/cookiefile.h"

#include <QFile>
#include <algorithm>

namespace ornivex::engine {

namespace {

constexpr QByteArrayView kHttpOnly = "#HttpOnly_";
// Browsers export far fewer; a bigger file is not a cookie file.
constexpr qint64 kMostBytes = 64 * 1024 * 1024;

bool isFlag(const QByteArray& field) {
    return field == "TRUE" || field == "FALSE";
}

// Nothing that would end the line or the field in the HTTP library's reader, and no other control byte.
bool plain(const QByteArray& field) {
    return std::none_of(field.begin(), field.end(), [](char ch) { return uchar(ch) < 0x20 || ch == 0x7f; });
}

} // namespace

CookieFile CookieFile::Parse(const QByteArray& text, qint64 nowSecs) {
    CookieFile file;
    for (QByteArray line : text.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        const bool httpOnly = line.startsWith(kHttpOnly);
        if (line.trimmed().isEmpty() || (line.startsWith('#') && !httpOnly))
            continue;
        QList<QByteArray> fields = line.mid(httpOnly ? kHttpOnly.size() : 0).split('\t');
        if (fields.size() == 6) // a cookie without a value
            fields.append(QByteArray());
        bool numeric = false;
        const qint64 expires = fields.size() == 7 ? fields[4].toLongLong(&numeric) : 0;
        const bool wellFormed = numeric && expires >= 0 && !fields[0].isEmpty() && isFlag(fields[1]) &&
                                fields[2].startsWith('/') && isFlag(fields[3]) && !fields[5].isEmpty() &&
                                std::all_of(fields.begin(), fields.end(), plain);
        if (!wellFormed) {
            ++file.skipped;
            continue;
        }
        if (expires != 0 && expires <= nowSecs)
            continue;
        file.lines.push_back((httpOnly ? kHttpOnly.toByteArray() : QByteArray()) + fields.join('\t'));
    }
    return file;
}

std::optional<CookieFile> LoadCookieFile(const QString& path, qint64 nowSecs, QString& error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return std::nullopt;
    }
    if (file.size() > kMostBytes) {
        error = QStringLiteral("The file is too large for a cookies file");
        return std::nullopt;
    }
    const QByteArray text = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return std::nullopt;
    }
    return CookieFile::Parse(text, nowSecs);
}

} // namespace ornivex::engine
