// The heartbeat over the real desktop player: the network figures the
// operator's panel records are measured from the stream that plays.
#include "clock.h"
#include "enginemodule.h"
#include "keychain.h"
#include "library.h"
#include "localvault.h"
#include "memorysecretstore.h"
#include "panelapi.h"
#include "playbackservices.h"
#include "playercontroller.h"
#include "prefs.h"
#include "sampleoperator.h"
#include "scheduler.h"
#include "volumestore.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Given to both the operator and the app's configuration, which have to agree on it.
const QString Key = QStringLiteral("TestPanelKey0123456789abcdefghijklmnopqr");
}

// Plays channels from a local sample operator through the real engine module and reads the
// heartbeats back from the requests its panel received. The long-lived objects are built once in
// initTestCase and shared by the rows. Many keep plain pointers to others, so members are declared
// before those that use them and are destroyed after them.
class TestRealBeat : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<SampleOperator> op;
    std::unique_ptr<Prefs> prefs;
    std::unique_ptr<LocalVault> vault;
    MemorySecretStore legacy;
    std::unique_ptr<Keychain> keychain;
    QNetworkAccessManager nam;
    std::unique_ptr<PanelAPI> panel;
    std::unique_ptr<Library> library;
    std::unique_ptr<VolumeStore> volume;
    // Moves only when the test advances it, while the stream plays in real time. The scheduler
    // keeps its address.
    ManualClock clock;
    std::unique_ptr<ManualScheduler> scheduler;
    std::unique_ptr<PlaybackServices> services;

    // Keeps the "net" part of each hello request, in the order the panel lists them. Requests
    // without one are skipped, and so is a body that is not a JSON object, since it parses to an
    // empty one.
    QList<QJsonObject> nets() const
    {
        QList<QJsonObject> out;
        for (const HttpRequest &r : op->panel().requests(PanelEndpoints::helloPath())) {
            const QJsonObject body = QJsonDocument::fromJson(r.body).object();
            if (body.contains("net"))
                out << body.value("net").toObject();
        }
        return out;
    }

private slots:
    void initTestCase()
    {
        SampleOperatorOptions o;
        o.panelKey = Key;
        o.iptvServers = 1;
        o.mediaDir = QStringLiteral(LUMORA_MEDIA_DIR);
        op = std::make_unique<SampleOperator>(o);
        // Has to come first: the panel's address and the server's port are read from the running
        // operator below.
        QVERIFY(op->start());
        prefs = std::make_unique<Prefs>(dir.filePath("prefs.ini"));
        vault = std::make_unique<LocalVault>(dir.filePath("vault.dat"), "lumora-test-vlt|", "test-words",
                                             [] { return QByteArray("machine-1"); });
        keychain = std::make_unique<Keychain>(*vault, &legacy);
        AppConfig app = AppConfig::withPanelBase(op->panelBase());
        app.panelKey = Key;
        panel = std::make_unique<PanelAPI>(&nam, app, prefs.get(), keychain.get(), Clock::system());
        SavedAccount a;
        a.id = QUuid::createUuid();
        a.username = "demo";
        a.serverId = "s1";
        a.serverName = "Sample Server 1";
        // The session is set directly, without a login; its port is the one the sample server
        // really listens on.
        panel->setActive(PanelSession{a, ServerInfo{"s1", "One", "127.0.0.1", QString::number(op->iptvServers()[0]->port())}});
        library = std::make_unique<Library>(prefs.get());
        library->attach(QStringLiteral("s1_demo"));
        volume = std::make_unique<VolumeStore>(prefs.get(), [] { return QString(); });
        scheduler = std::make_unique<ManualScheduler>(&clock);
        EngineModule *engines = EngineModule::instance();
        QVERIFY2(engines, qPrintable(EngineModule::loadError()));
        EngineFactory f;
        // The tap drops the samples, and libVLC gets its dummy audio output below, so the test
        // needs no sound from either.
        f.platform = [engines] { return engines->platform([](const qint16 *, int, int, int) {}); };
        f.vlc = [engines](const QStringList &args) {
            return engines->vlc(args + QStringList{QStringLiteral("--aout=adummy")});
        };
        // Takes plain pointers, so everything passed here must outlive the services.
        services = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
            prefs.get(), library.get(), panel.get(), &clock, scheduler.get(), volume.get(), f, "Lumora/9.8.7",
            [] { return QStringLiteral("es"); }});
    }

    void cleanupTestCase()
    {
        // The services go before the panel they point to, and the operator last, so that its
        // clients are gone before it.
        services.reset();
        panel.reset();
        op.reset();
    }

    // Delivered and needed bit rates and the seconds read ahead, for the
    // stream kinds a channel comes in.
    void networkFigures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("minBuf");
        // A live TS comes at its own pace after a short head start: little to read ahead.
        QTest::newRow("HLS") << "1.m3u8" << 1;
        QTest::newRow("TS") << "1.ts" << 0;
    }
    void networkFigures()
    {
        QFETCH(QString, file);
        QFETCH(int, minBuf);
        // The rows share one operator: without this, the heartbeat of the HLS row would be counted
        // in the TS row.
        op->panel().clearRequests();
        PlayItem item;
        item.url = QUrl(op->iptvServers()[0]->baseUrl() + QStringLiteral("/live/demo/demo/") + file);
        item.isLive = true;
        item.key = QStringLiteral("live:1");
        item.title = QStringLiteral("Channel");
        PlayerController ctl(*services, item, PlayerEngine::Apple);
        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, 15000);
        // Five seconds of playing give the needed rate even without a rate in the stream.
        const double from = ctl.clock()->time();
        // Measured from where the clock stands, as a live stream need not start at zero: from 2.5,
        // it waits until past 8.5.
        QTRY_VERIFY_WITH_TIMEOUT(ctl.clock()->time() > from + 6, 20000);
        // Makes the heartbeat due at once instead of after 15 real seconds. The request itself
        // still travels over the network, hence the wait for exactly one.
        scheduler->advanceSecs(15);
        QTRY_COMPARE_WITH_TIMEOUT(nets().size(), 1, 10000);
        const QJsonObject net = nets().first();
        // A missing figure reads as 0, so this fails for an absent value as well as for a zero
        // one.
        QVERIFY2(net.value("kbps").toInt() > 0, QJsonDocument(net).toJson());
        QVERIFY2(net.value("need").toInt() > 0, QJsonDocument(net).toJson());
        // Zero is a valid result for TS, so a missing value is read as -9 to make it fail there
        // too.
        QVERIFY2(net.value("buf").toInt(-9) >= minBuf, QJsonDocument(net).toJson());
        ctl.stop();
    }
};

QTEST_MAIN(TestRealBeat)
#include "tst_realbeat.moc"
