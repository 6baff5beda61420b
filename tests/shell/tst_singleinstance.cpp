#include "frontwindow.h"
#include "singleinstance.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

#include <csignal>
#include <unistd.h>

namespace {
// Every file and folder under `dir`, with sizes.
QStringList listing(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        out << it.filePath() + ":" + QString::number(it.fileInfo().size());
    }
    out.sort();
    return out;
}
} // namespace

class TestSingleInstance : public QObject
{
    Q_OBJECT
private slots:
    // The real program started a second time over the same folders: it exits
    // at once, writes nothing (not even a shader cache, which any OpenGL context
    // under a display writes), and the first copy's window comes forward.
    void secondCopyHandsOverAndExits_data()
    {
        QTest::addColumn<bool>("display");
        QTest::newRow("without a display") << false;
        QTest::newRow("under a display") << true;
    }

    void secondCopyHandsOverAndExits()
    {
        QFETCH(bool, display);
        if (display && qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test runs under xvfb-run)");
        QTemporaryDir home;
        const QString dataDir = home.filePath("data/Lumora");
        QVERIFY(QDir().mkpath(dataDir));
        SingleInstance first(dataDir);
        QCOMPARE(first.claim(), SingleInstance::Claim::owner);
        first.listen();
        QWindow window;
        connect(&first, &SingleInstance::wakeRequested, &window, [&window] { bringToFront(&window); });
        QSignalSpy woken(&first, &SingleInstance::wakeRequested);
        QVERIFY(!window.isVisible());
        const QStringList before = listing(home.path());

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        if (display) {
            env.insert("QT_QPA_PLATFORM", "xcb");
        } else {
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
            env.insert("QT_QPA_PLATFORM", "offscreen");
        }
        second.setProcessEnvironment(env);
        second.start(LUMORA_EXE, {});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(woken.size(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(listing(home.path()), before);
    }

    // Started without a runtime folder (a root shell, a service), the program
    // keeps its socket in a private folder of its own instead of Qt's shared
    // default, says nothing about it, and finds the running copy there.
    void copyWithoutARuntimeFolderUsesItsOwn()
    {
        QTemporaryDir home;
        const QString dataDir = home.filePath("data/Lumora");
        QVERIFY(QDir().mkpath(dataDir));
        const QString tmp = home.filePath("tmp");
        const QString runtime = tmp + "/lumora-runtime-" + QString::number(::geteuid());
        QVERIFY(QDir().mkpath(runtime));
        QVERIFY(QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        const auto restore = qScopeGuard([saved] { qputenv("XDG_RUNTIME_DIR", saved); });
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));

        SingleInstance first(dataDir);
        QCOMPARE(first.claim(), SingleInstance::Claim::owner);
        first.listen();
        QSignalSpy woken(&first, &SingleInstance::wakeRequested);

        QProcess second;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("TMPDIR", tmp);
        env.remove("XDG_RUNTIME_DIR");
        env.remove("DISPLAY");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        second.setProcessEnvironment(env);
        second.start(LUMORA_EXE, {});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(woken.size(), 1, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 60000);
        QCOMPARE(second.exitCode(), 0);
        const QByteArray said = second.readAllStandardError();
        QVERIFY2(!said.contains("XDG_RUNTIME_DIR"), said.constData());
    }

    void copiesOverOtherFoldersDoNotMeet()
    {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        SingleInstance other(b.path());
        QCOMPARE(first.claim(), SingleInstance::Claim::owner);
        QCOMPARE(other.claim(), SingleInstance::Claim::owner);
        first.listen();
        other.listen();
        SingleInstance again(a.path());
        QCOMPARE(again.claim(), SingleInstance::Claim::running);
        QSignalSpy woken(&first, &SingleInstance::wakeRequested);
        QSignalSpy otherWoken(&other, &SingleInstance::wakeRequested);
        QVERIFY(again.wakeRunning());
        QTRY_COMPARE(woken.size(), 1);
        QCOMPARE(otherWoken.size(), 0);
    }

    // A copy that crashed leaves its lock and socket behind; the next start owns the folder.
    void crashedCopysLockIsTakenOver()
    {
        QTemporaryDir dir;
        QProcess gone;
        gone.start("true", {});
        QVERIFY(gone.waitForFinished());
        const qint64 deadPid = gone.processId() ? gone.processId() : 0;
        QFile lock(dir.filePath("lumora.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(deadPid ? deadPid : 999999) + "\nlumora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QFile stale(SingleInstance::socketPath(dir.path()));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();

        SingleInstance next(dir.path());
        QCOMPARE(next.claim(), SingleInstance::Claim::owner);
        next.listen();
        QSignalSpy woken(&next, &SingleInstance::wakeRequested);
        SingleInstance later(dir.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::running);
        QVERIFY(later.wakeRunning());
        QTRY_COMPARE(woken.size(), 1);
    }

    // A crashed copy's lock that cannot be replaced (the removal needs a file
    // of its own, which a full disk refuses; here its name is taken by a
    // folder) never stops a start: the next copy owns the folder with the
    // crashed copy's file, later copies find it running, and once it ends
    // the folder is free again.
    void staleLockThatCannotBeReplacedIsHeld()
    {
        QTemporaryDir dir;
        QProcess gone;
        gone.start("true", {});
        QVERIFY(gone.waitForFinished());
        QFile lock(dir.filePath("lumora.lock"));
        QVERIFY(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(gone.processId()) + "\nlumora\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        lock.close();
        QVERIFY(QDir().mkpath(dir.filePath("lumora.lock.rmlock")));

        {
            SingleInstance next(dir.path());
            QCOMPARE(next.claim(), SingleInstance::Claim::owner);
            next.listen();
            QSignalSpy woken(&next, &SingleInstance::wakeRequested);
            SingleInstance later(dir.path());
            QCOMPARE(later.claim(), SingleInstance::Claim::running);
            QVERIFY(later.wakeRunning());
            QTRY_COMPARE(woken.size(), 1);
            // Room again: a later copy could replace a stale lock now, but
            // this one is held.
            QVERIFY(QDir().rmdir(dir.filePath("lumora.lock.rmlock")));
            SingleInstance withRoom(dir.path());
            QCOMPARE(withRoom.claim(), SingleInstance::Claim::running);
        }
        QVERIFY(!QFile::exists(dir.filePath("lumora.lock")));
        SingleInstance after(dir.path());
        QCOMPARE(after.claim(), SingleInstance::Claim::owner);
    }

    // A logout, a shutdown or Ctrl+C ends the real program through its
    // ordinary quit: it exits normally, with 0, and its lock is gone.
    void signalsEndTheProgramThroughItsQuit_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }

    void signalsEndTheProgramThroughItsQuit()
    {
        QFETCH(int, signal);
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test runs under xvfb-run)");
        QTemporaryDir home;
        const QString dataDir = home.filePath("data/Lumora");
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_CACHE_HOME", home.filePath("cache"));
        env.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(env);
        program.start(LUMORA_EXE, {});
        QVERIFY(program.waitForStarted());
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        // Once it answers a later copy, it has its window and its event loop.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dataDir + "/lumora.lock"), 60000);
        SingleInstance later(dataDir);
        QCOMPARE(later.claim(), SingleInstance::Claim::running);
        QVERIFY(later.wakeRunning(60000));

        QCOMPARE(::kill(pid_t(program.processId()), signal), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 60000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(dataDir + "/lumora.lock"));
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
