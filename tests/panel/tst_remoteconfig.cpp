/*
 * Checks which downloads a RemoteConfig accepts from a SampleOperator, and that the configuration
 * in memory and the plaintext cache on disk change together or not at all. init gives each test a
 * new operator and folder, and makeRc builds a client on that folder, so a second client starts
 * from what the first one cached. Tests replace the operator's configuration or plant an HttpFault
 * before calling refresh, then compare config() and the cache file.
 */
#include "appconfig.h"
#include "clock.h"
#include "crypto.h"
#include "remoteconfig.h"
#include "sampleoperator.h"
#include "storage.h"
#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::run;

namespace {
const QString Key = QStringLiteral("TestPanelKey0123456789abcdefghijklmnopqr");

// Returns the sealed box as Base64 text, the form in which the operator serves it. Passing another
// key gives a box that is well formed but cannot be opened with the client's key.
QByteArray sealB64(const QByteArray &plain, const QString &key = Key)
{
    return SampleOperator::seal(plain, key);
}
} // namespace

class TestRemoteConfig : public QObject
{
    Q_OBJECT

    std::unique_ptr<SampleOperator> op;
    std::unique_ptr<QTemporaryDir> dir;
    QNetworkAccessManager nam;
    ManualClock clock;

    // Reads the operator's address, so it may only be called once init has started the operator.
    AppConfig appConfig() const
    {
        AppConfig a = AppConfig::withPanelBase(op->panelBase());
        a.panelKey = Key;
        return a;
    }
    // The cache is read during construction, so a test that wants a certain cache file must write
    // it before calling this. The timeout can be shortened for answers that never come.
    std::unique_ptr<RemoteConfig> makeRc(int timeoutMs = 15000)
    {
        auto rc = std::make_unique<RemoteConfig>(&nam, appConfig(), dir->path(), &clock);
        rc->setTimeoutMs(timeoutMs);
        return rc;
    }
    // A missing file gives empty bytes, the same as an empty file. A test that compares two
    // readings should first make sure that the earlier one is not empty.
    QByteArray cacheBytes() const
    {
        return Storage::readFile(dir->path() + "/panel-config.json").value_or(QByteArray());
    }

private slots:
    // There is no cleanup counterpart: the operator and folder of the previous test live until
    // they are replaced here. The clients are local to the tests and are gone by then.
    void init()
    {
        SampleOperatorOptions o;
        o.panelKey = Key;
        op = std::make_unique<SampleOperator>(o);
        QVERIFY(op->start());
        dir = std::make_unique<QTemporaryDir>();
    }

    void goodFileIsPublishedThenCachedAndReadBack()
    {
        auto rc = makeRc();
        QVERIFY(!rc->loaded());
        QCOMPARE(rc->config(), PanelConfig{});
        QSignalSpy spy(rc.get(), &RemoteConfig::changed);
        run(rc->refresh());
        QVERIFY(rc->loaded());
        QVERIFY(spy.count() >= 1);
        QCOMPARE(rc->config().servers.size(), 2);
        QCOMPARE(rc->config().whatsapp.value_or(""), QString("5491122334455"));
        QCOMPARE(rc->config().servers[0].base(),
                 QString("http://127.0.0.1:%1").arg(op->iptvServers()[0]->port()));

        // The plaintext is cached as it came, and a new instance starts from it.
        QCOMPARE(cacheBytes(), QJsonDocument(op->config()).toJson(QJsonDocument::Compact));
        // Built without a refresh, so whatever it holds can only have come from the cache file.
        auto second = makeRc();
        QVERIFY(second->loaded());
        QCOMPARE(second->config(), rc->config());

        // The request: a "v" that changes every five minutes, our user agent.
        const auto reqs = op->panel().requests(SampleOperator::configPath());
        QCOMPARE(reqs.size(), 1);
        // Whole periods of 300 seconds: clock values from 600 to 899 all give 2, and 900 gives 3.
        QCOMPARE(reqs[0].query.queryItemValue("v"), QString::number(clock.nowSecs() / 300));
        QCOMPARE(reqs[0].header("user-agent"), AppConfig::fromBuild().userAgent());
    }

