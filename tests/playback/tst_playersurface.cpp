// The video surface with a controller on either engine, in a real window:
// the picture shows, the size reaches the controller, the aspect choice
// reaches the picture, and hiding the window pauses.
#include "playercontroller.h"
#include "realfixture.h"

#include <QDir>
#include <QPainter>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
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

// Mean colour distance between the window and `expected` (same size), over a grid.
double distance(const QImage &shot, const QImage &expected)
{
    double sum = 0;
    int n = 0;
    for (int y = 10; y < shot.height() - 10; y += 12)
        for (int x = 10; x < shot.width() - 10; x += 12, ++n) {
            const QRgb a = shot.pixel(x, y), b = expected.pixel(x, y);
            sum += qAbs(qRed(a) - qRed(b)) + qAbs(qGreen(a) - qGreen(b)) + qAbs(qBlue(a) - qBlue(b));
        }
    return n ? sum / n : 0;
}

// The picture as each aspect choice should place it in an area of `size`:
// fitted with black bands, cropped to fill, or stretched.
QImage placed(const QImage &picture, QSize size, int gravity)
{
    QImage out(size, QImage::Format_RGB32);
    out.fill(Qt::black);
    const Qt::AspectRatioMode mode = gravity == 0 ? Qt::KeepAspectRatio
                                     : gravity == 1 ? Qt::KeepAspectRatioByExpanding
                                                    : Qt::IgnoreAspectRatio;
    const QImage scaled = picture.scaled(size, mode, Qt::SmoothTransformation);
    QPainter p(&out);
    p.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2, scaled);
    return out;
}

QObject *videoOutput(QObject *surface)
{
    for (QObject *o : surface->findChildren<QObject *>())
        if (o->property("videoSink").isValid())
            return o;
    return nullptr;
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
        // The test picture's red and cyan bars keep their colours (a wrong
        // colour matrix or range shows red as orange, cyan as sky blue).
        for (auto [at, colour] : {std::pair{QPoint(50, 300), QColor(255, 0, 0)}, std::pair{QPoint(600, 100), QColor(0, 255, 255)}}) {
            const QColor seen = shot.pixelColor(at);
            QVERIFY2(qAbs(seen.red() - colour.red()) < 40 && qAbs(seen.green() - colour.green()) < 40
                         && qAbs(seen.blue() - colour.blue()) < 40,
                     qPrintable(seen.name()));
        }

        // Each aspect choice places the still picture as it says, on either
        // engine: compared with the frame the engine handed over, the window
        // is closest to that frame fitted, cropped or stretched.
        ctl.togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(!ctl.isPlaying(), 10000);
        auto *sink = qvariant_cast<QVideoSink *>(videoOutput(surface)->property("videoSink"));
        QVERIFY(sink);
        const char *names[] = {"fit", "fill", "stretch"};
        for (int g = 0; g < 3; ++g) {
            ctl.setGravity(PlayerController::Gravity(g));
            // Frames reach the sink on this thread: the grab draws this one.
            const QImage picture = sink->videoFrame().toImage();
            QCOMPARE(picture.size(), QSize(640, 360));
            const QImage shot = window->grabWindow().convertToFormat(QImage::Format_RGB32);
            shot.save(QDir::current().filePath(QStringLiteral("surface-%1-%2.png").arg(name, names[g])));
            QList<double> d;
            for (int expected = 0; expected < 3; ++expected)
                d << distance(shot, placed(picture, shot.size(), expected));
            const int best = int(std::min_element(d.cbegin(), d.cend()) - d.cbegin());
            QVERIFY2(best == g, qPrintable(QStringLiteral("%1 looks like %2 (%3, %4, %5)")
                                               .arg(names[g], names[best]).arg(d[0]).arg(d[1]).arg(d[2])));
        }
        ctl.setGravity(PlayerController::Gravity::Fit);
        ctl.togglePlay();
        QTRY_VERIFY_WITH_TIMEOUT(ctl.isPlaying(), 10000);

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
