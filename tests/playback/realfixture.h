#pragma once

#include "audiotap.h"
#include "enginemodule.h"
#include "iptvserver.h"
#include "library.h"
#include "playbackservices.h"
#include "prefs.h"
#include "scheduler.h"
#include "volumestore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QThread>
#include <cstdio>
#include <functional>
#include <memory>
#include <unistd.h>

// Everything the process writes to stderr, from construction to `release()`,
// goes to a file, so a test can tell that nothing printed a secret.
class StderrCapture
{
public:
    StderrCapture()
    {
        if (!m_file.open())
            return;
        std::fflush(stderr);
        m_saved = dup(STDERR_FILENO);
        dup2(m_file.handle(), STDERR_FILENO);
    }
    ~StderrCapture() { release(); }

    // What was written so far (read apart: stderr's own offset stays).
    QByteArray printed() const
    {
        if (m_saved < 0)
            return m_printed;
        std::fflush(stderr);
        QFile file(m_file.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Gives stderr back and returns what was written meanwhile.
    QByteArray release()
    {
        if (m_saved < 0)
            return m_printed;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
        m_file.seek(0);
        m_printed = m_file.readAll();
        return m_printed;
    }

private:
    QTemporaryFile m_file;
    int m_saved = -1;
    QByteArray m_printed;
};

// The engines' library of this build, as the program opens it; the test
// stops at once when it cannot be opened.
inline EngineModule &engines()
{
    EngineModule *module = EngineModule::instance();
    if (!module)
        qFatal("the engines' library could not be opened: %s", qPrintable(EngineModule::loadError()));
    return *module;
}

// The loopback operator's server with the test account, and the playback
// services over the real engines (libVLC without a sound card; the sound of
// both goes to `tap` when one is given).
struct RealFixture
{
    static constexpr const char *Agent = "Lumora/9.8.7";
    static QString user() { return QStringLiteral("fixture"); }
    static QString password() { return QStringLiteral("fixturepw"); }

    explicit RealFixture(AudioTap tap = {}, qint64 loadBoundMs = PlaybackServices::DefaultLoadBoundMs)
        : prefs(dir.filePath(QStringLiteral("prefs.ini")))
        , library(&prefs)
        , volume(&prefs, [] { return QStringLiteral("Silencio"); })
    {
        server.setMediaDir(QStringLiteral(LUMORA_MEDIA_DIR));
        server.addAccount({user(), password()});
        listening = server.listen();
        library.attach(QStringLiteral("s1_fixture"));
        factory.platform = [tap] { return engines().platform(tap ? tap : silent()); };
        factory.vlc = [tap](const QStringList &args) {
            return engines().vlc(args + QStringList{QStringLiteral("--aout=adummy")}, tap);
        };
        services = makeServices(loadBoundMs);
    }

    // Playback services over the fixture's engines, prefs and library, with
    // a bound of their own on a load.
    std::unique_ptr<PlaybackServices> makeServices(qint64 loadBoundMs)
    {
        return std::make_unique<PlaybackServices>(PlaybackServices::Deps{
            &prefs, &library, nullptr, Clock::system(), &scheduler, &volume, factory, Agent,
            [] { return QStringLiteral("es"); }, loadBoundMs});
    }

    // A stream of the test account: "%1" and "%2" in `path` are its name and password.
    QUrl url(const QString &path) const { return QUrl(server.baseUrl() + path.arg(user(), password())); }

    static AudioTap silent()
    {
        return [](const qint16 *, int, int, int) {};
    }

    IptvServer server{QStringLiteral("s1"), QStringLiteral("Test")};
    bool listening = false;
    QTemporaryDir dir;
    TimerScheduler scheduler;
    Prefs prefs;
    Library library;
    VolumeStore volume;
    EngineFactory factory;
    std::unique_ptr<PlaybackServices> services;
};

// The operator's server on a thread of its own, as a remote server serves: a
// player that waits on it (libVLC stopping while a download is under way) does
// not hold it up. Tests reach it only through call(), which runs on its thread.
class OperatorThread
{
public:
    OperatorThread()
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        call([this](IptvServer &) {});
    }
    ~OperatorThread()
    {
        QMetaObject::invokeMethod(&m_home, [this] { m_server.reset(); }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }

    // Runs `fn` with the server on the server's thread and waits for it.
    void call(const std::function<void(IptvServer &)> &fn)
    {
        QMetaObject::invokeMethod(
            &m_home,
            [this, &fn] {
                if (!m_server) {
                    m_server = std::make_unique<IptvServer>(QStringLiteral("s1"), QStringLiteral("Test"));
                    m_server->setMediaDir(QStringLiteral(LUMORA_MEDIA_DIR));
                    m_server->addAccount({RealFixture::user(), RealFixture::password()});
                    m_listening = m_server->listen();
                    m_base = m_server->baseUrl();
                }
                fn(*m_server);
            },
            Qt::BlockingQueuedConnection);
    }
    bool listening() const { return m_listening; }
    // A stream of the test account: "%1" and "%2" in `path` are its name and password.
    QUrl url(const QString &path) const
    {
        return QUrl(m_base + path.arg(RealFixture::user(), RealFixture::password()));
    }
    QString baseUrl() const { return m_base; }

private:
    QThread m_thread;
    QObject m_home;
    std::unique_ptr<IptvServer> m_server;
    bool m_listening = false;
    QString m_base;
};
