// The video surface with a controller on either engine, in a real window:
// the picture shows, the size reaches the controller, the aspect choice
// reaches the picture, and hiding the window pauses.
#include "gstplatformengine.h"
#include "iptvserver.h"
#include "libvlcengine.h"
#include "library.h"
#include "playbackservices.h"
#include "playercontroller.h"
#include "prefs.h"
#include "scheduler.h"
#include "volumestore.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)

namespace {

const char *kQml = R"(
import QtQuick
import QtQuick.Window
import Lumora.Playback
Window {
    width: 640; height: 400; visible: true; color: "#202020"
    PlayerSurface { objectName: "surface"; anchors.fill: parent }
}
)";

// How much of the window is not black, 0 to 1.
double litShare(const QImage &image)
{
    int lit = 0, all = 0;
    for (int y = 0; y < image.height(); y += 8)
        for (int x = 0; x < image.width(); x += 8, ++all)
            if (qGray(image.pixel(x, y)) > 40)
                ++lit;
    return all ? double(lit) / all : 0;
}

} // namespace

class TestPlayerSurface : public QObject
{
    Q_OBJECT
    IptvServer *m_server = nullptr;
    QTemporaryDir m_dir;
    TimerScheduler m_scheduler;
    std::unique_ptr<Prefs> m_prefs;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<VolumeStore> m_volume;
    std::unique_ptr<PlaybackServices> m_services;

private slots:
    void initTestCase()
    {
        m_server = new IptvServer(QStringLiteral("s1"), QStringLiteral("Test"), this);
        m_server->setMediaDir(QStringLiteral(LUMORA_MEDIA_DIR));
        QVERIFY(m_server->listen());
        m_prefs = std::make_unique<Prefs>(m_dir.filePath(QStringLiteral("prefs.ini")));
        m_library = std::make_unique<Library>(m_prefs.get());
        m_volume = std::make_unique<VolumeStore>(m_prefs.get(), [] { return QStringLiteral("Silencio"); });
        EngineFactory f;
        f.platform = [] { return std::make_unique<GstPlatformEngine>(nullptr, [](const qint16 *, int, int, int) {}); };
        f.vlc = [](const QStringList &args) {
            return std::make_unique<LibVlcEngine>(args + QStringList{QStringLiteral("--aout=adummy")});
        };
        m_services = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
            m_prefs.get(), m_library.get(), nullptr, Clock::system(), &m_scheduler, m_volume.get(), f,
            "Lumora/9.8.7", [] { return QStringLiteral("es"); }});
    }

    void showsThePicture_data()
    {
        QTest::addColumn<int>("engine");
        QTest::addColumn<QString>("name");
        QTest::newRow("GStreamer") << int(PlayerEngine::Apple) << "gstreamer";
        QTest::newRow("libVLC") << int(PlayerEngine::Vlc) << "libvlc";
    }
    void showsThePicture()
    {
        QFETCH(int, engine);
        QFETCH(QString, name);
        PlayItem item;
        item.url = QUrl(m_server->baseUrl() + QStringLiteral("/movie/demo/demo/1000001.mp4"));
        item.key = QStringLiteral("movies:1000001");
        PlayerController ctl(*m_services, item, PlayerEngine(engine));

        QQmlApplicationEngine qml;
        qml.addImportPath(QStringLiteral("qrc:/"));
        qml.loadData(kQml);
        QCOMPARE(qml.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(qml.rootObjects().first());
        QObject *surface = window->findChild<QObject *>(QStringLiteral("surface"));
        QVERIFY(surface);
        surface->setProperty("ctl", QVariant::fromValue<QObject *>(&ctl));
        QVERIFY(QTest::qWaitForWindowExposed(window));

        QTRY_COMPARE_WITH_TIMEOUT(ctl.state(), PlayerController::State::Playing, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(ctl.viewSize(), QSizeF(640, 400), 2000);
        // 16:9 in 640x400: the picture fills the width, black bands above and below.
        QTRY_VERIFY_WITH_TIMEOUT(litShare(window->grabWindow()) > 0.6, 5000);
        QImage shot = window->grabWindow();
        QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("surface-%1.png").arg(name))));
        QCOMPARE(qGray(shot.pixel(320, 2)), 0);
        QVERIFY(qGray(shot.pixel(320, 200)) > 0);

        if (PlayerEngine(engine) == PlayerEngine::Apple) {
            // Fill: the picture covers the whole area on the desktop player.
            ctl.setGravity(PlayerController::Gravity::Fill);
            QTRY_VERIFY_WITH_TIMEOUT(qGray(window->grabWindow().pixel(320, 2)) > 0, 2000);
            window->grabWindow().save(QDir::current().filePath(QStringLiteral("surface-%1-fill.png").arg(name)));
        }

        // A hidden window pauses the movie; shown again, it plays on.
        window->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isPlaying(), 2000);
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(ctl.isPlaying(), 2000);
        ctl.stop();
    }
};

QTEST_MAIN(TestPlayerSurface)
#include "tst_playersurface.moc"
