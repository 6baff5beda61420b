#include "appfixture.h"
#include "appplugins.h"
#include "appstart.h"
#include "enginemodule.h"
#include "testsupport.h"

#include <QJSValue>
#include <QOpenGLContext>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QtTest>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {
QQuickItem *findNamed(QQuickItem *from, const QString &name)
{
    for (QQuickItem *c : from->childItems()) {
        if (c->objectName() == name)
            return c;
        if (QQuickItem *found = findNamed(c, name))
            return found;
    }
    return nullptr;
}

// The command lines of the web engine's processes below this one.
QStringList helperCommandLines()
{
    QList<QPair<int, int>> parentOf;
    for (const QString &name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const int pid = name.toInt(&ok);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(name));
        if (!ok || !stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        parentOf.append({pid, line.mid(line.lastIndexOf(')') + 2).split(' ').value(1).toInt()});
    }
    QStringList lines;
    QList<int> next{int(QCoreApplication::applicationPid())};
    while (!next.isEmpty()) {
        const int at = next.takeFirst();
        for (const auto &[pid, parent] : parentOf) {
            if (parent != at)
                continue;
            next.append(pid);
            QFile cmd(QStringLiteral("/proc/%1/cmdline").arg(pid));
            if (cmd.open(QIODevice::ReadOnly)) {
                const QString line = QString::fromLocal8Bit(cmd.readAll().replace('\0', ' '));
                if (line.contains(QLatin1String("QtWebEngineProcess")))
                    lines << line;
            }
        }
    }
    return lines;
}

// Whether every pixel of `img` is `colour`.
bool allOf(const QImage &img, QColor colour)
{
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (rgb.pixel(x, y) != colour.rgb())
                return false;
    return true;
}
} // namespace

// The program's start sequence as main() runs it, against the sample operator:
// the window is on screen before the services exist, with the intro's first
// picture, and is filled in place right after.
class TestAppStart : public QObject
{
    Q_OBJECT
    SampleOperator m_op{AppFixture::operatorOptions()};
    QTemporaryDir m_dir;
    MemorySecretStore m_legacy;
    RecordedLinks m_links;

    AppRootOptions options()
    {
        AppRootOptions o;
        o.app = AppConfig::withPanelBase(m_op.panelBase());
        o.app.speedTestURL = m_op.speedTestUrl();
        o.dataDir = m_dir.path();
        o.prefsPath = m_dir.filePath("prefs.ini");
        o.vaultPath = m_dir.filePath("vault.dat");
        o.machineId = [] { return QByteArray("test-machine"); };
        o.legacy = &m_legacy;
        o.preferredLanguages = {"en-US"};
        o.links = &m_links;
        return o;
    }

private slots:
    void initTestCase() { QVERIFY(m_op.start()); }

    // The scene graph's texture atlas is sized before the window shows: by
    // default from the window (2048x1024 for this one, 8 MB for a logo and a
    // few pictures), here 1024x1024, unless the user sized it.
    void theTextureAtlasIsSizedUnlessTheUserDid_data()
    {
        QTest::addColumn<QByteArray>("width");
        QTest::addColumn<QByteArray>("height");
        QTest::addColumn<QByteArray>("wantWidth");
        QTest::addColumn<QByteArray>("wantHeight");
        QTest::newRow("unset") << QByteArray() << QByteArray() << QByteArray("512") << QByteArray("512");
        QTest::newRow("both set") << QByteArray("4096") << QByteArray("2048") << QByteArray("4096") << QByteArray("2048");
        QTest::newRow("width set") << QByteArray("512") << QByteArray() << QByteArray("512") << QByteArray();
        QTest::newRow("height set") << QByteArray() << QByteArray("512") << QByteArray() << QByteArray("512");
    }
    void theTextureAtlasIsSizedUnlessTheUserDid()
    {
        QFETCH(QByteArray, width);
        QFETCH(QByteArray, height);
        QFETCH(QByteArray, wantWidth);
        QFETCH(QByteArray, wantHeight);
        const auto set = [](const char *name, const QByteArray &value) {
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        };
        set("QSG_ATLAS_WIDTH", width);
        set("QSG_ATLAS_HEIGHT", height);
        {
            AppStart start([this] { return options(); });
            QCOMPARE(qgetenv("QSG_ATLAS_WIDTH"), wantWidth);
            QCOMPARE(qgetenv("QSG_ATLAS_HEIGHT"), wantHeight);
        }
        // The window below sizes its atlas as the program does.
        qunsetenv("QSG_ATLAS_WIDTH");
        qunsetenv("QSG_ATLAS_HEIGHT");
    }