    void badAnswersChangeNothing_data()
    {
        QTest::addColumn<QString>("scenario");
        // Each name must match a branch in the test below. A name without a branch would leave the
        // fault as constructed and test nothing in particular.
        for (const char *s : {"line break inside", "not base64", "short box", "wrong key", "flipped byte",
                              "missing padding", "404 with valid body", "500", "stall", "refused",
                              "cut", "missing promos", "port as number", "message id as text",
                              "whatsapp as number", "v as text", "not an object", "promo start as text"})
            QTest::newRow(s) << QString(s);
    }
    void badAnswersChangeNothing()
    {
        QFETCH(QString, scenario);
        // Kept short because the stalled row has to wait for the full timeout.
        auto rc = makeRc(400);
        run(rc->refresh());
        const PanelConfig before = rc->config();
        const QByteArray cacheBefore = cacheBytes();
        // Without these two checks, comparing before and after could pass with both sides empty.
        QVERIFY(!before.servers.isEmpty());
        QVERIFY(!cacheBefore.isEmpty());

        const QString path = SampleOperator::configPath();
        const QByteArray good = QJsonDocument(op->config()).toJson(QJsonDocument::Compact);
        // Applies one change to a copy of the operator's configuration and seals it with the right
        // key. The box opens normally, so only the check of the content can turn it down.
        auto withChange = [&](auto change) {
            QJsonObject c = op->config();
            change(c);
            return sealB64(QJsonDocument(c).toJson(QJsonDocument::Compact));
        };
        HttpFault f;
        if (scenario == "line break inside") {
            QByteArray b = sealB64(good);
            // Blank space is accepted around the Base64 text but not within it, as
            // surroundingBlankLinesDecrypt shows for the other case.
            b.insert(20, '\n');
            f.body = b;
        } else if (scenario == "not base64") {
            f.body = "this is not base64 at all!";
        } else if (scenario == "short box") {
            // This is valid Base64, so the refusal has to come from a later step than the
            // decoding.
            f.body = QByteArray(27, 'x').toBase64();
        } else if (scenario == "wrong key") {
            f.body = sealB64(good, "AnotherKey0123456789abcdefghijklmnopqrst");
        } else if (scenario == "flipped byte") {
            QByteArray box = QByteArray::fromBase64(sealB64(good));
            // Flips a single bit and encodes again, so the text is still valid Base64 and the
            // damage must be noticed when the box is opened.
            box[box.size() / 2] = char(box[box.size() / 2] ^ 0x40);
            f.body = box.toBase64();
        } else if (scenario == "missing padding") {
            // Base64 ends in '=' unless the byte count is a multiple of three. If one extra space
            // happens to reach such a multiple, a second one moves past it and brings the padding
            // back. Blanks after the JSON do not change its meaning, so the missing '=' is the
            // only fault.
            QByteArray b = sealB64(good + " ");
            if (!b.endsWith('='))
                b = sealB64(good + "  ");
            while (b.endsWith('='))
                b.chop(1);
            f.body = b;
        } else if (scenario == "404 with valid body") {
            // The status matters for this file, unlike for a greeting, where a 500 with a good
            // body is accepted.
            f.status = 404;
            f.body = sealB64(good);
        } else if (scenario == "500") {
            f.status = 500;
        } else if (scenario == "stall") {
            f.stall = true;
        } else if (scenario == "refused") {
            f.refuse = true;
        } else if (scenario == "cut") {
            f.cutAfter = 10;
        } else if (scenario == "missing promos") {
            f.body = withChange([](QJsonObject &c) { c.remove("promos"); });
        } else if (scenario == "port as number") {
            f.body = withChange([](QJsonObject &c) {
                // Qt's JSON arrays and objects are values, so each level is copied out, changed
                // and stored back. Without the last assignments the configuration would remain as
                // it was.
                QJsonArray s = c["servers"].toArray();
                QJsonObject s0 = s[0].toObject();
                s0["port"] = 8080;
                s[0] = s0;
                c["servers"] = s;
            });
        } else if (scenario == "message id as text") {
            f.body = withChange([](QJsonObject &c) {
                QJsonArray m = c["messages"].toArray();
                QJsonObject m0 = m[0].toObject();
                m0["id"] = "101";
                m[0] = m0;
                c["messages"] = m;
            });
        } else if (scenario == "whatsapp as number") {
            f.body = withChange([](QJsonObject &c) { c["whatsapp"] = 5491100; });
        } else if (scenario == "v as text") {
            f.body = withChange([](QJsonObject &c) { c["v"] = "1"; });
        } else if (scenario == "not an object") {
            // Opens and parses without error, but the top level is an array.
            f.body = sealB64("[1,2,3]");
        } else if (scenario == "promo start as text") {
            f.body = withChange([](QJsonObject &c) {
                QJsonArray p = c["promos"].toArray();
                QJsonObject p0 = p[0].toObject();
                // The number 0 would simply mean an open start; as text it makes the whole file
                // invalid, not just this promo.
                p0["start"] = "0";
                p[0] = p0;
                c["promos"] = p;
            });
        }
        // Whatever fails must not be the server list: make the would-be config differ.
        QJsonObject changed = op->config();
        changed["servers"] = QJsonArray();
        // Must come after the bodies above, which are made from the configuration as it was at the
        // first refresh.
        op->setConfig(changed);
        op->panel().setFault(path, f);

        QSignalSpy spy(rc.get(), &RemoteConfig::changed);
        run(rc->refresh());
        QVERIFY(rc->loaded());
        QCOMPARE(rc->config(), before);
        QCOMPARE(cacheBytes(), cacheBefore);
    }

