#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray WakeMessage = QByteArrayLiteral("wake\n");
}

SingleInstance::SingleInstance(const QString &dataDir, QObject *parent)
    : QObject(parent)
    , m_dataDir(dataDir)
    , m_lockPath(dataDir + QStringLiteral("/lumora.lock"))
    , m_lock(m_lockPath)
{
    // A copy may run for weeks: only a lock whose process is gone is stale.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance()
{
    if (m_heldStale < 0)
        return;
    // Removed while still held, so no copy starting now reads it as running.
    ::unlink(QFile::encodeName(m_lockPath).constData());
    ::close(m_heldStale);
}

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
    if (owns() || m_lock.tryLock(0))
        return Claim::owner;
    if (m_lock.error() != QLockFile::LockFailedError)
        return Claim::unlocked;
    // A lock file is there that was not taken over: a live copy's, or a
    // crashed one's that could not be replaced (no room for the new file).
    return holdStale() ? Claim::owner : Claim::running;
}

bool SingleInstance::holdStale()
{
    const QByteArray path = QFile::encodeName(m_lockPath);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A live owner holds this lock as long as it runs; one that cannot be
    // had for another reason (no native locks there) reads as held.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    // The file may have been replaced while it was opened: hold the one there.
    struct stat opened {}, there {};
    if (::fstat(fd, &opened) != 0 || ::stat(path.constData(), &there) != 0 || opened.st_ino != there.st_ino
        || opened.st_dev != there.st_dev) {
        ::close(fd);
        return false;
    }
    m_heldStale = fd;
    return true;
}

void SingleInstance::listen()
{
    if (m_server || !owns())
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
