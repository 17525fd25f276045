/*
 * Carries the URL list between a file and the editor's text. Both directions work on the whole
 * content in memory and report file failures by throwing FileError with Qt's reason.
 */
#include "app/urllistfile.h"

#include "app/fileerror.h"
#include "app/keptlist.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

namespace ornivex::app {

QString LoadUrlListFile(const QString& path, ListEncoding choice, QStringConverter::Encoding ansi) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QCoreApplication::translate("FileError", "Cannot open file \"%1\". %2")
                            .arg(path, file.errorString()));
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before a failure, so only error() tells a partial list
    // from a complete one.
    if (file.error() != QFileDevice::NoError)
        throw FileError(QCoreApplication::translate("FileError", "Cannot read file \"%1\". %2")
                            .arg(path, file.errorString()));

    const ListEncoding encoding = choice == ListEncoding::Ansi ? ListEncoding::Ansi : ListEncoding::Utf8;
    ListFile read = SplitListFile(bytes, encoding, ansi, false);
    // Decoding uses the encoding that the split returned, not the one asked for.
    LineCodec codec(read.encoding, ansi);
    return JoinDecoded(codec, read.lines);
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
        throw FileError(CannotCreateFile(path, file.errorString()));
    // A short write skips commit(), and the QSaveFile then drops its temporary file, leaving the
    // old list in place. In the direct write fallback there is no such copy to fall back on.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FileError(CannotCreateFile(path, file.errorString()));
}

} // namespace ornivex::app