    void optionalWhatsapp_data()
    {
        // Undefined stands for a key that is not there at all, as opposed to one whose value is
        // null. Both must load as no number, while a value of the wrong type refuses the file.
        QTest::addColumn<QJsonValue>("value");
        QTest::newRow("null") << QJsonValue(QJsonValue::Null);
        QTest::newRow("missing") << QJsonValue(QJsonValue::Undefined);
    }
    void optionalWhatsapp()
    {
        QFETCH(QJsonValue, value);
        QJsonObject c;
        auto rc = makeRc();
        run(rc->refresh()); // to learn the server entries
        c = op->config();
        if (value.isUndefined())
            c.remove("whatsapp");
        else
            c["whatsapp"] = value;
        op->setConfig(c);
        // The first refresh brought a number, so its absence now shows that a new configuration
        // replaces the old one and is not merged into it.
        run(rc->refresh());
        QVERIFY(!rc->config().whatsapp.has_value());
        QCOMPARE(rc->config().servers.size(), 2);
    }

    void surroundingBlankLinesDecrypt()
    {
        // Empty lists are accepted, but the keys have to be there: a file without promos is
        // refused in the test above.
        const QByteArray plain = R"({"v":3,"generated":7,"servers":[],"promos":[],"messages":[]})";
        HttpFault f;
        f.body = "\n\r\n  " + sealB64(plain) + "\n\n\t ";
        op->panel().setFault(SampleOperator::configPath(), f);
        auto rc = makeRc();
        run(rc->refresh());
        QCOMPARE(rc->config().v, 3);
        QCOMPARE(rc->config().generated, 7);
        // The cache holds the decrypted text alone, with none of the blanks that surrounded the
        // box.
        QCOMPARE(cacheBytes(), plain);
    }

    // What counts is the order in which downloads finish, not the order in which they began and
    // not the generated value. Version 2 is published first, then the held version 1 arrives and
    // replaces it, in memory and on disk.
    void twoRefreshesAtOnce()
    {
        auto rc = makeRc(2000);
        // The first answers late with v=1, the second at once with v=2: the later success wins.
        HttpFault slow;
        slow.held = true;
        // Limits the fault to the first request, so the second refresh gets the operator's own
        // answer.
        slow.times = 1;
        slow.body = sealB64(R"({"v":1,"generated":1,"servers":[],"promos":[],"messages":[]})");
        op->panel().setFault(SampleOperator::configPath(), slow);
        auto t1 = rc->refresh();
        // The first request must have reached the operator before the second refresh starts, or
        // the second could take the held answer instead. The refresh is already under way here
        // although nothing has waited for it yet.
        QTRY_COMPARE(op->panel().requests().size(), 1);
        op->setConfigPlaintext(R"({"v":2,"generated":2,"servers":[],"promos":[],"messages":[]})");
        auto t2 = rc->refresh();
        run(std::move(t2));
        QCOMPARE(rc->config().v, 2);
        op->panel().releaseHeld();
        run(std::move(t1));
        QVERIFY(rc->loaded());
        QCOMPARE(rc->config().v, 1);
        QCOMPARE(cacheBytes(), QByteArray(R"({"v":1,"generated":1,"servers":[],"promos":[],"messages":[]})"));
    }

    void unreadableCacheStartsEmpty()
    {
        // Valid JSON that lacks the required lists. The cache has to pass the same kind of check
        // as a download, and a failure leaves the client as if there were no file.
        QVERIFY(Storage::writeAtomic(dir->path() + "/panel-config.json", "{\"v\":1}"));
        auto rc = makeRc();
        QVERIFY(!rc->loaded());
        QCOMPARE(rc->config(), PanelConfig{});
    }

    // Works on the box alone, without looking at the content, so a plain "hello" is fine here.
    // Failure gives an empty optional, which value_or turns into bytes that can never equal the
    // expected text.
    void decryptIsStrict()
    {
        const QByteArray box = sealB64("hello");
        QCOMPARE(RemoteConfig::decrypt(box, Key).value_or(""), QByteArray("hello"));
        QCOMPARE(RemoteConfig::decrypt(" \n" + box + "\r\n", Key).value_or(""), QByteArray("hello"));
        // The same blank that is accepted in front of the box is refused eight characters into it.
        QVERIFY(!RemoteConfig::decrypt(box.left(8) + " " + box.mid(8), Key));
        QVERIFY(!RemoteConfig::decrypt(box, "x"));
        QVERIFY(!RemoteConfig::decrypt("", Key));
        // These two bytes are neither blanks nor Base64 characters, so they must not be skipped to
        // reach the good box behind them.
        QVERIFY(!RemoteConfig::decrypt("\xff\xfe" + box, Key));
    }
};

QTEST_GUILESS_MAIN(TestRemoteConfig)
#include "tst_remoteconfig.moc"
