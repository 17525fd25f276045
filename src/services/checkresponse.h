#pragma once

#include <QString>
#include <QStringList>

namespace ornivex::services {

// The answer's lines, split at CR LF, LF or CR; a final line break ends the last line rather than
// starting an empty one.
QStringList ResponseLines(const QString& text);

// Line number (counted from 1) of lines, or empty when there is no such line.
QString ResponseLine(const QStringList& lines, int number);

// The value of "<tag>value</tag>" filling the whole line, the tag name in lower case; empty when the line
// or the tag name is empty or the line is not exactly that. Nothing is trimmed.
QString ReadTaggedValue(const QString& line, const QString& tagName);

} // namespace ornivex::services
