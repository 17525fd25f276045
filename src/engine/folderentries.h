#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <unordered_set>

namespace ornivex::engine {

// Entries of folders, each known by its folder's device and inode and its own name: every spelling of a
// path that reaches the same folder (relative, through a link, another mount of it) finds it, whether or
// not anything of that name exists yet. An entry is kept as a 64-bit hash of the three, since a run may
// note one for every line; two entries that meet could only make a free name count as taken.
class FolderEntries {
public:
    FolderEntries() = default;
    // The given paths, and for each that is a symbolic link the file it leads to as well.
    explicit FolderEntries(const QStringList& paths);

    // Nothing when the path's folder cannot be reached.
    static std::optional<quint64> KeyOf(const QString& path);

    void insert(quint64 key) { m_keys.insert(key); }
    bool contains(const QString& path) const;

private:
    void add(const QString& path);

    std::unordered_set<quint64> m_keys;
};

} // namespace ornivex::engine
