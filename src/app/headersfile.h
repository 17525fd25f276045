#pragma once

#include "engine/headerrules.h"

#include <QString>
#include <QStringList>

namespace ornivex::app {

// The extra request headers live in a file of their own beside settings.ini, readable by its owner alone
// (mode 0600), since their values may be credentials that settings.ini must not hold in the clear.
inline QString HeadersPath(const QString& dataFolder) {
    return dataFolder + QStringLiteral("headers.txt");
}

// The rules of the file; none when it does not exist. Lines that are not rules go to refused; a file that
// exists and cannot be read throws FileError.
engine::HeaderRules LoadHeadersFile(const QString& path, QStringList& refused);

// Replaces the file atomically, owner-only; throws FileError when it cannot.
void SaveHeadersFile(const QString& path, const engine::HeaderRules& rules);

} // namespace ornivex::app
