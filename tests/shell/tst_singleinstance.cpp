#include "frontwindow.h"
#include "singleinstance.h"

#include <QDirIterator>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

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
    // at once, writes nothing, and the first copy's window comes forward.
    void secondCopyHandsOverAndExits()
    {
        QTemporaryDir home;
        const QString dataDir = home.filePath("data/Lumora");
        QVERIFY(QDir().mkpath(dataDir));
        SingleInstance first(dataDir);
        QCOMPARE(first.claim(), SingleInstance::Claim::owner);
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
        second.setProcessEnvironment(env);
        second.start(LUMORA_EXE, {});
        QVERIFY(second.waitForStarted());
        QTRY_COMPARE_WITH_TIMEOUT(woken.size(), 1, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 20000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(window.isVisible());
        QCOMPARE(listing(home.path()), before);
    }

    void copiesOverOtherFoldersDoNotMeet()
    {
        QTemporaryDir a, b;
        SingleInstance first(a.path());
        SingleInstance other(b.path());
        QCOMPARE(first.claim(), SingleInstance::Claim::owner);
        QCOMPARE(other.claim(), SingleInstance::Claim::owner);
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
        QSignalSpy woken(&next, &SingleInstance::wakeRequested);
        SingleInstance later(dir.path());
        QCOMPARE(later.claim(), SingleInstance::Claim::running);
        QVERIFY(later.wakeRunning());
        QTRY_COMPARE(woken.size(), 1);
    }
};

QTEST_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
