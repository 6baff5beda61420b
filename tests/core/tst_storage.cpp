#include "prefs.h"
#include "storage.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <sched.h>
#include <sys/mount.h>

// Writes on a real, nearly full filesystem: a small tmpfs mounted in a private
// mount namespace of this process (needs root or CAP_SYS_ADMIN).
class TestStorage : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_mount = m_root.filePath("small");
        QVERIFY(QDir().mkpath(m_mount));
        if (unshare(CLONE_NEWNS) != 0)
            return;
        // Keep the mount out of the parent namespace.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return;
        m_mounted = mount("tmpfs", QFile::encodeName(m_mount).constData(), "tmpfs", 0, "size=256k") == 0;
    }

    void cleanupTestCase()
    {
        if (m_mounted)
            umount2(QFile::encodeName(m_mount).constData(), MNT_DETACH);
    }

    void writeReplacesAndReadsBack()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("f.dat");
        QVERIFY(Storage::writeAtomic(path, "old"));
        QVERIFY(Storage::writeAtomic(path, "new", QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        QCOMPARE(Storage::readFile(path).value_or(""), QByteArray("new"));
        QCOMPARE(int(QFile::permissions(path)) & 0x7077, 0x6000); // owner, group, others
        QVERIFY(QDir(dir.path()).entryList(QDir::Files) == QStringList{"f.dat"});
        QVERIFY(!Storage::writeAtomic(dir.filePath("missing/f.dat"), "x"));
    }

    void fullDiskKeepsTheOldFile_data()
    {
        QTest::addColumn<int>("oldSize");
        QTest::addColumn<int>("newSize");
        QTest::addColumn<int>("pieces"); // 0: writeAtomic; else through AtomicWriter
        QTest::newRow("small file") << 300 << 600 << 0;
        QTest::newRow("large file") << 40 * 1024 << 200 * 1024 << 0;
        QTest::newRow("large file in pieces") << 40 * 1024 << 200 * 1024 << 50;
    }

    void fullDiskKeepsTheOldFile()
    {
        if (!m_mounted)
            QSKIP("cannot mount a small filesystem here (needs root in a private mount namespace)");
        QFETCH(int, oldSize);
        QFETCH(int, newSize);
        QFETCH(int, pieces);
        const QString path = m_mount + "/vault.dat";
        QByteArray old(oldSize, 'o');
        for (int i = 0; i < old.size(); ++i)
            old[i] = char('a' + i % 26);
        QVERIFY(Storage::writeAtomic(path, old));
        const auto write = [&](const QByteArray &data) {
            if (!pieces)
                return Storage::writeAtomic(path, data);
            Storage::AtomicWriter w(path);
            const qsizetype step = data.size() / pieces + 1;
            bool failed = false;
            for (qsizetype at = 0; at < data.size(); at += step) {
                const bool ok = w.write(data.mid(at, step));
                // Once a piece failed, every later one fails too.
                if (failed && ok)
                    return true;
                failed = failed || !ok;
            }
            return w.commit() && !failed;
        };

        // Fill the filesystem.
        QFile filler(m_mount + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QVERIFY(!write(QByteArray(newSize, 'n')));
        QCOMPARE(Storage::readFile(path).value_or(""), old);
        QCOMPARE(QDir(m_mount).entryList(QDir::Files), (QStringList{"filler", "vault.dat"}));

        // With room again the same write goes through.
        QVERIFY(QFile::remove(m_mount + "/filler"));
        QVERIFY(write(QByteArray(newSize, 'n')));
        QCOMPARE(Storage::readFile(path).value_or(""), QByteArray(newSize, 'n'));
        QVERIFY(QFile::remove(path));
    }

    // A write in pieces replaces the file only at its commit, and a writer
    // gone without one leaves the old file and no other.
    void piecesReplaceOnlyAtCommit()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("f.dat");
        QVERIFY(Storage::writeAtomic(path, "old"));
        {
            Storage::AtomicWriter w(path);
            QVERIFY(w.write("new "));
            QVERIFY(w.write(QByteArray()));
            QVERIFY(w.write("text"));
            QCOMPARE(Storage::readFile(path).value_or(""), QByteArray("old"));
        }
        QCOMPARE(Storage::readFile(path).value_or(""), QByteArray("old"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.dat"});
        Storage::AtomicWriter w(path);
        QVERIFY(w.write("new ") && w.write("text"));
        QVERIFY(w.commit());
        QVERIFY(!w.commit());
        QCOMPARE(Storage::readFile(path).value_or(""), QByteArray("new text"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"f.dat"});

        Storage::AtomicWriter missing(dir.filePath("missing/f.dat"));
        QVERIFY(!missing.write("x"));
        QVERIFY(!missing.commit());
    }

    // Preferences on a full disk: the change stays readable, the write says
    // it failed, and the next write after room came back holds every change.
    // Each write is judged on its own, also after the file was read with an
    // error (which the settings object keeps reporting).
    void prefsOnAFullDisk_data()
    {
        QTest::addColumn<QByteArray>("existing");
        QTest::newRow("new file") << QByteArray();
        QTest::newRow("file read with a format error") << QByteArray("\xEF\xBB\xBF[General]\nold=1\n");
    }

    void prefsOnAFullDisk()
    {
        if (!m_mounted)
            QSKIP("cannot mount a small filesystem here (needs root in a private mount namespace)");
        QFETCH(QByteArray, existing);
        const QString path = m_mount + "/prefs.ini";
        if (!existing.isEmpty())
            QVERIFY(Storage::writeAtomic(path, existing));
        Prefs prefs(path);
        prefs.setString("kept", "before");
        QVERIFY(prefs.sync());

        QFile filler(m_mount + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
        filler.close();
        QSignalSpy results(&prefs, &Prefs::saveResult);
        prefs.setString("lang", QString(8192, 'e'));
        prefs.remove("kept");
        QVERIFY(!prefs.sync());
        QCOMPARE(results.size(), 1);
        QCOMPARE(results.at(0).at(0).toBool(), false);
        QCOMPARE(prefs.string("lang", {}).size(), 8192);
        QVERIFY(!prefs.contains("kept"));
        // The file as it was (read as bytes: settings objects of one file share their changes).
        QVERIFY(Storage::readFile(path).value_or("").contains("kept=before"));

        QVERIFY(QFile::remove(m_mount + "/filler"));
        prefs.setInteger("progress", 42);
        QTRY_VERIFY(results.size() >= 2); // written soon after the change, without a call
        QCOMPARE(results.last().at(0).toBool(), true);
        const QByteArray written = Storage::readFile(path).value_or("");
        QVERIFY(written.contains("lang=" + QByteArray(8192, 'e')));
        QVERIFY(written.contains("progress=42"));
        QVERIFY(!written.contains("kept"));
        QVERIFY(QFile::remove(path));
    }

private:
    QTemporaryDir m_root;
    QString m_mount;
    bool m_mounted = false;
};

QTEST_GUILESS_MAIN(TestStorage)
#include "tst_storage.moc"
