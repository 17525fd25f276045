/*
 * Reads one line from the terminal with echo switched off, then puts the saved settings back.
 */
#include "app/terminalpassword.h"

#include <string>
#include <termios.h>
#include <unistd.h>

namespace ornivex::app {

std::optional<QString> AskTerminalPassword(const QString& question, std::FILE* prompt) {
    if (!::isatty(STDIN_FILENO))
        return std::nullopt;
    termios before{};
    if (::tcgetattr(STDIN_FILENO, &before) != 0)
        return std::nullopt;
    std::fputs(question.toLocal8Bit().constData(), prompt);
    std::fflush(prompt);
    termios silent = before;
    silent.c_lflag &= ~tcflag_t(ECHO);
    // ECHONL still echoes the closing line break, so later output starts on a fresh line.
    silent.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string line;
    char ch = 0;
    bool ended = true;
    while (::read(STDIN_FILENO, &ch, 1) == 1) {
        if (ch == '\n') {
            ended = false;
            break;
        }
        line += ch;
    }
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &before);
    // Enter alone gives an empty password, not nullopt; characters typed before the input ended
    // are still returned.
    if (ended && line.empty())
        return std::nullopt;
    return QString::fromLocal8Bit(line);
}

} // namespace ornivex::app
