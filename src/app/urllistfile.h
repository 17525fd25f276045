#pragma once

#include "app/listtext.h"

#include <QString>

namespace ornivex::app {

// "Load URL List...": the text of a chosen file for the editor, line breaks as "\n". choice is the
// dialog's encoding: ListEncoding::Ansi for "ANSI", anything else for "UTF-8". Only a leading mark of the
// chosen encoding is skipped: "ANSI" on a UTF-8 locale is UTF-8 and skips its mark, any other ANSI has
// none and reads a mark as characters; no other encoding is detected. On a UTF-8 locale "ANSI" reads a
// line that is not valid UTF-8 as Windows-1252. Throws FileError when the file cannot be read.
QString LoadUrlListFile(const QString& path, ListEncoding choice,
                        QStringConverter::Encoding ansi = QStringConverter::System);

// "Save URL List...": writes the editor's text with its line breaks as CR LF and none added after the
// last line; "ANSI" without a mark, "UTF-8" preceded by its mark. An existing file is replaced. Throws
// FileError when the file cannot be written.
void SaveUrlListFile(const QString& path, QStringView editorText, ListEncoding choice,
                     QStringConverter::Encoding ansi = QStringConverter::System);

} // namespace ornivex::app
