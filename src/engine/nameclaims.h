#pragma once

#include <QHashFunctions> // std::hash<QString>, before the set uses it
#include <QString>
#include <mutex>
#include <optional>
#include <unordered_set>

namespace ornivex::engine {

// The file names that the transfers of a run hold. Choosing a free name, creating its ".part" file and
// the final move are separate steps on disk, so two lines that make the same output name at the same
// time would otherwise pick the same name and lose one body. A name stays claimed from its choice
// until the transfer has ended, and nothing is chosen while another transfer claims it.
class NameClaims {
public:
    class Reservation;

    // Claims a final path and a free ".part" path for a target path. Without overwrite the final path
    // is the first numbered variant that is neither on disk nor claimed; with overwrite it is the
    // target path itself, which several transfers may share (the last to finish wins).
    Reservation reserve(const QString& targetPath, bool overwrite);
    // The same with a given ".part" path, one that an earlier transfer of the same address left, to be
    // continued or replaced; nothing when another transfer of the run holds that path.
    std::optional<Reservation> reserveWithTransfer(const QString& targetPath, bool overwrite,
                                                   const QString& transferPath);

    // Gives a reservation another final path, chosen by the same rules as reserve (the name a server
    // gave, known only once its reply came); its ".part" stays as it is.
    void retarget(Reservation& reservation, const QString& targetPath);

    // The next free ".part" path of a reservation, when its file could not be created because an
    // entry of that name appeared meanwhile.
    void nextTransferPath(Reservation& reservation);

    // Moves the transfer file to its final path. Without overwrite no existing file is ever replaced:
    // a file that appeared under the final name meanwhile moves the body on to the next free name.
    // On failure returns the reason and leaves the transfer file where it is.
    bool commit(Reservation& reservation, QString& error);

private:
    void claimFinal(Reservation& r, const QString& targetPath);
    bool takenAsFinal(const QString& path) const;
    bool takenAsTransfer(const QString& path) const;
    QString freeTransferPath(const QString& finalPath) const;
    void release(Reservation& reservation);

    mutable std::mutex m_mutex;
    // Not a QSet: its insertion is noexcept and would end the process when memory runs short.
    std::unordered_set<QString> m_claimed;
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
    QString m_final;
    QString m_transfer;
};

} // namespace ornivex::engine
