#pragma once

#include "app/listtext.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace ornivex::app {

// What list.txt holds: the mark, then every line followed by CR LF in the file's encoding. Lines are
// shared with the kept list until it changes them, so taking one costs nothing.
struct ListFileContents {
    QByteArray mark;
    QByteArray lineBreak;
    // The editor's blocks as bytes; a last block without bytes is no line (the text ended with a break).
    QList<QByteArray> blocks;

    // The whole file, built in out (whose memory is reused).
    void build(QByteArray& out) const;
};

// list.txt, the copy of the URL list editor kept in the data folder. The main window owns one for the
// life of the process: Restore once at start-up, then Replace on every change of the editor's text.
//
// Every line keeps the bytes it was read with until the user edits it, whatever its encoding, so a
// line that was never touched is written back byte for byte. Edited lines are written in the file's
// encoding (see LineCodec); where ANSI cannot hold a typed character, the whole file turns to UTF-8 with
// its mark rather than lose it.
class KeptList {
public:
    explicit KeptList(QString path, QStringConverter::Encoding ansi = QStringConverter::System);

    const QString& path() const { return m_path; }

    // The encoding list.txt is written in: the one it was read in, ANSI when none was read.
    ListEncoding encoding() const { return m_codec.encoding(); }

    // The editor text for list.txt (each line followed by "\n"; an empty file gives an empty text), or
    // nothing when the file does not exist or cannot be read: the kept copy then holds the editor's
    // blocks (the sample lines), which are not written until they change.
    // A list.txt that exists but cannot be read is renamed to "list.txt.unreadable" first, so that the
    // first change does not replace the user's list with the sample.
    std::optional<QString> Restore(const QStringList& editorBlocks = {QString()});

    // The editor's blocks [first, first + removed) became `blocks` (the texts between its line breaks).
    // A block whose text is that of the old block at the same place, counted from either end of the
    // change, keeps its bytes.
    void Replace(qsizetype first, qsizetype removed, const QStringList& blocks);

    // The number of the editor's blocks the kept copy holds.
    qsizetype blockCount() const { return m_blocks.size(); }

    // True while list.txt does not hold the kept copy yet.
    bool unwritten() const { return m_unwritten; }
    // The file's contents; from now on they count as written.
    ListFileContents TakeContents();

private:
    void switchToUtf8();
    QByteArray encode(QStringView text);

    QString m_path;
    QStringConverter::Encoding m_ansi;
    LineCodec m_codec;
    QList<QByteArray> m_blocks{QByteArray()}; // never empty
    bool m_unwritten = false;
};

// The text of a file that a list file is written to when it fails, for the standard error box.
QString CannotCreateFile(const QString& path, const QString& reason);

} // namespace ornivex::app
