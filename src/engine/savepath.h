#pragma once

#include <QString>
#include <functional>

namespace ornivex::engine {

// folder + name, with one "/" between them when the folder text is not empty and does not end in one.
QString JoinSavePath(const QString& folder, const QString& name);

// "folder/base (n).ext" of a target path: the extension is the name's part from its last ".".
QString NumberedPath(const QString& targetPath, qint64 n);

// The target path itself when it is free, else its first free numbered variant, n from 2.
QString FirstFreePath(const QString& targetPath, const std::function<bool(const QString&)>& taken);

// The name a line is saved under. A name that cannot name a file of its own (empty, "." or "..")
// would put the transfer into the folder itself or its parent, and a name that begins with "." would
// be hidden on this system, which the user did not ask for.
QString UsableFileName(const QString& outputName);

// Whether a directory entry of that name exists, without following a symbolic link.
bool EntryExists(const QString& path);
// Whether the entry is a folder itself (a symbolic link to one is not).
bool IsFolderEntry(const QString& path);

} // namespace ornivex::engine
