#pragma once

#include <QString>
#include <QStringView>

namespace ornivex::text {

// A folder as the program writes it: with one "/" at its end, so that a file name can follow.
QString WithTrailingSlash(QString folder);

// The address without one "/" at its end, so that "a/b" and "a/b/" compare equal.
QString WithoutTrailingSlash(QStringView text);

} // namespace ornivex::text
