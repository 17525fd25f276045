#pragma once

#include <QIcon>
#include <QStyle>

namespace ornivex::ui {

// The program's own icon, in every size it ships.
QIcon AppIcon();

// A command's icon: the desktop theme's icon of that name, else the style's standard one.
QIcon CommandIcon(const QString& themeName, QStyle::StandardPixmap fallback);

// The clipboard commands, for which the style has no standard icon.
enum class ClipboardCommand { Cut, Copy, Paste };

// The desktop theme's "edit-cut", "edit-copy" or "edit-paste", else a simple drawing of the program's own.
QIcon CommandIcon(ClipboardCommand command);

} // namespace ornivex::ui
