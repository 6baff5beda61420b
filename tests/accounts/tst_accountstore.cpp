/*
 * Checks how saved accounts are stored, matched, ordered and deleted, with preferences, vault and
 * catalog files in a temporary folder. A test makes a Device, takes a store from it, changes the
 * list and then looks at what was left behind: the JSON under `lum.accounts`, the vault, the
 * legacy store and the catalog files. A second store from the same Device reads that JSON again,
 * as the next start of the program would. The tests advance a manual clock by hand, so the order
 * by last use is exact.
 */
#include "accountstore.h"
#include "localvault.h"
#include "memorysecretstore.h"
#include "prefs.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Stored dates count seconds from this moment, not from 1970: the clock's 1'700'000'000 is written
// as 721'692'800.
constexpr qint64 RefEpochSecs = 978'307'200; // 2001-01-01T00:00:00Z

QDateTime at(qint64 unixSecs)
{
    return QDateTime::fromSecsSinceEpoch(unixSecs, Qt::UTC);
}

SignInInfo on(const QString &server, std::optional<QDateTime> exp = std::nullopt)
{
    return {server, "Server " + server, exp};
}

QString accountJson(const QString &id, const QString &user, const QString &server, double lastUsed,
                    const QString &extra = {})
{
    // Seventeen significant digits carry a double without loss. `extra` lands just before the
    // closing brace and must bring its own leading comma.
    return QString("{\"id\":\"%1\",\"username\":\"%2\",\"serverId\":\"%3\",\"serverName\":\"N\",\"lastUsed\":%4%5}")
        .arg(id, user, server)
        .arg(lastUsed, 0, 'g', 17)
        .arg(extra);
}

const QString IdA = "0A1B2C3D-0000-4000-8000-00000000000A";
const QString IdB = "0A1B2C3D-0000-4000-8000-00000000000B";
const QString IdC = "0A1B2C3D-0000-4000-8000-00000000000C";

// One device: preferences, vault, legacy store and catalog folder in a temporary folder.
struct Device
{
    // Comes first because `prefs` and `vault` take their paths from it while they are built; it is
    // also destroyed last, so the folder outlives both.
    QTemporaryDir tmp;
    Prefs prefs{tmp.filePath("prefs.ini")};
    LocalVault vault{tmp.filePath("vault.dat"), "test-vault-label|", "spare-words",
                     [] { return QByteArray("machine"); }};
    MemorySecretStore legacy;
    ManualClock clock{1'700'000'000'000};

