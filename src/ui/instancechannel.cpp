#include "ui/instancechannel.h"

#include "app/datafolder.h"
#include "app/webaddress.h"
#include "services/appidentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <QTimer>

namespace ornivex::ui {

namespace {

// A later start waits this long for the holder at each step; past it, it opens a window of its own.
constexpr int kAnswerMs = 5000;
// A hand-over is a list of addresses; more than this is no hand-over of ours.
constexpr qsizetype kMostBytes = 8 * 1024 * 1024;
constexpr int kRetryMs = 3000;

// Addresses one a line, then an empty line.
QByteArray Message(const QStringList& addresses) {
    QByteArray bytes;
    for (const QString& address : addresses)
        bytes += address.toUtf8() + '\n';
    return bytes + '\n';
}

bool Complete(const QByteArray& bytes) {
    return bytes == "\n" || bytes.endsWith("\n\n");
}

} // namespace

InstanceChannel::InstanceChannel(const QString& dataFolder, const QString& place, QObject* parent)
    : QObject(parent) {
    if (place.isEmpty())
        return;
    const QFileInfo folder(dataFolder);
    const QString canonical = folder.canonicalFilePath();
    const QString path = canonical.isEmpty() ? QDir::cleanPath(folder.absoluteFilePath()) : canonical;
    const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex();
    m_name = place + QStringLiteral("/ornivex-") + QString::fromLatin1(hash.first(32));
}

InstanceChannel::~InstanceChannel() {
    // The socket goes before the lock, so that whoever takes the lock next finds no live socket.
    delete m_server;
}

QString InstanceChannel::RuntimeFolder() {
    // Qt checks that the folder belongs to the user and that nobody else may enter it.
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

bool InstanceChannel::claim() {
    if (m_server)
        return true;
    if (m_name.isEmpty())
        return false;
    auto lock = std::make_unique<QLockFile>(m_name + QStringLiteral(".lock"));
    // Only a holder that has ended leaves a stale lock, however long the live one has held it.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    // A socket a crashed holder left behind.
    QLocalServer::removeServer(m_name);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(m_name)) {
        delete server;
        return false;
    }
    m_lock = std::move(lock);
    m_server = server;
    connect(m_server, &QLocalServer::newConnection, this, &InstanceChannel::accept);
    if (m_retry)
        m_retry->stop();
    return true;
}

void InstanceChannel::keepClaiming() {
    if (m_server || m_name.isEmpty())
        return;
    if (!m_retry) {
        m_retry = new QTimer(this);
        m_retry->setInterval(kRetryMs);
        connect(m_retry, &QTimer::timeout, this, &InstanceChannel::claim);
    }
    m_retry->start();
}

bool InstanceChannel::handOver(const QStringList& addresses) const {
    if (m_name.isEmpty())
        return false;
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    socket.write(Message(addresses));
    if (!socket.waitForBytesWritten(kAnswerMs))
        return false;
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
        answer += socket.readAll();
    }
    return answer == "ok\n";
}

void InstanceChannel::accept() {
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        auto received = std::make_shared<QByteArray>();
        connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
            *received += socket->readAll();
            if (received->size() > kMostBytes) {
                socket->abort();
                return;
            }
            if (!Complete(*received))
                return;
            QStringList addresses;
            for (const QByteArray& line : received->split('\n'))
                if (const QString address = QString::fromUtf8(line); app::IsWebAddress(address))
                    addresses.append(address);
            received->clear();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (!addresses.isEmpty())
                emit addressesArrived(addresses);
        });
    }
}

QString ProgramDataFolder(const QString& executablePath) {
    // As the main window finds it: a program without its identity uses the folder of an empty one.
    services::AppIdentity identity;
    try {
        identity = services::LoadAppIdentity(executablePath);
    } catch (...) {
    }
    return app::ResolveDataFolder(executablePath, identity.CompanyName(), identity.ProductName());
}

} // namespace ornivex::ui
