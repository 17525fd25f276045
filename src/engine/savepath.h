#pragma once

#include <QString>

namespace ornivex::engine {

// folder + name, with one "/" between them when the folder text is not empty and does not end in one.
QString JoinSavePath(const QString& folder, const QString& name);

// The target path itself when no file is there, else its first free variant "base (n).ext", n from 2.
// Only a file makes a path taken; a folder of the same name does not.
QString FirstFreePath(const QString& targetPath);

// The name a line is saved under: an output name that cannot name a file of its own (empty, "." or
// "..") would otherwise put the transfer into the folder itself or its parent.
QString UsableFileName(const QString& outputName);

bool IsFile(const QString& path);

} // namespace ornivex::engine
