/*
 * Checks the vault, a map of names to secrets kept as one sealed JSON file, down to its bytes and
 * file modes. A LocalVault holds its values in memory after a change, so checks on what was really
 * saved open a second one on the same path. Other tests damage the file, put a plain file in the
 * folder's place or change the map from several threads, and then look at what is lost and what
 * stays.
 */
#include "crypto.h"
#include "localvault.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <sys/stat.h>

namespace {
const QString Label = QStringLiteral("test-vault-label|");
const QString Word = QStringLiteral("spare-words");

// The id is captured by copy, as the source may be called after the argument is gone.
LocalVault::MachineIdSource machine(const QByteArray &id)
{
    return [id] { return id; };
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(data), data.size());
}

// -1 stands for a path that cannot be examined and equals no mode. The mask drops the file type
// and keeps the permission bits with setuid, setgid and sticky.
int modeOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    return int(st.st_mode & 07777);
}

void put(LocalVault &v, const QString &k, const QString &value)
{
    v.update([&](LocalVault::Map &m) { m.insert(k, value); });
}
} // namespace

class TestLocalVault : public QObject
{
    Q_OBJECT
private slots:
    void firstSaveCreatesAPrivateFile()
    {
        QTemporaryDir tmp;
        // Neither folder exists yet: the first save creates them, and the inner one must be open
        // to its owner alone.
        const QString dir = tmp.filePath("data/Lumora");
        const QString path = dir + "/vault.dat";
        LocalVault v(path, Label, Word, machine("machine-a"));
        QVERIFY(!v.get("k"));
        QVERIFY(!QFileInfo::exists(path));

        QVERIFY(v.update([](LocalVault::Map &m) { m.insert("k", "secret"); }));
        QCOMPARE(v.get("k").value_or(""), QString("secret"));
        QCOMPARE(modeOf(path), 0600);
        QCOMPARE(modeOf(dir), 0700);
        QVERIFY(!readAll(path).contains("secret"));

        // The documented key: SHA-256 of the label followed by the machine identifier.
        const auto plain = Crypto::open(Crypto::sha256((Label + "machine-a").toUtf8()), readAll(path));
        QVERIFY(plain);
        QCOMPARE(QJsonDocument::fromJson(*plain).object(), QJsonObject({{"k", "secret"}}));
    }

