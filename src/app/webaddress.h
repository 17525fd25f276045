#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace ornivex::app {

// Whether a line is one web address as the URL list takes it from outside the window: it begins with
// http:// or https:// (in any case), names a host, and holds no blank or control character.
bool IsWebAddress(QStringView line);

// The addresses a text holds when it is nothing but addresses, one on each of its non-empty lines (each
// trimmed of blanks and control characters); nothing when any line is something else.
QStringList WebAddressesIn(QStringView text);

} // namespace ornivex::app
