#pragma once

#include <QString>

namespace ornivex::app {

// The folder that stands for the user's desktop, ending with "/": the first of desktop, downloads and
// home that exists. Many Linux systems have no desktop folder, and a missing one would send the start
// button's reset back to the same missing folder again and again.
QString ChooseDesktopFolder(const QString& desktop, const QString& downloads, const QString& home);

// ChooseDesktopFolder with the user's desktop, XDG download and home folders.
QString DesktopFolder();

} // namespace ornivex::app
