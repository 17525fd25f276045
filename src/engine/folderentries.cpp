/*
 * Reduces each path to a key made from its folder's identity and its last component, then tests
 * membership by comparing keys. Adding and looking up use the same key function, so both need the
 * folder to be reachable at that moment; otherwise nothing is added or found.
 */
#include "engine/folderentries.h"

#include <QFile>
#include <QFileInfo>
#include <QHashFunctions>
#include <sys/stat.h>

namespace ornivex::engine {

FolderEntries::FolderEntries(const QStringList& paths) {
    for (const QString& path : paths)
        add(path);
}

std::optional<quint64> FolderEntries::KeyOf(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const QString name = path.mid(slash + 1);
    // "a/b.txt" splits into "a" and "b.txt", "b.txt" into "." and "b.txt", "/b.txt" into "/" and
    // "b.txt"; "a/" leaves no name and so gets no key.
    const QString folder = slash < 0    ? QStringLiteral(".")
                           : slash == 0 ? QStringLiteral("/")
                                        : path.left(slash);
    struct stat st {};
    if (name.isEmpty() || ::stat(QFile::encodeName(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return std::nullopt;
    return quint64(qHashMulti(0, quint64(st.st_dev), quint64(st.st_ino), name));
}

void FolderEntries::add(const QString& path) {
    if (const std::optional<quint64> key = KeyOf(path))
        m_keys.insert(*key);
    // A file given through a link is the file it leads to; the link's own name is kept as well.
    const QFileInfo info(path);
    if (info.isSymLink()) {
        // A dangling link has no canonical path, so the target it names is used instead.
        const QString target = info.exists() ? info.canonicalFilePath() : info.symLinkTarget();
        if (const std::optional<quint64> key = KeyOf(target))
            m_keys.insert(*key);
    }
}

bool FolderEntries::contains(const QString& path) const {
    if (m_keys.empty())
        return false;
    const std::optional<quint64> key = KeyOf(path);
    return key && m_keys.contains(*key);
}

} // namespace ornivex::engine
