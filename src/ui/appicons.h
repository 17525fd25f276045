#pragma once

#include <QIcon>
#include <QStyle>

namespace ornivex::app {

// The program's own icon, in every size it ships.
QIcon AppIcon();

// A command's icon: the desktop theme's icon of that name, else the style's standard one.
QIcon CommandIcon(const QString& themeName, QStyle::StandardPixmap fallback);

} // namespace ornivex::app