    void withoutAMachineIdTheFallbackWordKeysTheVault()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vault.dat");
        LocalVault v(path, Label, Word, machine({}));
        put(v, "k", "v");
        // The word takes the exact place of the missing machine identifier: the key is the hash of
        // `test-vault-label|spare-words`.
        QVERIFY(Crypto::open(Crypto::sha256((Label + Word).toUtf8()), readAll(path)));
        QCOMPARE(LocalVault(path, Label, Word, machine({})).get("k").value_or(""), QString("v"));
    }

    void twoSavesDifferButOpenAlike()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vault.dat");
        LocalVault v(path, Label, Word, machine("m"));
        put(v, "a", "1");
        const QByteArray first = readAll(path);
        // Setting the same value again still writes, and sealing the same map gives other bytes of
        // the same length.
        put(v, "a", "1");
        const QByteArray second = readAll(path);
        QCOMPARE(first.size(), second.size());
        QVERIFY(first != second);

        // The earlier save opens under another name too, so the key does not depend on the path.
        const QString copy = tmp.filePath("copy.dat");
        writeAll(copy, first);
        QCOMPARE(LocalVault(copy, Label, Word, machine("m")).get("a").value_or(""), QString("1"));
        QCOMPARE(LocalVault(path, Label, Word, machine("m")).get("a").value_or(""), QString("1"));
    }

    void unreadableVaultIsMovedAsideBeforeTheNextSave_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("flipped byte") << "flip";
        QTest::newRow("truncated") << "truncate";
        QTest::newRow("other machine") << "foreign";
        QTest::newRow("too short") << "short";
        QTest::newRow("sealed non-json") << "nonjson";
    }
    void unreadableVaultIsMovedAsideBeforeTheNextSave()
    {
        QFETCH(QString, damage);
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vault.dat");
        {
            // In the `foreign` case the file is sealed for another machine and then left
            // unaltered.
            LocalVault original(path, Label, Word, machine(damage == "foreign" ? "other" : "m"));
            put(original, "acct", "old-password");
            put(original, "device-id", "DEVICE");
        }
        QByteArray bytes = readAll(path);
        // One flipped bit or one missing byte is enough to make the file unreadable. The `nonjson`
        // bytes open with the right key, but hold an array where a map is needed.
        if (damage == "flip")
            bytes[bytes.size() / 2] = char(bytes.at(bytes.size() / 2) ^ 0x01);
        else if (damage == "truncate")
            bytes.chop(1);
        else if (damage == "short")
            bytes = bytes.left(20);
        else if (damage == "nonjson")
            bytes = *Crypto::seal(Crypto::sha256((Label + "m").toUtf8()), "[\"not a map\"]");
        writeAll(path, bytes);

        ManualClock clock;
        // These seconds become the suffix of the file put aside, `.unreadable-1700000123`.
        clock.setSecs(1'700'000'123);
        LocalVault v(path, Label, Word, machine("m"), &clock);
        QVERIFY(!v.get("acct"));
        QVERIFY(!v.get("device-id"));
        // Reading alone moves nothing.
        QVERIFY(!QFileInfo::exists(path + ".unreadable-1700000123"));

        QVERIFY(v.update([](LocalVault::Map &m) { m.insert("new", "value"); }));
        const QString aside = path + ".unreadable-1700000123";
        // The old file is kept byte for byte, and the new vault starts without its entries.
        QCOMPARE(readAll(aside), bytes);
        QCOMPARE(LocalVault(path, Label, Word, machine("m")).get("new").value_or(""), QString("value"));
        QVERIFY(!LocalVault(path, Label, Word, machine("m")).get("acct"));
        // Here just the key did not fit, so the file put aside still opens with the other
        // identifier.
        if (damage == "foreign")
            QCOMPARE(LocalVault(aside, Label, Word, machine("other")).get("acct").value_or(""), QString("old-password"));

        // Later saves write over the new vault, not aside again.
        put(v, "more", "x");
        QCOMPARE(QDir(tmp.path()).entryList({"vault.dat*"}, QDir::Files).size(), 2);
    }

    void aFailedWriteIsSeenForTheRestOfTheRunOnly()
    {
        QTemporaryDir tmp;
        const QString dir = tmp.filePath("data");
        const QString path = dir + "/vault.dat";
        // The temporary vault is gone at the end of this statement; what stays is its file.
        put(*std::make_unique<LocalVault>(path, Label, Word, machine("m")), "k", "old");

        LocalVault v(path, Label, Word, machine("m"));
        QCOMPARE(v.get("k").value_or(""), QString("old"));
        // The data folder is replaced by a plain file: nothing can be written.
        QVERIFY(QDir().rename(dir, tmp.filePath("moved")));
        writeAll(dir, "blocker");
        // False reports that the file was not written; the change itself holds in memory.
        QVERIFY(!v.update([](LocalVault::Map &m) { m.insert("k", "new"); }));
        QCOMPARE(v.get("k").value_or(""), QString("new"));

        QVERIFY(QFile::remove(dir));
        QVERIFY(QDir().rename(tmp.filePath("moved"), dir));
        QCOMPARE(LocalVault(path, Label, Word, machine("m")).get("k").value_or(""), QString("old"));

        // Written once it can be, without a further change.
        QVERIFY(v.writePending());
        QCOMPARE(LocalVault(path, Label, Word, machine("m")).get("k").value_or(""), QString("new"));
        QVERIFY(v.writePending()); // nothing left to write
        // Without a path there is no file to write, so the answer is false even with no change
        // made.
        QVERIFY(!LocalVault(QString(), Label, Word, machine("m")).writePending());
    }

    void withoutAFolderTheVaultLivesInMemory()
    {
        LocalVault v(QString(), Label, Word, machine("m"));
        QVERIFY(!v.update([](LocalVault::Map &m) { m.insert("k", "v"); }));
        QCOMPARE(v.get("k").value_or(""), QString("v"));
    }

    // Four threads save 25 keys each into one vault. Reading, changing and writing must be one
    // step: if two updates started from the same map, the later write would drop the other's key.
    void concurrentChangesAreNeverLost()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vault.dat");
        LocalVault v(path, Label, Word, machine("m"));
        constexpr int Threads = 4;
        constexpr int PerThread = 25;
        QList<QThread *> threads;
        for (int t = 0; t < Threads; ++t) {
            // `t` is copied because the loop variable is gone when the threads start; `v` is
            // shared by reference and outlives them through the joins below.
            threads << QThread::create([&v, t] {
                for (int i = 0; i < PerThread; ++i) {
                    const QString key = QString("t%1-%2").arg(t).arg(i);
                    v.update([&](LocalVault::Map &m) { m.insert(key, key); });
                    v.get(key);
                }
            });
        }
        for (QThread *th : threads)
            th->start();
        for (QThread *th : threads) {
            th->wait();
            delete th;
        }
        // Opened after the joins and read from the file: the 100 keys from `t0-0` to `t3-24` must
        // be there.
        LocalVault reopened(path, Label, Word, machine("m"));
        for (int t = 0; t < Threads; ++t)
            for (int i = 0; i < PerThread; ++i) {
                const QString key = QString("t%1-%2").arg(t).arg(i);
                QCOMPARE(reopened.get(key).value_or(""), key);
            }
    }
};

QTEST_GUILESS_MAIN(TestLocalVault)
#include "tst_localvault.moc"
