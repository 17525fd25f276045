#pragma once

#include <QString>
#include <QStringView>

namespace ornivex::app {

// Text from a list line or a server, made safe to print on a terminal: control characters and the
// characters that reorder or break lines are written as escapes, so that none of them can move the
// cursor, set the window title or hide part of a line. \t \n \r and ESC read \t \n \r \e; other C0 and C1
// controls and DEL read \xNN; line separators and bidirectional controls read \u{NNNN}. Everything else,
// a backslash included, stays as it is.
QString EscapeForTerminal(QStringView text);

} // namespace ornivex::app
