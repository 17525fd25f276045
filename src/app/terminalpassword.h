#pragma once

#include <QString>
#include <cstdio>
#include <optional>

namespace ornivex::app {

// Asks for a password on the terminal of standard input, without echoing it; the prompt goes to
// prompt. Nothing when standard input is not a terminal or the input ended.
std::optional<QString> AskTerminalPassword(const QString& question, std::FILE* prompt);

} // namespace ornivex::app
