// Runs on a private session bus with an unlocked gnome-keyring (scripts/with-keyring).
#include "keychain.h"
#include "secretservicestore.h"
#include "sessionbus.h"

#include <QTemporaryDir>
#include <QtTest>

#pragma push_macro("signals")
#undef signals
#include <libsecret/secret.h>
#pragma pop_macro("signals")

namespace {
// Items as another program would have stored them: a schema of its own,
// matched here by the attributes alone.
const SecretSchema *foreignSchema()
{
    // Static, because the pointer handed out must stay valid after the return. The entry with a
    // null name ends the attribute list.
    static const SecretSchema schema = {
        "com.example.Passwords",
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &schema;
}

// The attributes are passed as name and value pairs ended by a null. The table and the value are
// owned here and released whether or not the store worked; `err` is set on failure alone.
bool storeItem(const char *service, const char *account, const QByteArray &value)
{
    GError *err = nullptr;
    SecretValue *v = secret_value_new(value.constData(), value.size(), "application/octet-stream");
    GHashTable *attrs = secret_attributes_build(foreignSchema(), "service", service, "account", account, nullptr);
    const bool ok = secret_password_storev_binary_sync(foreignSchema(), attrs, SECRET_COLLECTION_DEFAULT, "test item",
                                                       v, nullptr, &err);
    g_hash_table_unref(attrs);
    secret_value_unref(v);
    if (err) {
        qWarning("store failed: %s", err->message);
        g_error_free(err);
    }
    return ok;
}

// A failed lookup counts as not found, just like an absent item. The returned text belongs to the
// caller and goes back through libsecret's own free function, which accepts null.
bool itemExists(const char *service, const char *account)
{
    GError *err = nullptr;
    gchar *pw = secret_password_lookup_sync(foreignSchema(), nullptr, &err, "service", service, "account", account,
                                            nullptr);
    if (err)
        g_error_free(err);
    const bool found = pw != nullptr;
    secret_password_free(pw);
    return found;
}

// Must equal the service a SecretServiceStore uses when none is given, since the tests read these
// items with a default store.
const char *const Service = "com.lumora.app.accounts";
} // namespace

class TestSecretService : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Skipping here skips the whole class, so no test runs without a bus.
        if (!sessionBusAvailable())
            QSKIP("needs a private session bus with gnome-keyring (scripts/with-keyring)");
        QVERIFY(storeItem(Service, "ID-READ", "pässword"));
    }

    void readsByServiceAndAccount()
    {
        SecretServiceStore store;
        QCOMPARE(store.get("ID-READ").value_or(""), QString("pässword"));
        QVERIFY(!store.get("ID-MISSING"));
        // Same account name, other service: both attributes must match.
        QVERIFY(!SecretServiceStore("com.other.app").get("ID-READ"));
        QVERIFY(itemExists(Service, "ID-READ")); // reading deletes nothing
    }

    void removeDeletesOnlyThatItem()
    {
        QVERIFY(storeItem(Service, "ID-DEL", "x"));
        // The same account under another service, which must survive the removal.
        QVERIFY(storeItem("com.other.app", "ID-DEL", "y"));
        SecretServiceStore store;
        store.remove("ID-DEL");
        QVERIFY(!itemExists(Service, "ID-DEL"));
        QVERIFY(!store.get("ID-DEL"));
        QVERIFY(itemExists("com.other.app", "ID-DEL"));
        store.remove("ID-NEVER-THERE");
    }

    void valueThatIsNotTextCountsAsAbsentAndStays()
    {
        // The explicit length 4 is needed because the data holds a zero byte, where a plain C
        // string would end. 0xff occurs in no UTF-8 text, so the value cannot be read as a string.
        QVERIFY(storeItem(Service, "ID-BIN", QByteArray("\xff\xfe\x00\x01", 4)));
        SecretServiceStore store;
        QVERIFY(!store.get("ID-BIN"));
        QVERIFY(itemExists(Service, "ID-BIN"));
    }

    // Without a usable libsecret the store is one with nothing in it, and
    // deletes nothing.
    void storeWithoutItsLibraryHoldsNothing_data()
    {
        // Three ways to have no libsecret: a name that is not found, a library that loads but
        // lacks its functions, and a file that is no library.
        QTest::addColumn<QByteArray>("library");
        QTest::newRow("missing") << QByteArray("libsecret-missing.so.0");
        QTest::newRow("another library") << QByteArray("libz.so.1");
        QTest::newRow("a path that is no library") << QByteArray("/dev/null");
    }
    void storeWithoutItsLibraryHoldsNothing()
    {
        QFETCH(QByteArray, library);
        QVERIFY(storeItem(Service, "ID-KEEP", "kept"));
        SecretServiceStore store(QString::fromLatin1(Service), 2000, library);
        QVERIFY(!store.get("ID-KEEP"));
        store.remove("ID-KEEP");
        QVERIFY(!store.get("ID-KEEP"));
        QVERIFY(itemExists(Service, "ID-KEEP"));
        // A store with the default library reads the item, so it was readable all along and the
        // library alone made the difference.
        QCOMPARE(SecretServiceStore().get("ID-KEEP").value_or(""), QString("kept"));
    }

    void keychainMigratesFromTheDesktopStore()
    {
        QVERIFY(storeItem(Service, "device-id", "DEVICE-1"));
        QTemporaryDir tmp;
        LocalVault vault(tmp.filePath("vault.dat"), "test-vault-label|", "spare-words",
                         [] { return QByteArray("machine"); });
        SecretServiceStore store;
        Keychain kc(vault, &store);
        QCOMPARE(kc.get("device-id").value_or(""), QString("DEVICE-1"));
        QVERIFY(!itemExists(Service, "device-id"));
        // The desktop item is gone by now, so this second answer can no longer come from there.
        QCOMPARE(kc.get("device-id").value_or(""), QString("DEVICE-1"));
    }
};

QTEST_GUILESS_MAIN(TestSecretService)
#include "tst_secretservice.moc"
