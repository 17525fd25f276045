#pragma once

#include "app/listtext.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace ornivex::app {

// list.txt, the copy of the URL list editor kept in the data folder. The main window owns one for the
// life of the process: Restore once at start-up, Keep on every change of the editor's text.
class KeptList {
public:
    explicit KeptList(QString path, QStringConverter::Encoding ansi = QStringConverter::System);

    const QString& path() const { return m_path; }

    // The encoding list.txt is written in: the one it was read in, ANSI when none was read.
    ListEncoding encoding() const { return m_encoding; }

    // The editor text for list.txt (each line followed by "\n"; an empty file gives an empty text), or
    // nothing when the file does not exist or cannot be read, so that the editor keeps its sample lines.
    // Remembers the file's encoding from its byte-order mark.
    std::optional<QString> Restore();

    // Rewrites list.txt with the lines of the editor's text (a final line break adds no empty line), each
    // followed by CR LF, in the remembered encoding. Throws FileError when the file cannot be written.
    void Keep(QStringView editorText);
    void Keep(const QStringList& lines);

private:
    QString m_path;
    QStringConverter::Encoding m_ansi;
    ListEncoding m_encoding = ListEncoding::Ansi;
    QByteArray m_bytes; // reused by every rewrite
};

} // namespace ornivex::app
