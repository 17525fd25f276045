#include "engine/servername.h"

#include "engine/outputname.h"
#include "engine/savepath.h"

#include <QStringDecoder>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace ornivex::engine {

namespace {

std::optional<QString> strictUtf8(const QByteArray& bytes) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// RFC 5987: charset "'" [language] "'" percent-encoded bytes. A charset other than the two every
// recipient must know gives nothing, and the plain filename is used instead.
std::optional<QString> extendedValue(const QByteArray& value) {
    const qsizetype first = value.indexOf('\'');
    const qsizetype second = first < 0 ? -1 : value.indexOf('\'', first + 1);
    if (second < 0)
        return std::nullopt;
    const QByteArray charset = value.left(first).trimmed().toLower();
    const QByteArray bytes = QByteArray::fromPercentEncoding(value.mid(second + 1));
    if (charset == "utf-8")
        return strictUtf8(bytes);
    if (charset == "iso-8859-1")
        return QString::fromLatin1(bytes);
    return std::nullopt;
}

struct Parameters {
    std::optional<QByteArray> filename;
    std::optional<QByteArray> extended;
};

// The filename and filename* parameters of the value, each the first one sent. The disposition type
// before the first ";" is not looked at: a server that names a file means it to be saved.
Parameters parameters(const QByteArray& value) {
    Parameters found;
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i; // past the ";"
        const qsizetype equals = value.indexOf('=', i);
        const qsizetype semicolon = value.indexOf(';', i);
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            i = semicolon;
            continue;
        }
        const QByteArray name = value.mid(i, equals - i).trimmed().toLower();
        i = equals + 1;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        QByteArray text;
        if (i < value.size() && value[i] == '"') {
            for (++i; i < value.size() && value[i] != '"'; ++i) {
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                text.append(value[i]);
            }
            i = value.indexOf(';', i);
        } else {
            const qsizetype end = value.indexOf(';', i);
            text = value.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        if (name == "filename" && !found.filename)
            found.filename = text;
        else if (name == "filename*" && !found.extended)
            found.extended = text;
    }
    return found;
}

QString addressName(const QString& finalAddress) {
    // The segment is cut while still encoded, so that an encoded "/" stays a part of the name (where the
    // naming rules turn it into "-") instead of splitting it.
    const QByteArray path = QUrl(finalAddress).path(QUrl::FullyEncoded).toLatin1();
    const QByteArray segment = QByteArray::fromPercentEncoding(path.mid(path.lastIndexOf('/') + 1));
    return strictUtf8(segment).value_or(QString::fromLatin1(segment));
}

bool blank(const QString& name) {
    return name.trimmed().isEmpty();
}

// A name through the naming rules, without spaces at either end; empty when what is left is nothing but
// dots and spaces, which names no file of its own.
QString usableName(const QString& raw, bool keepUnicode) {
    const QString name = FilterOutputName(raw.trimmed(), keepUnicode).trimmed();
    if (std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c == u'.' || c == u' '; }))
        return {};
    return UsableFileName(name);
}

} // namespace

QString DispositionFileName(const QByteArray& contentDisposition) {
    const Parameters p = parameters(contentDisposition);
    if (p.extended)
        if (const std::optional<QString> name = extendedValue(*p.extended); name && !blank(*name))
            return *name;
    if (!p.filename)
        return {};
    const QString name = strictUtf8(*p.filename).value_or(QString::fromLatin1(*p.filename));
    return blank(name) ? QString() : name;
}

QString ServerFileName(const QByteArray& contentDisposition, const QString& finalAddress) {
    if (QString name = DispositionFileName(contentDisposition); !name.isEmpty())
        return name;
    return addressName(finalAddress);
}

QString ServerOutputName(const QByteArray& contentDisposition, const QString& finalAddress,
                         bool keepUnicode) {
    if (QString name = usableName(DispositionFileName(contentDisposition), keepUnicode); !name.isEmpty())
        return name;
    return usableName(addressName(finalAddress), keepUnicode);
}

} // namespace ornivex::engine
