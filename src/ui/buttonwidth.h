#pragma once

#include <QStringList>

class QPushButton;

namespace ornivex::ui {

// A button's fixed width: `least` (the English layout's), or more where a caption (a longer translation)
// needs it. The widest of `captions` (the button's own text when none are given) with its icon, inside
// the button's frame with a little air, so a button whose caption changes keeps one width.
int ButtonWidth(const QPushButton& button, int least, const QStringList& captions = {});

} // namespace ornivex::ui
