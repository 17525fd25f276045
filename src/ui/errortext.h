#pragma once

#include <QString>

namespace ornivex::ui {

// The caption of the standard error box and of boxes without a caption of their own.
inline constexpr char ApplicationTitle[] = "Ornivex";

// The text of the standard error box: the message, with a full stop added when its last character
// comes after "." in the character table (so "!" stays, "?" or a letter gets one).
QString StandardErrorText(const QString& message);

} // namespace ornivex::ui
