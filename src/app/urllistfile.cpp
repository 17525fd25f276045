#include "app/urllistfile.h"

#include "app/fileerror.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

namespace ornivex::app {

namespace {

constexpr QByteArrayView kUtf8Mark("\xEF\xBB\xBF");

QString CannotCreate(const QString& path, const QString& reason) {
    return QStringLiteral("Cannot create file \"%1\". %2").arg(path, reason);
}

} // namespace

QString LoadUrlListFile(const QString& path, ListEncoding choice, QStringConverter::Encoding ansi) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()));

    QString text;
    if (choice == ListEncoding::Ansi) {
        text = DecodeAnsi(bytes, ansi);
    } else {
        QByteArrayView view(bytes);
        if (view.startsWith(kUtf8Mark))
            view = view.sliced(kUtf8Mark.size());
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        text = utf8(view);
    }
    ToLfBreaks(text, false);
    return text;
}

void SaveUrlListFile(const QString& path, QStringView editorText, ListEncoding choice,
                     QStringConverter::Encoding ansi) {
    const ListEncoding encoding = choice == ListEncoding::Ansi ? ListEncoding::Ansi : ListEncoding::Utf8;
    QByteArray bytes;
    EncodeWithCrLf(editorText, encoding, ansi, false, bytes);

    // A user's file, written on demand: replaced atomically and flushed to disk; where no temporary file
    // can be made beside it, written in place.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(CannotCreate(path, file.errorString()));
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(CannotCreate(path, file.errorString()));
}

} // namespace ornivex::app
