#pragma once

#include "engine/folderentries.h"

#include <QHashFunctions> // std::hash<QString>, before the set uses it
#include <QString>
#include <QStringList>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace ornivex::engine {

// The file names that the transfers of a run hold. Choosing a free name, creating its ".part" file and
// the final move are separate steps on disk, so two lines that make the same output name at the same
// time would otherwise pick the same name and lose one body. A name stays claimed from its choice
// until the transfer has ended, and nothing is chosen while another transfer claims it. An entry of the
// folder takes its name, a folder too: no file can replace one.
class NameClaims {
public:
    class Reservation;

    // At the start of a run, before its first reservation: the files that no server's name may take (the
    // list being run, the run report, in any spelling), and no file saved by the run yet.
    void beginRun(const QStringList& protectedPaths);
    // At its end: what beginRun noted is dropped.
    void endRun();

    // Claims a final path and a free ".part" path for a target path. Without overwrite the final path
    // is the first numbered variant that is neither on disk nor claimed; with overwrite it is the
    // target path itself, which several transfers may share (the last to finish wins).
    Reservation reserve(const QString& targetPath, bool overwrite);
    // The same with a given ".part" path, one that an earlier transfer of the same address left, to be
    // continued or replaced; nothing when another transfer of the run holds that path.
    std::optional<Reservation> reserveWithTransfer(const QString& targetPath, bool overwrite,
                                                   const QString& transferPath);

    // Gives a reservation the name a server gave, known only once its reply came; its ".part" stays as it
    // is. The server decides no more than the name: it never takes a name another transfer of the run
    // holds, a protected file, a file the run saved, nor any other entry of the folder but `replaceable`
    // (with overwrite, the file that the line's address saved before). A taken name is numbered, and the
    // final move replaces nothing else either.
    void retarget(Reservation& reservation, const QString& targetPath, const QString& replaceable = {});

    // The next free ".part" path of a reservation, when its file could not be created because an
    // entry of that name appeared meanwhile.
    void nextTransferPath(Reservation& reservation);

    // Moves the transfer file to its final path. Without overwrite no existing file is ever replaced:
    // an entry that appeared under the final name meanwhile moves the body on to the next free name.
    // On failure returns the reason and leaves the transfer file where it is.
    bool commit(Reservation& reservation, QString& error);

private:
    void claimFinal(Reservation& r, const QString& targetPath);
    bool takenAsFinal(const QString& path) const;
    bool takenForServer(const QString& path, const QString& replaceable) const;
    void moveOn(Reservation& reservation);
    bool takenAsTransfer(const QString& path) const;
    QString freeTransferPath(const QString& finalPath) const;
    void release(Reservation& reservation);

    mutable std::mutex m_mutex;
    // Not a QSet: its insertion is noexcept and would end the process when memory runs short.
    std::unordered_set<QString> m_claimed;
    FolderEntries m_protected;
    FolderEntries m_saved; // the final names of this run's transfers
};

class NameClaims::Reservation {
public:
    Reservation(Reservation&& other) noexcept;
    Reservation& operator=(Reservation&&) = delete;
    Reservation(const Reservation&) = delete;
    ~Reservation();

    const QString& finalPath() const { return m_final; }
    const QString& transferPath() const { return m_transfer; }

private:
    friend class NameClaims;
    Reservation(NameClaims* owner, bool overwrite) : m_owner(owner), m_overwrite(overwrite) {}

    NameClaims* m_owner;
    bool m_overwrite;
    bool m_claimsFinal = false;
    bool m_serverNamed = false;
    QString m_final;
    QString m_transfer;
};

} // namespace ornivex::engine
