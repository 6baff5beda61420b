#include "appfixture.h"
#include "appplugins.h"
#include "fonts.h"
#include "quitsignals.h"
#include "singleinstance.h"
#include "speedtestmodel.h"
#include "storage.h"
#include "testsupport.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QtTest>
#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// A small tmpfs in a private mount namespace of this process (needs root or
// CAP_SYS_ADMIN), made before any thread starts.
QString g_mount;
bool g_mounted = false;

void mountSmallDisk(const QString &at)
{
    g_mount = at;
    if (!QDir().mkpath(at) || unshare(CLONE_NEWNS) != 0)
        return;
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return;
    g_mounted = mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, "size=4m") == 0;
}
} // namespace

// The whole app on a disk that fills up: every change stays in memory, the
// user is told once, in the current language, and the next change after room
// came back reaches the disk.
class TestFullDisk : public QObject
{
    Q_OBJECT

    void fillDisk()
    {
        QFile filler(g_mount + "/filler");
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        while (filler.write(block) == block.size()) {
        }
    }

    // The app's files in `data`, on the small disk.
    static std::function<void(AppRootOptions &)> filesIn(const QString &data)
    {
        return [data](AppRootOptions &o) {
            o.dataDir = data;
            o.prefsPath = data + "/prefs.ini";
            o.vaultPath = data + "/vault.dat";
        };
    }

    static QQuickItem *find(QQuickItem *from, const QString &name)
    {
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name)
                return c;
            if (QQuickItem *f = find(c, name))
                return f;
        }
        return nullptr;
    }

