#include "keychain.h"
#include "memorysecretstore.h"
#include "secretservicestore.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
LocalVault::MachineIdSource machine()
{
    return [] { return QByteArray("machine"); };
}

std::unique_ptr<LocalVault> vaultAt(const QString &path)
{
    return std::make_unique<LocalVault>(path, "test-vault-label|", "spare-words", machine());
}

} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT
private slots:
    void legacyValueMovesIntoTheVaultOnce()
    {
        QTemporaryDir tmp;
        const QString path = tmp.filePath("vault.dat");
        auto vault = vaultAt(path);
        MemorySecretStore legacy;
        legacy.put("ID-1", "pässword");
        Keychain kc(*vault, &legacy);

        QCOMPARE(kc.get("ID-1").value_or(""), QString("pässword"));
        QVERIFY(!legacy.contains("ID-1"));
        QCOMPARE(legacy.removals(), QStringList{"ID-1"});

        QCOMPARE(kc.get("ID-1").value_or(""), QString("pässword"));
        QCOMPARE(legacy.removals().size(), 1);
        // The value is in the file, not only in this run's cache.
        QCOMPARE(vaultAt(path)->get("ID-1").value_or(""), QString("pässword"));
    }

    void vaultValueWinsAndTheLegacyItemStays()
    {
        QTemporaryDir tmp;
        auto vault = vaultAt(tmp.filePath("vault.dat"));
        vault->update([](LocalVault::Map &m) { m.insert("device-id", "FROM-VAULT"); });
        MemorySecretStore legacy;
        legacy.put("device-id", "FROM-LEGACY");
        Keychain kc(*vault, &legacy);

        QCOMPARE(kc.get("device-id").value_or(""), QString("FROM-VAULT"));
        QVERIFY(legacy.contains("device-id"));
        QVERIFY(legacy.removals().isEmpty());
    }

    void nothingAnywhereYieldsNothing()
    {
        auto vault = vaultAt(QString());
        MemorySecretStore legacy;
        QVERIFY(!Keychain(*vault, &legacy).get("ID-2"));
        QVERIFY(!Keychain(*vault, nullptr).get("ID-2"));
        QVERIFY(legacy.removals().isEmpty());
    }

    void legacyItemStaysUntilTheVaultFileHoldsIt_data()
    {
        QTest::addColumn<bool>("inMemory");
        QTest::newRow("no data folder") << true;
        QTest::newRow("failed write") << false;
    }
    void legacyItemStaysUntilTheVaultFileHoldsIt()
    {
        QFETCH(bool, inMemory);
        QTemporaryDir tmp;
        QString path;
        if (!inMemory) {
            // The vault's folder is a plain file: every write fails.
            QFile blocker(tmp.filePath("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            path = tmp.filePath("blocker/vault.dat");
        }
        auto vault = vaultAt(path);
        MemorySecretStore legacy;
        legacy.put("ID-3", "secret");
        Keychain kc(*vault, &legacy);

        QCOMPARE(kc.get("ID-3").value_or(""), QString("secret"));
        QVERIFY(legacy.contains("ID-3"));
        // This run keeps the value; the next run migrates again.
        QCOMPARE(vault->get("ID-3").value_or(""), QString("secret"));
    }

    void secretServiceWithoutABusYieldsNothing()
    {
        QTemporaryDir tmp;
        // No bus named and none at the usual place: nothing is started or awaited,
        // and libsecret is not even opened.
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(tmp.path()));
        SecretServiceStore store;
        QVERIFY(!TestSupport::mapped("libsecret-1.so"));
        QVERIFY(!store.get("ID-4"));
        store.remove("ID-4");
        QVERIFY(!TestSupport::mapped("libsecret-1.so"));
        // Named as none, as the program names it when there is none: the same.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        QVERIFY(!store.get("ID-4"));
        store.remove("ID-4");
        QVERIFY(!TestSupport::mapped("libsecret-1.so"));

        // A bus address that leads nowhere fails at once, through libsecret.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(tmp.filePath("missing-bus")));
        QVERIFY(!store.get("ID-4"));
        QVERIFY(TestSupport::mapped("libsecret-1.so"));
        store.remove("ID-4");

        auto vault = vaultAt(QString());
        QVERIFY(!Keychain(*vault, &store).get("ID-4"));
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