    // Each call gives a new store over the same preferences, vault and folder, so its list comes
    // from the stored text and not from an earlier store's memory.
    std::unique_ptr<AccountStore> store()
    {
        return std::make_unique<AccountStore>(prefs, vault, &legacy, tmp.path(), &clock);
    }
    QString stored() const { return prefs.string("lum.accounts", QString()); }
    void writeCatalogs(const QString &key)
    {
        for (const char *s : {"live", "movies", "series"}) {
            QFile f(tmp.filePath(QString("catalog_%1_%2.json").arg(key, s)));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    int catalogCount(const QString &key) const
    {
        return int(QDir(tmp.path()).entryList({"catalog_" + key + "_*.json"}, QDir::Files).size());
    }
};
} // namespace

class TestAccountStore : public QObject
{
    Q_OBJECT
private slots:
    void storedFormAndPasswordInTheVault()
    {
        Device d;
        auto store = d.store();
        QSignalSpy changed(store.get(), &AccountStore::accountsChanged);
        // The no-break space, the blank and the tab around the name are trimmed, while the
        // password keeps its blanks.
        const SavedAccount a = store->upsert("\u00a0 Ana\t", "  pass word ", on("s1", at(RefEpochSecs + 1000)));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(a.username, QString("Ana"));
        // 36 characters are a UUID with hyphens and without braces. The exact form matters because
        // the same text names the password in the vault.
        QCOMPARE(a.idText().size(), 36);
        QCOMPARE(a.idText(), a.idText().toUpper());
        QCOMPARE(d.vault.get(a.idText()).value_or(""), QString("  pass word "));

        const QJsonArray arr = QJsonDocument::fromJson(d.stored().toUtf8()).array();
        QCOMPARE(arr.size(), 1);
        const QJsonObject o = arr.at(0).toObject();
        QCOMPARE(o.value("id").toString(), a.idText());
        QCOMPARE(o.value("username").toString(), QString("Ana"));
        QCOMPARE(o.value("serverId").toString(), QString("s1"));
        QCOMPARE(o.value("serverName").toString(), QString("Server s1"));
        QCOMPARE(o.value("expDate").toDouble(), 1000.0);
        QCOMPARE(o.value("lastUsed").toDouble(), 1'700'000'000.0 - RefEpochSecs);
        QVERIFY(!o.value("password").isString());

        // Without an expiry the key is left out, and the list reads back equal.
        d.clock.advanceSecs(0.25);
        // `ana` finds the entry saved as `Ana`, so element 0 is still that account. The quarter
        // second gives `lastUsed` a fraction (721'692'800.25) that goes through the stored number
        // on its way to the reloaded list.
        store->upsert("ana", "p", on("s1"));
        QVERIFY(!QJsonDocument::fromJson(d.stored().toUtf8()).array().at(0).toObject().contains("expDate"));
        QCOMPARE(d.store()->accounts(), store->accounts());
    }

    void upsertMatchesTheNameInAnyCaseOnTheSameServer()
    {
        Device d;
        auto store = d.store();
        const SavedAccount bob = store->upsert("Bob", "one", on("s1", at(1'800'000'000)));
        d.clock.advanceSecs(10);
        store->upsert("carol", "c", on("s1"));
        d.clock.advanceSecs(10);
        // The leading blank and the capitals do not hinder the match: id and first spelling stay,
        // and the password is replaced.
        const SavedAccount again = store->upsert(" BOB", "two", on("s1"));

        QCOMPARE(again.id, bob.id);
        QCOMPARE(again.username, QString("Bob"));
        QVERIFY(!again.expDate); // an absent expiry clears the stored one
        QCOMPARE(store->count(), 2);
        QCOMPARE(store->accounts().first(), again);
        QCOMPARE(d.vault.get(bob.idText()).value_or(""), QString("two"));

        // A line break is not a blank: another account.
        store->upsert("Bob\n", "three", on("s1"));
        QCOMPARE(store->count(), 3);
        // The same name on another server is another account too.
        d.clock.advanceSecs(10);
        store->upsert("bob", "four", on("s2"));
        QCOMPARE(store->count(), 4);
        // The name alone is looked up, across servers. Bob's entry on `s1` was used 10 seconds
        // before the one on `s2`, so `s2` is the answer.
        QCOMPARE(store->lastServer("BOB").value_or(""), QString("s2"));
        QVERIFY(!store->lastServer("nobody"));
    }

    // `touch` finds the account by its id, not by name and server, and takes server, expiry and
    // time of use from the sign-in.
    void touchRecordsASignInWithoutThePassword()
    {
        Device d;
        auto store = d.store();
        const SavedAccount a = store->upsert("ana", "pw", on("s1", at(1'800'000'000)));
        d.clock.advanceSecs(5);
        store->upsert("zoe", "z", on("s1"));
        d.clock.advanceSecs(5);

        store->touch(a, on("s2"));
        QCOMPARE(store->accounts().first().id, a.id);
        QCOMPARE(store->accounts().first().serverId, QString("s2"));
        QCOMPARE(store->accounts().first().serverName, QString("Server s2"));
        QVERIFY(!store->accounts().first().expDate);
        QCOMPARE(d.vault.get(a.idText()).value_or(""), QString("pw"));
        // Signing in on the old server through the form makes a second account.
        store->upsert("ana", "pw", on("s1"));
        QCOMPARE(store->count(), 3);

        const QString before = d.stored();
        QSignalSpy changed(store.get(), &AccountStore::accountsChanged);
        SavedAccount gone = a;
        // Name and server match a stored account, but the id is unknown: nothing is added, saved
        // or announced.
        gone.id = QUuid::createUuid();
        store->touch(gone, on("s3"));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(d.stored(), before);
    }

    void removeClearsSecretsAndUnsharedCatalogs()
    {
        Device d;
        auto store = d.store();
        const SavedAccount bob = store->upsert("Bob", "pw", on("s/1"));
        d.clock.advanceSecs(1);
        store->upsert("carol", "c", on("s/1"));
        // Moved onto another's server: two accounts with one account key.
        SavedAccount other = store->upsert("bob", "pw2", on("s2"));
        store->touch(other, on("s/1"));
        // The key joins server and name, with `/` turned into `_` and the name in lower case.
        // `Bob` and `bob` on `s/1` therefore share one set of catalog files.
        QCOMPARE(bob.accountKey(), QString("s_1_bob"));
        d.writeCatalogs("s_1_bob");
        d.legacy.put(bob.idText(), "legacy");

        store->remove(bob);
        QCOMPARE(store->count(), 2);
        QVERIFY(!d.vault.get(bob.idText()));
        QVERIFY(!d.legacy.contains(bob.idText()));
        QCOMPARE(d.catalogCount("s_1_bob"), 3); // still used by the other spelling

        // `other` is still the copy from before the move and names `s2`. The stored entry is
        // fetched again, because the old copy's key would point at other files.
        other = *std::find_if(store->accounts().cbegin(), store->accounts().cend(),
                              [&](const SavedAccount &a) { return a.id == other.id; });
        QCOMPARE(other.accountKey(), QString("s_1_bob"));
        store->remove(other);
        QCOMPARE(d.catalogCount("s_1_bob"), 0);
        QCOMPARE(store->count(), 1);
        QCOMPARE(store->accounts().first().username, QString("carol"));
        QCOMPARE(d.store()->accounts(), store->accounts());

        // An account no longer in the list still loses its secrets and files.
        d.writeCatalogs("s_1_bob");
        d.vault.update([&](LocalVault::Map &m) { m.insert(bob.idText(), "again"); });
        QSignalSpy changed(store.get(), &AccountStore::accountsChanged);
        store->remove(bob);
        QVERIFY(!d.vault.get(bob.idText()));
        QCOMPARE(d.catalogCount("s_1_bob"), 0);
        // The signal comes although the list did not change, unlike `touch` with an unknown id.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(store->count(), 1);
    }

    void loadingSortsByRecencyKeepingTies()
    {
        Device d;
        // Times 100, 300 and 100.5 must come out as b, c, a; whole seconds would not separate c
        // from a. The null expiry and the unknown `x` do not make the list unreadable.
        d.prefs.setString("lum.accounts", "[" + accountJson(IdA, "a", "s", 100) + "," + accountJson(IdB, "b", "s", 300)
                                              + "," + accountJson(IdC, "c", "s", 100.5, ",\"expDate\":null,\"x\":1")
                                              + "]");
        auto store = d.store();
        QStringList order;
        for (const SavedAccount &a : store->accounts())
            order << a.username;
        QCOMPARE(order, (QStringList{"b", "c", "a"}));
        QCOMPARE(store->accounts().at(1).lastUsed.toMSecsSinceEpoch(), (RefEpochSecs + 100) * 1000 + 500);

        // Equal times keep their stored order.
        d.prefs.setString("lum.accounts", "[" + accountJson(IdB, "b", "s", 100) + "," + accountJson(IdA, "a", "s", 100)
                                              + "]");
        // b leads although a has the lower id and name, so neither of them breaks a tie.
        QCOMPARE(d.store()->accounts().first().username, QString("b"));
    }

    // One bad element spoils the whole list: in the first row the valid account `a` is not loaded
    // either.
    void unreadableListIsKeptBeforeItIsReplaced_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("element without lastUsed")
            << "[" + accountJson(IdA, "a", "s", 1) + ",{\"id\":\"" + IdB
                   + "\",\"username\":\"b\",\"serverId\":\"s\",\"serverName\":\"N\"}" + "]";
        // With `lastUsed` 1 the element ends in `:1}`, the one place the replacement can hit.
        QTest::newRow("lastUsed as text") << "[" + accountJson(IdA, "a", "s", 1).replace(":1}", ":\"1\"}") + "]";
        QTest::newRow("expDate as text") << "[" + accountJson(IdA, "a", "s", 1, ",\"expDate\":\"soon\"") + "]";
        QTest::newRow("id not a uuid") << "[" + accountJson("nope", "a", "s", 1) + "]";
        QTest::newRow("object, not array") << accountJson(IdA, "a", "s", 1);
        QTest::newRow("not json") << "\x01garbage";
    }
    void unreadableListIsKeptBeforeItIsReplaced()
    {
        QFETCH(QString, stored);
        Device d;
        d.prefs.setString("lum.accounts", stored);
        auto store = d.store();
        QCOMPARE(store->count(), 0);
        // Loading alone copies nothing; the text is put aside by the save that replaces it.
        QVERIFY(!d.prefs.contains("lum.accounts.unreadable"));

        store->upsert("new", "pw", on("s"));
        QCOMPARE(d.prefs.string("lum.accounts.unreadable", QString()), stored);
        QCOMPARE(d.store()->count(), 1);
    }

    void listReachesQml()
    {
        Device d;
        auto store = d.store();
        store->upsert("ana", "pw", on("s1", at(1'800'000'000)));
        // Saved at the same clock time as `ana`, yet listed first: at equal times the later save
        // leads.
        store->upsert("bob", "pw", on("s1"));
        const QVariantList list = store->property("accounts").toList();
        QCOMPARE(list.size(), 2);
        const QVariantMap bob = list.at(0).toMap();
        QCOMPARE(bob.value("username").toString(), QString("bob"));
        QCOMPARE(bob.value("accountKey").toString(), QString("s1_bob"));
        // A missing key yields an invalid variant, which counts as null too, so QML sees no date
        // either way.
        QVERIFY(bob.value("expDate").isNull());
        QCOMPARE(list.at(1).toMap().value("expDate").toDateTime(), at(1'800'000'000));
    }
};

QTEST_GUILESS_MAIN(TestAccountStore)
#include "tst_accountstore.moc"
