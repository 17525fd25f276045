#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLocalServer;
class QLockFile;
class QTimer;

namespace ornivex::ui {

// One window per data folder takes the addresses that later starts of the program are given. The
// instance that holds the folder's lock listens on a local socket beside it, in a folder only the user
// may enter; a later start hands its addresses over and ends. What arrives is list lines and nothing
// else: only http and https addresses are passed on, never an action.
class InstanceChannel final : public QObject {
    Q_OBJECT

public:
    // place: the private folder of the socket and its lock; empty: no channel at all.
    explicit InstanceChannel(const QString& dataFolder, const QString& place = RuntimeFolder(),
                             QObject* parent = nullptr);
    ~InstanceChannel() override;

    // The user's runtime folder (XDG_RUNTIME_DIR), empty when there is none that only the user may enter.
    static QString RuntimeFolder();
    // The socket's path: one name per data folder, the same for every spelling of the folder's path.
    const QString& serverName() const { return m_name; }

    // Takes the channel when no live instance holds it (a lock or socket left by a crashed one does not
    // count) and listens on it. True when this instance holds it now.
    bool claim();
    bool owner() const { return m_server != nullptr; }
    // Tries claim() now and then until it succeeds: the holder may end while this one runs.
    void keepClaiming();

    // Gives addresses to the instance that holds the channel and waits for its answer. True once that
    // instance took them; false when none answered (the caller keeps them).
    bool handOver(const QStringList& addresses) const;

signals:
    // Addresses another start handed over, every one of them an http or https address.
    void addressesArrived(const QStringList& addresses);

private:
    void accept();

    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
    QTimer* m_retry = nullptr;
};

// The data folder the main window of the program at executablePath uses.
QString ProgramDataFolder(const QString& executablePath);

} // namespace ornivex::ui