    void theWindowComesFirstThenTheIntroInIt()
    {
        int optionsAsked = 0;
        AppStart start([&] {
            ++optionsAsked;
            return options();
        });
        QImage firstPicture;
        bool servicesAtFirstFrame = true;
        QStringList lateAtFirstFrame;
        connect(&start, &AppStart::firstFrame, this, [&] {
            servicesAtFirstFrame = start.root() || optionsAsked > 0;
            // The playback engines and their libraries come with their set-up, after the start;
            // the vault's cipher and the desktop's secret store at their first use. (The
            // controls' style comes with the window's content, which the QML loader's
            // thread compiles while this frame is drawn.)
            for (const char *lib : {"liblumora_engines.so", "libgstreamer-1.0.so", "libvlc.so", "libQt6Multimedia.so",
                                    "libcrypto.so", "libsecret-1.so", "libgio-2.0.so"})
                if (TestSupport::mapped(lib))
                    lateAtFirstFrame << QString::fromLatin1(lib);
            firstPicture = start.window()->grabWindow();
        });
        // The picture the moment the content is in, before anything of it animates.
        // The window's own glow, drawn while the services are built, before the content is in.
        QImage glowPicture;
        connect(&start, &AppStart::servicesBuilt, this, [&] { glowPicture = start.window()->grabWindow(); });
        QImage filledPicture;
        connect(&start, &AppStart::started, this, [&] { filledPicture = start.window()->grabWindow(); });
        QSignalSpy started(&start, &AppStart::started);
        QVERIFY(start.start());
        QVERIFY(started.wait(60000));

        QQuickWindow *window = start.window();
        QVERIFY(window);
        QVERIFY(!servicesAtFirstFrame);
        QVERIFY2(lateAtFirstFrame.isEmpty(), qPrintable(lateAtFirstFrame.join(u' ')));
        QCOMPARE(optionsAsked, 1);
        // The window comes in its colour; the picture made as the content
        // comes in is already the intro's first one: its glow in the middle
        // (not faded in from nothing), the corners still the window's colour.
        QCOMPARE(firstPicture.size(), window->size() * window->devicePixelRatio());
        QVERIFY(allOf(firstPicture, QColor("#130923")));
        firstPicture.save(QStringLiteral(SHOT_DIR "/appstart-first.png"));
        glowPicture.save(QStringLiteral(SHOT_DIR "/appstart-glow.png"));
        filledPicture.save(QStringLiteral(SHOT_DIR "/appstart-filled.png"));
        // The window's glow and the intro's are the same picture in the same place.
        const QImage glow = glowPicture.convertToFormat(QImage::Format_RGB32);
        const QImage filled = filledPicture.convertToFormat(QImage::Format_RGB32);
        QCOMPARE(glow.size(), filled.size());
        for (const QPoint p : {QPoint(filled.width() / 2, filled.height() / 2), QPoint(filled.width() / 2 + 300, filled.height() / 2),
                               QPoint(2, 2), QPoint(filled.width() - 3, filled.height() - 3)})
            QCOMPARE(glow.pixelColor(p), filled.pixelColor(p));
        const QColor middle = filled.pixelColor(filled.width() / 2, filled.height() / 2);
        QVERIFY2(middle.red() - 0x13 > 20 && middle.blue() - 0x23 > 20, qPrintable(middle.name()));
        QCOMPARE(filled.pixelColor(2, 2), QColor("#130923"));
        QCOMPARE(filled.pixelColor(filled.width() - 3, filled.height() - 3), QColor("#130923"));

        // One window, filled in place, with the intro playing in it.
        int shown = 0;
        for (QWindow *w : QGuiApplication::topLevelWindows())
            shown += w->isVisible() ? 1 : 0;
        QCOMPARE(shown, 1);
        QCOMPARE(window->size(), QSize(1280, 800));
        // (The intro goes when it ends, perhaps before a busy machine has looked.)
        const QPointer<QQuickItem> intro = findNamed(window->contentItem(), "introView");
        QVERIFY(intro);
        const QPointer<QObject> script = intro->property("script").value<QObject *>();
        QVERIFY(script);
        QCOMPARE(start.root()->app().route(), Route::intro());
        QTRY_VERIFY(!allOf(window->grabWindow(), QColor("#130923"))); // the logo fades in
        // The word's pieces are in, the light about to cross.
        QTRY_VERIFY_WITH_TIMEOUT(!script || script->property("step").toInt() >= 9, 10000);
        if (script)
            window->grabWindow().save(QStringLiteral(SHOT_DIR "/appstart-intro.png"));

        // The intro's end still leads on: no account saved, so the login form.
        QTRY_COMPARE_WITH_TIMEOUT(start.root()->app().route(), Route::login(false), 15000);
        // The intro asked for the configuration (on a busy machine it may come just after).
        QTRY_VERIFY_WITH_TIMEOUT(start.root()->remote().loaded(), 10000);
        // Neither the intro nor the login plays anything: the engines wait for
        // a section. Their set-up, the only way to them, has not even started.
        const auto noEngines = [] {
            QVERIFY(!EngineFactory::systemPrepareStarted());
            for (const char *lib : {"liblumora_engines.so", "libgstreamer-1.0.so", "libvlc.so"})
                QVERIFY2(!TestSupport::mapped(lib), lib);
        };
        noEngines();
        if (QTest::currentTestFailed())
            return;
        // The other screens' files are read ahead from the login on, the
        // section screen's among them; its players' are not: the media
        // library stays out until a player opens.
        QQuickItem *stack = findNamed(window->contentItem(), QStringLiteral("screenStack"));
        QVERIFY(stack);
        const auto readAhead = [stack] {
            const QVariantList files = stack->property("readAhead").value<QJSValue>().toVariant().toList();
            for (const QVariant &f : files) {
                auto *c = qobject_cast<QQmlComponent *>(f.value<QObject *>());
                if (!c || !c->isReady())
                    return false;
            }
            return !files.isEmpty();
        };
        QTRY_VERIFY_WITH_TIMEOUT(readAhead(), 20000);
        QVERIFY(!TestSupport::mapped("libQt6Multimedia.so"));
        noEngines();
        if (QTest::currentTestFailed())
            return;
        // The first section opened starts their set-up, which opens their library.
        start.root()->app().goSection(QStringLiteral("live"));
        QTRY_VERIFY_WITH_TIMEOUT(TestSupport::mapped("libgstreamer-1.0.so"), 60000);
        bool enginesReady = false;
        if (EngineFactory::system().whenReady(this, [&] { enginesReady = true; }))
            enginesReady = true;
        QTRY_VERIFY_WITH_TIMEOUT(enginesReady, 60000);
        QVERIFY(EngineModule::instance());
        QVERIFY(TestSupport::mapped("liblumora_engines.so") && TestSupport::mapped("libgstreamer-1.0.so") && TestSupport::mapped("libvlc.so"));

        // The web engine takes the window's own GL context to share its
        // pictures through: no second context is kept for it.
        QCOMPARE(window->rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);
        auto *own = static_cast<QOpenGLContext *>(
            window->rendererInterface()->getResource(window, QSGRendererInterface::OpenGLContextResource));
        QVERIFY(own);
        QCOMPARE(qt_gl_global_share_context(), own);

        // And its pictures reach the window: the connection test's page
        // (a light ground in a dark program) shows.
        start.root()->app().setSpeedTest(true);
        const auto pageGround = [window] {
            const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            int n = 0;
            for (int y = 0; y < shot.height(); y += 4)
                for (int x = 0; x < shot.width(); x += 4)
                    n += shot.pixel(x, y) == qRgb(0xf4, 0xf5, 0xf9) ? 1 : 0;
            return n;
        };
        QTRY_VERIFY_WITH_TIMEOUT(pageGround() > 2000, 60000);
        window->grabWindow().save(QStringLiteral(SHOT_DIR "/appstart-connectiontest.png"));

        // The web engine's helpers: its launcher of sandboxed page processes
        // (which stays for the program's life), and no second launcher for
        // helpers without a sandbox, which would stay as well with nothing to do.
        const QStringList helpers = helperCommandLines();
        QVERIFY2(!helpers.isEmpty(), "no helper process");
        for (const QString &line : helpers)
            QVERIFY2(!line.contains(QLatin1String("--no-zygote-sandbox")), qPrintable(line));
    }
};

int main(int argc, char **argv)
{
    AppStart::prepareProcess();
    QGuiApplication app(argc, argv);
    TestAppStart test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_appstart.moc"
