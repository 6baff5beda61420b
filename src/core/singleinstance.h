#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;

// One running copy per data folder. Two copies over one folder would each keep
// their own accounts list and vault and overwrite each other's, so the first
// copy holds a lock in the folder for its whole run (a crashed copy's lock is
// taken over: it is stale once its process is gone) and listens on a local
// socket; a later copy only wakes the first one and exits without writing.
// The lock needs no application object, so a program can claim its folder
// before it starts anything of the GUI, and listen once its event loop exists.
//
// A running owner holds a native lock on its lock file; a lock file that no
// process holds that way is a crashed copy's, whatever else it says. Taking
// such a file over needs a new file, which a full disk refuses: the crashed
// copy's file is then held as it is, so the copy still starts and owns the
// folder.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &dataDir, QObject *parent = nullptr);
    ~SingleInstance() override;

    enum class Claim { owner, running, unlocked };
    // `owner`: this copy owns the folder. `running`: another live copy owns it
    // (never a lock that no live process holds).
    // `unlocked`: no lock can be made there at all (the folder cannot be
    // written); nothing can be overwritten.
    Claim claim();

    // From the owner, once a QCoreApplication exists: answers later copies,
    // which then wake this one (`wakeRequested`).
    void listen();

    // From a copy that found another running: asks it to come to the front.
    // Waits at most `timeoutMs` (the first copy may still be starting).
    bool wakeRunning(int timeoutMs = 3000);

    // The local socket's address for a data folder.
    static QString socketPath(const QString &dataDir);

signals:
    // Another copy was started and handed over to this one.
    void wakeRequested();

private:
    bool owns() const { return m_lock.isLocked() || m_heldStale >= 0; }
    // Holds a lock file that no process holds; false when a live one does.
    bool holdStale();

    QString m_dataDir;
    QString m_lockPath;
    QLockFile m_lock;
    int m_heldStale = -1; // a crashed copy's lock file, held in its place
    std::unique_ptr<QLocalServer> m_server;
};
