// The video surface with a controller on either engine, in a real window:
// the picture shows, the size reaches the controller, the aspect choice
// reaches the picture, and hiding the window pauses.
#include "playercontroller.h"
#include "realfixture.h"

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
    std::unique_ptr<RealFixture> m_fx;

private slots:
    void initTestCase()
    {
        m_fx = std::make_unique<RealFixture>();
        QVERIFY(m_fx->listening);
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
        item.url = m_fx->url(QStringLiteral("/movie/%1/%2/1000001.mp4"));
        item.key = QStringLiteral("movies:1000001");
        PlayerController ctl(*m_fx->services, item, PlayerEngine(engine));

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
        QTRY_COMPARE_WITH_TIMEOUT(ctl.viewSize(), QSizeF(640, 400), 10000);
        // 16:9 in 640x400: the picture fills the width, black bands above and below.
        QTRY_VERIFY_WITH_TIMEOUT(litShare(window->grabWindow()) > 0.6, 10000);
        QImage shot = window->grabWindow();
        QVERIFY(shot.save(QDir::current().filePath(QStringLiteral("surface-%1.png").arg(name))));
        QCOMPARE(qGray(shot.pixel(320, 2)), 0);
        QVERIFY(qGray(shot.pixel(320, 200)) > 0);

        if (PlayerEngine(engine) == PlayerEngine::Apple) {
            // Fill: the picture covers the whole area on the desktop player.
            ctl.setGravity(PlayerController::Gravity::Fill);
            QTRY_VERIFY_WITH_TIMEOUT(qGray(window->grabWindow().pixel(320, 2)) > 0, 10000);
            window->grabWindow().save(QDir::current().filePath(QStringLiteral("surface-%1-fill.png").arg(name)));
        }

        // A hidden window pauses the movie; shown again, it plays on.
        window->hide();
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isPlaying(), 10000);
        window->show();
        QTRY_VERIFY_WITH_TIMEOUT(ctl.isPlaying(), 10000);
        ctl.stop();
    }
};

QTEST_MAIN(TestPlayerSurface)
#include "tst_playersurface.moc"
