#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

namespace {
const QByteArray WakeMessage = QByteArrayLiteral("wake\n");
}

SingleInstance::SingleInstance(const QString &dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(dataDir)
    , m_lock(dataDir + QStringLiteral("/lumora.lock"))
{
    // A copy may run for weeks: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath(const QString &dataDir)
{
    // Named after the folder, so copies over other data folders (tests, other
    // profiles) do not meet; kept in the user's runtime folder when there is one.
    // A socket's address holds at most 107 bytes.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty() || base.toUtf8().size() > 70)
        base = QDir::tempPath();
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return base + QStringLiteral("/lumora-") + QString::fromLatin1(hash) + QStringLiteral(".sock");
}

SingleInstance::Claim SingleInstance::claim()
{
    if (!m_lock.tryLock(0))
        return m_lock.error() == QLockFile::LockFailedError ? Claim::running : Claim::unlocked;
    return Claim::owner;
}

void SingleInstance::listen()
{
    if (m_server || !m_lock.isLocked())
        return;
    const QString path = socketPath(m_dataDir);
    // Holding the lock, any socket left there is a crashed copy's.
    QLocalServer::removeServer(path);
    m_server = std::make_unique<QLocalServer>();
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server.get(), &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (s->bytesAvailable() > 64) {
                    s->abort();
                    return;
                }
                if (s->canReadLine() && s->readLine() == WakeMessage)
                    emit wakeRequested();
            });
        }
    });
    // Without the socket the lock still guards the folder; a later copy then
    // exits without bringing this one forward.
    m_server->listen(path);
}

bool SingleInstance::wakeRunning(int timeoutMs)
{
    const QString path = socketPath(m_dataDir);
    QDeadlineTimer deadline(timeoutMs);
    while (true) {
        QLocalSocket s;
        s.connectToServer(path);
        if (s.waitForConnected(int(qMax<qint64>(deadline.remainingTime(), 1)))) {
            s.write(WakeMessage);
            const bool sent = s.waitForBytesWritten(int(qMax<qint64>(deadline.remainingTime(), 1)));
            s.disconnectFromServer();
            return sent;
        }
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50); // the running copy may not be listening yet
    }
}
