#include "engine/nameclaims.h"

#include "engine/savepath.h"

#include <QFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

namespace ornivex::engine {

namespace {

QString systemError(int err) {
    return QString::fromLocal8Bit(std::strerror(err));
}

QByteArray encoded(const QString& path) {
    return QFile::encodeName(path);
}

// rename() that fails with EEXIST instead of replacing a file. Where the system or the file system
// cannot do that in one step, the test and the move are separate, which only a program other than
// this one could race.
int renameNoReplace(const QString& from, const QString& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
    const int rc =
        ::renameat2(AT_FDCWD, encoded(from).constData(), AT_FDCWD, encoded(to).constData(), RENAME_NOREPLACE);
    if (rc == 0 || (errno != EINVAL && errno != ENOSYS))
        return rc;
#endif
    if (EntryExists(to)) {
        errno = EEXIST;
        return -1;
    }
    return std::rename(encoded(from).constData(), encoded(to).constData());
}

QString fileName(const QString& path) {
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

NameClaims::Reservation::Reservation(Reservation&& other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr)), m_overwrite(other.m_overwrite),
      m_claimsFinal(other.m_claimsFinal), m_serverNamed(other.m_serverNamed),
      m_final(std::move(other.m_final)), m_transfer(std::move(other.m_transfer)) {
}

NameClaims::Reservation::~Reservation() {
    if (m_owner)
        m_owner->release(*this);
}

void NameClaims::beginRun(const QStringList& protectedPaths) {
    FolderEntries kept(protectedPaths);
    std::lock_guard lock(m_mutex);
    m_protected = std::move(kept);
    m_saved = {};
}

void NameClaims::endRun() {
    beginRun({});
}

bool NameClaims::takenAsFinal(const QString& path) const {
    return m_claimed.contains(path) || EntryExists(path);
}

bool NameClaims::takenForServer(const QString& path, const QString& replaceable) const {
    return m_claimed.contains(path) || m_protected.contains(path) || m_saved.contains(path) ||
           (path != replaceable && EntryExists(path));
}

// The next free name for a reservation whose final name was taken after its choice; under the lock.
void NameClaims::moveOn(Reservation& r) {
    const QString taken = r.m_final;
    r.m_final = FirstFreePath(taken, [this, &r](const QString& p) {
        return r.m_serverNamed ? takenForServer(p, QString()) : takenAsFinal(p);
    });
    m_claimed.insert(r.m_final);
    m_claimed.erase(taken);
}

bool NameClaims::takenAsTransfer(const QString& path) const {
    return m_claimed.contains(path) || EntryExists(path);
}

// "name.part", else "name.2.part", "name.3.part" and on: a ".part" left by an earlier attempt is never
// written into, and the body never goes straight to the final name, where a cut transfer would look
// like a whole file.
QString NameClaims::freeTransferPath(const QString& finalPath) const {
    const QString part = finalPath + QStringLiteral(".part");
    if (!takenAsTransfer(part))
        return part;
    for (qint64 n = 2;; ++n) {
        const QString candidate = finalPath + QLatin1Char('.') + QString::number(n) + QStringLiteral(".part");
        if (!takenAsTransfer(candidate))
            return candidate;
    }
}

void NameClaims::claimFinal(Reservation& r, const QString& targetPath) {
    if (r.m_overwrite) {
        // Replacing is for files on disk, never for a name another transfer of the run holds, such as its
        // ".part": its body would be lost and the other transfer would save this one's. A folder cannot be
        // replaced by a file.
        r.m_final = FirstFreePath(
            targetPath, [this](const QString& p) { return m_claimed.contains(p) || IsFolderEntry(p); });
    } else {
        r.m_final = FirstFreePath(targetPath, [this](const QString& p) { return takenAsFinal(p); });
        m_claimed.insert(r.m_final);
        r.m_claimsFinal = true;
    }
}

NameClaims::Reservation NameClaims::reserve(const QString& targetPath, bool overwrite) {
    Reservation r(this, overwrite);
    std::lock_guard lock(m_mutex);
    claimFinal(r, targetPath);
    r.m_transfer = freeTransferPath(r.m_final);
    m_claimed.insert(r.m_transfer);
    return r;
}

std::optional<NameClaims::Reservation>
NameClaims::reserveWithTransfer(const QString& targetPath, bool overwrite, const QString& transferPath) {
    Reservation r(this, overwrite);
    std::lock_guard lock(m_mutex);
    if (m_claimed.contains(transferPath))
        return std::nullopt;
    claimFinal(r, targetPath);
    r.m_transfer = transferPath;
    m_claimed.insert(r.m_transfer);
    return r;
}

void NameClaims::retarget(Reservation& r, const QString& targetPath, const QString& replaceable) {
    std::lock_guard lock(m_mutex);
    if (r.m_claimsFinal)
        m_claimed.erase(r.m_final);
    r.m_claimsFinal = false;
    // Claimed even where it replaces a file, so that no other transfer of the run chooses it meanwhile.
    r.m_final = FirstFreePath(targetPath, [&](const QString& p) { return takenForServer(p, replaceable); });
    m_claimed.insert(r.m_final);
    r.m_claimsFinal = true;
    r.m_serverNamed = true;
    r.m_overwrite = !replaceable.isEmpty() && r.m_final == replaceable;
}

void NameClaims::nextTransferPath(Reservation& r) {
    std::lock_guard lock(m_mutex);
    const QString previous = r.m_transfer;
    r.m_transfer = freeTransferPath(r.m_final);
    m_claimed.insert(r.m_transfer);
    m_claimed.erase(previous);
}

bool NameClaims::commit(Reservation& r, QString& error) {
    // The move itself needs no lock: without overwrite the final name is this reservation's alone, and
    // with overwrite the shared name is replaced in one step whatever the order. Holding the lock across
    // the system call made every transfer of a run wait for the others' renames.
    int err = 0;
    const auto move = [&](int rc) {
        err = rc == 0 ? 0 : errno;
        return rc == 0;
    };
    if (r.m_overwrite && r.m_serverNamed) {
        // A line that replaces files under its own name may have saved this one since it was chosen.
        std::lock_guard lock(m_mutex);
        if (m_saved.contains(r.m_final)) {
            r.m_overwrite = false;
            moveOn(r);
        }
    }
    if (r.m_overwrite) {
        // One step: the old file stays whole until the new one replaces it.
        move(std::rename(encoded(r.m_transfer).constData(), encoded(r.m_final).constData()));
    } else {
        while (!move(renameNoReplace(r.m_transfer, r.m_final)) && err == EEXIST && EntryExists(r.m_final)) {
            // Another program made an entry of that name meanwhile: it is kept, and the body takes the
            // next free name instead.
            std::lock_guard lock(m_mutex);
            moveOn(r);
        }
    }
    if (err == 0) {
        try {
            if (const std::optional<quint64> key = FolderEntries::KeyOf(r.m_final)) {
                std::lock_guard lock(m_mutex);
                m_saved.insert(*key);
            }
        } catch (...) {
            // The file is saved all the same; only a later server's name would not see it as the run's.
        }
        return true;
    }
    error = QStringLiteral("Cannot rename ") + fileName(r.m_transfer) + QStringLiteral(" to ") +
            fileName(r.m_final) + QStringLiteral(": ") + systemError(err) +
            QStringLiteral("; the file stays as ") + fileName(r.m_transfer);
    return false;
}

void NameClaims::release(Reservation& r) {
    std::lock_guard lock(m_mutex);
    m_claimed.erase(r.m_transfer);
    if (r.m_claimsFinal)
        m_claimed.erase(r.m_final);
}

} // namespace ornivex::engine