private slots:
    void changesOnAFullDisk()
    {
        if (!g_mounted)
            QSKIP("cannot mount a small filesystem here (needs root in a private mount namespace)");
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        registerFonts();
        const QString data = g_mount + "/data";
        AppFixture f(filesIn(data));
        QVERIFY(f.started);
        SaveStatus &saves = f.root.saves();
        QQmlApplicationEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        f.root.expose(&engine);
        engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
        QVERIFY(window);
        QVERIFY(QTest::qWaitForWindowExposed(window));
        f.root.lang().toggle(); // Spanish: the notice follows the language
        QTRY_VERIFY(f.remote.loaded());
        QVERIFY(f.prefs.sync());
        QVERIFY(!saves.failing());

        fillDisk();
        QSignalSpy prefsResults(&f.prefs, &Prefs::saveResult);
        QSignalSpy catalogResults(&f.content, &ContentStore::saveResult);

        // A new saved account with its password, a favourite, a language, a refreshed catalog.
        auto signIn = f.app.login("demo", "demo", true);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.route(), Route::home(), 15000);
        QTRY_VERIFY(saves.notice());
        QVERIFY(saves.failing("vault"));
        f.library.toggleFav("movie:7");
        f.content.download(Section::Live);
        QTRY_VERIFY_WITH_TIMEOUT(f.content.isReady(Section::Live) && !catalogResults.isEmpty(), 20000);
        for (const QList<QVariant> &result : catalogResults)
            QCOMPARE(result.value(0).toBool(), false);
        QTRY_VERIFY(!prefsResults.isEmpty() && !prefsResults.last().value(0).toBool());

        // Nothing is lost for this run, and a catalog that is not on disk does not say "just now".
        QCOMPARE(f.accounts.count(), 1);
        const SavedAccount account = f.accounts.accounts().value(0);
        QCOMPARE(f.vault.get(account.idText()).value_or(QString()), QString("demo"));
        QVERIFY(f.library.favs().contains("movie:7"));
        QVERIFY(!f.content.catalog(Section::Live)->live.isEmpty());
        QVERIFY(!f.content.catalog(Section::Live)->updated);

        // Told once, in Spanish, however many saves failed.
        QCOMPARE(saves.noticesShown(), 1);
        QQuickItem *text = find(window->contentItem(), "saveNoticeText");
        QVERIFY(text && text->isVisible());
        QCOMPARE(text->property("text").toString(), f.root.lang().t("save.failed"));
        QVERIFY(text->property("text").toString().startsWith("No se pudo guardar"));
        QTest::qWait(300); // let the frame settle for the picture
        QVERIFY(window->grabWindow().save(QStringLiteral(SHOT_DIR "/fulldisk-notice.png")));
        f.library.toggleFav("movie:8");
        QTRY_COMPARE(prefsResults.size() >= 2, true);
        QCOMPARE(saves.noticesShown(), 1);
        QQuickItem *close = find(window->contentItem(), "saveNoticeClose");
        QVERIFY(close);
        QTest::mouseClick(window, Qt::LeftButton, {},
                          close->mapToScene(QPointF(close->width() / 2, close->height() / 2)).toPoint());
        QTRY_VERIFY(!saves.notice());

        // Room again: the next change writes everything held, in every file:
        // the new account's password and the downloaded catalog too.
        QVERIFY(QFile::remove(g_mount + "/filler"));
        prefsResults.clear();
        catalogResults.clear();
        f.library.toggleFav("movie:9");
        QTRY_VERIFY(!prefsResults.isEmpty());
        QCOMPARE(prefsResults.last().value(0).toBool(), true);
        // Read as bytes: settings objects of one file share their changes in memory.
        const QByteArray onDisk = Storage::readFile(data + "/prefs.ini").value_or("");
        QVERIFY(onDisk.contains("demo"));
        for (const char *fav : {"movie:7", "movie:8", "movie:9"})
            QVERIFY2(onDisk.contains(fav), fav);
        const auto storedPassword = [&] {
            LocalVault reread(data + "/vault.dat", f.appConfig.vaultLabel, f.appConfig.vaultFallback,
                              [] { return QByteArray("test-machine"); });
            return reread.get(account.idText()).value_or(QString());
        };
        QTRY_COMPARE(storedPassword(), QString("demo"));
        const QString liveFile = f.content.cachePath(account.accountKey(), Section::Live);
        QTRY_VERIFY_WITH_TIMEOUT(!catalogResults.isEmpty(), 20000);
        QCOMPARE(catalogResults.last().value(0).toBool(), true);
        const auto liveOnDisk = SectionCatalog::fromFile(Storage::readFile(liveFile).value_or(""));
        QVERIFY(liveOnDisk && liveOnDisk->live == f.content.catalog(Section::Live)->live);
        QVERIFY(f.content.catalog(Section::Live)->updated.has_value()); // on disk now: it has its date
        QTRY_VERIFY(!saves.failing());

        // And later changes write as always.
        f.accounts.upsert("demo", "demo", SignInInfo{account.serverId, account.serverName, std::nullopt});
        QCOMPARE(storedPassword(), QString("demo"));
        QTRY_VERIFY_WITH_TIMEOUT(f.content.property("busySections").toStringList().isEmpty(), 20000);
        catalogResults.clear();
        f.content.download(Section::Live);
        QTRY_COMPARE_WITH_TIMEOUT(catalogResults.size(), 1, 20000);
        QCOMPARE(catalogResults.last().value(0).toBool(), true);
        QTRY_VERIFY(f.content.catalog(Section::Live)->updated.has_value());
        TestSupport::run(f.remote.refresh()); // the configuration's copy too
        QVERIFY(!saves.failing());
        QVERIFY(!saves.notice());
        Q_UNUSED(signIn);
    }

    // The program crashed (its lock file stays) and the disk is full: the
    // next start still opens (the lock can be neither replaced nor written)
    // and owns the folder; a signal then ends it through its quit, and its
    // lock goes with it.
    void staleLockOnAFullDisk()
    {
        if (!g_mounted)
            QSKIP("cannot mount a small filesystem here (needs root in a private mount namespace)");
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            QSKIP("needs an X display (the test runs under xvfb-run)");
        const QString xdg = g_mount + "/xdg";
        const QString dataDir = xdg + "/data/Lumora";
        QVERIFY(QDir().mkpath(dataDir));
        QVERIFY(QDir().mkpath(xdg + "/config"));
        QProcess gone;
        gone.start("true", {});
        QVERIFY(gone.waitForFinished());
        QVERIFY(Storage::writeAtomic(dataDir + "/lumora.lock", QByteArray::number(gone.processId()) + "\nlumora\n"
                                                                   + QSysInfo::machineHostName().toUtf8() + "\n"));
        fillDisk();
        const auto room = qScopeGuard([] { QFile::remove(g_mount + "/filler"); });
        QTemporaryDir cache; // the GL driver's shader cache: not on the full disk

        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", xdg);
        env.insert("XDG_DATA_HOME", xdg + "/data");
        env.insert("XDG_CONFIG_HOME", xdg + "/config");
        env.insert("XDG_CACHE_HOME", cache.path());
        env.insert("QT_QPA_PLATFORM", "xcb");
        program.setProcessEnvironment(env);
        program.start(LUMORA_EXE, {});
        QVERIFY(program.waitForStarted());
        const auto stop = qScopeGuard([&program] {
            program.kill();
            program.waitForFinished();
        });
        SingleInstance later(dataDir);
        QVERIFY(later.wakeRunning(60000));
        QCOMPARE(program.state(), QProcess::Running);
        QCOMPARE(later.claim(), SingleInstance::Claim::running);

        QCOMPARE(::kill(pid_t(program.processId()), SIGTERM), 0);
        QTRY_COMPARE_WITH_TIMEOUT(program.state(), QProcess::NotRunning, 60000);
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(!QFile::exists(dataDir + "/lumora.lock"));
    }

    // Room comes back and the user quits in the same moment: nothing else
    // runs before the end (no later save, no pace), yet what waited is written
    // at the quit. While the disk is still full the quit says once, without
    // names or addresses, what is lost; room back, the signal of a logout
    // ends it the same way. Last: it runs the event loop to its end.
    void waitingChangesAreWrittenAtTheQuit()
    {
        if (!g_mounted)
            QSKIP("cannot mount a small filesystem here (needs root in a private mount namespace)");
        const QString data = g_mount + "/quit";
        AppFixture f(filesIn(data));
        QVERIFY(f.started);
        SaveStatus &saves = f.root.saves();
        TestSupport::run(f.remote.refresh());
        QVERIFY(f.remote.loaded());
        auto signIn = f.app.login("demo", "demo", true);
        QTRY_COMPARE_WITH_TIMEOUT(f.app.route(), Route::home(), 15000);
        QTRY_VERIFY(!saves.failing());

        fillDisk();
        f.library.toggleFav("live:3");
        f.library.setProgress("movie:7", 125, 600);
        f.content.download(Section::Live);
        QTRY_VERIFY(saves.failing("prefs"));
        QTRY_VERIFY_WITH_TIMEOUT(saves.failing("catalogs"), 20000);
        const SavedAccount account = f.accounts.accounts().value(0);
        const QString liveFile = f.content.cachePath(account.accountKey(), Section::Live);
        const auto quit = [] {
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            QCoreApplication::exec();
        };
        // A logout or a shutdown: the program's signals end it through its quit, as in main().
        const auto terminated = [] {
            QuitSignals quitSignals({SIGTERM});
            QVERIFY(quitSignals.active());
            connect(&quitSignals, &QuitSignals::received, qApp, &QCoreApplication::quit);
            QCOMPARE(::raise(SIGTERM), 0);
            QCoreApplication::exec();
        };
        const auto quitTold = [&](const std::function<void()> &end) {
            QTemporaryFile err;
            if (!err.open())
                return QByteArray("(no file for stderr)");
            fflush(stderr);
            const int saved = dup(STDERR_FILENO);
            dup2(err.handle(), STDERR_FILENO);
            end();
            fflush(stderr);
            dup2(saved, STDERR_FILENO);
            ::close(saved);
            return Storage::readFile(err.fileName()).value_or("(unreadable)");
        };

        const QByteArray told = quitTold(quit);
        QVERIFY2(told.count('\n') == 1, told.constData());
        QVERIFY2(told.contains("favourites") && told.contains("catalogs"), told.constData());
        for (const QByteArray secret : {QByteArray("demo"), QByteArray("127.0.0.1"), data.toUtf8()})
            QVERIFY2(!told.contains(secret), told.constData());
        QVERIFY(saves.failing("prefs") && saves.failing("catalogs"));
        QCOMPARE(quitTold(quit), QByteArray()); // said once per run, though still not written

        // Room, and at once the signal of a logout: everything is written.
        QVERIFY(QFile::remove(g_mount + "/filler"));
        QCOMPARE(quitTold(terminated), QByteArray());
        const QByteArray prefsOnDisk = Storage::readFile(data + "/prefs.ini").value_or("");
        QVERIFY(prefsOnDisk.contains("live:3"));
        QVERIFY(prefsOnDisk.contains("movie:7"));
        const auto liveOnDisk = SectionCatalog::fromFile(Storage::readFile(liveFile).value_or(""));
        QVERIFY(liveOnDisk && liveOnDisk->live == f.content.catalog(Section::Live)->live);
        QVERIFY(!saves.failing());
        Q_UNUSED(signIn);
    }

    void cleanupTestCase()
    {
        if (g_mounted)
            umount2(QFile::encodeName(g_mount).constData(), MNT_DETACH);
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir root;
    mountSmallDisk(root.filePath("small"));
    // The account overlays hold the connection test's web view.
    SpeedTestModel::prepareProcess();
    QGuiApplication app(argc, argv);
    TestFullDisk test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_fulldisk.moc"
