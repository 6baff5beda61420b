// The player screen in a real window under Xvfb, on GStreamer, against the
// sample operator: a movie reaches playing with its picture and subtitles,
// the controls hide, the subtitle panel opens, a missing movie ends on the
// failure card whose button opens the connection test, and a preview that
// is replaced stops its controller (the panel receives its final beat).
// Screenshots: player-*.png in the test's build folder.
#include "appfixture.h"
#include "fonts.h"
#include "playerviewmodel.h"
#include "playitems.h"
#include "testsupport.h"
#include "xtreamclient.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlProperty>
#include <QPointer>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)

static const char kScene[] = R"(
import QtQuick
import QtQuick.Window
import Lumora.PlayerUi
Window {
    width: 1280; height: 800; visible: true; color: "black"
    property var playItem: null
    property var previewItem: null
    property alias player: playerSlot.item
    Loader {
        id: playerSlot
        anchors.fill: parent
        active: playItem !== null
        sourceComponent: PlayerView { item: playItem; engine: 1; onClose: playItem = null }
    }
    // The live list's way: one preview per channel id.
    property int previewId: 0
    Repeater {
        model: previewId ? [previewId] : []
        InlinePlayer { width: 320; height: 180; item: previewItem }
    }
}
)";

using State = PlayerController::State;

class TestPlayerScreen : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> m_f;
    QQmlApplicationEngine *m_engine = nullptr;
    QQuickWindow *m_window = nullptr;
    // Closed: the engines' one-time set-up still runs (players wait for it).
    bool m_setUpRunning = false;
    std::function<void()> m_setUpDone;

    XtreamClient client() const
    {
        const Session session = *m_f->app.session();
        return XtreamClient{session.server, session.creds, &m_f->root.xtream()};
    }

    std::optional<PlayItem> movieItem(qint64 id, const QString &name) const
    {
        VodItem movie;
        movie.id = id;
        movie.name = name;
        movie.ext = QStringLiteral("mp4");
        return PlayItems::movie(client(), movie);
    }

    PlayerViewModel *vm() const
    {
        auto *view = m_window->property("player").value<QObject *>();
        return view ? view->property("vm").value<PlayerViewModel *>() : nullptr;
    }

    void play(const PlayItem &item) { m_window->setProperty("playItem", QVariant::fromValue(item)); }

    QImage shot(const QString &name)
    {
        QTest::qWait(350); // fades end
        QImage image = m_window->grabWindow();
        image.save(QStringLiteral(SHOT_DIR "/player-%1.png").arg(name));
        return image;
    }

    // Pixels of `rect` (in window coordinates) for which `test` holds.
    template <typename Test>
    static int count(const QImage &image, QRectF rect, Test test)
    {
        const qreal dpr = image.devicePixelRatio();
        const QRect r = QRect(QPoint(int(rect.left() * dpr), int(rect.top() * dpr)),
                              QPoint(int(rect.right() * dpr), int(rect.bottom() * dpr)))
                            .intersected(image.rect());
        int n = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                n += test(QColor(image.pixel(x, y)));
        return n;
    }

    // The final beats the panel has received: one from each controller that stopped.
    int finalBeats() const
    {
        int n = 0;
        for (const HttpRequest &r : m_f->op.panel().requests())
            n += r.path == PanelEndpoints::helloPath() && r.body.contains("\"title\":\"\"");
        return n;
    }

    // Closes the player screen, and waits for its controller's final beat:
    // on a busy machine it can reach the panel long after the screen went.
    bool closePlayer()
    {
        const int before = finalBeats();
        vm()->exit();
        return QTest::qWaitFor([this] { return !vm(); }, 5000)
               && QTest::qWaitFor([&] { return finalBeats() > before; }, 10000);
    }

    QRectF rectOf(const char *name) const
    {
        auto *item = m_window->findChild<QQuickItem *>(QLatin1String(name));
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(registerFonts());
        m_f = std::make_unique<AppFixture>(Clock::system(), [this](AppRootOptions &o) {
            o.engines.whenReady = [this](QObject *, std::function<void()> ready) {
                if (!m_setUpRunning)
                    return true;
                m_setUpDone = std::move(ready);
                return false;
            };
        });
        QVERIFY(m_f->started);
        for (IptvServer *server : m_f->op.iptvServers())
            server->setMediaDir(QStringLiteral(LUMORA_MEDIA_DIR));
        QVERIFY(TestSupport::run(m_f->app.login(QStringLiteral("demo"), QStringLiteral("demo"), false)).ok());
        m_engine = new QQmlApplicationEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_f->root.expose(m_engine);
        m_engine->loadData(kScene);
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void cleanupTestCase()
    {
        delete m_engine;
        m_engine = nullptr;
        m_f.reset();
    }

    void movieShowsPictureSubtitlesAndPanels()
    {
        // The title is server text: it must show as written.
        const std::optional<PlayItem> item = movieItem(1000001, QStringLiteral("<b>Sample</b> movie"));
        QVERIFY(item);
        play(*item);
        QTRY_VERIFY(vm());
        PlayerController *ctl = vm()->ctl();
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), State::Playing, 20000);
        QVERIFY(!ctl->usingVLC());
        QTRY_VERIFY_WITH_TIMEOUT(!ctl->subs().isEmpty(), 10000);
        ctl->selectSub(0, true);
        QTRY_VERIFY_WITH_TIMEOUT(!ctl->cue().isEmpty(), 10000);
        // The cue's markup is shown as written, never interpreted.
        QVERIFY(ctl->cue().contains(QStringLiteral("Line")));

        // The picture: the test pattern is colourful, never black. Playing
        // comes before the first frame reaches the window on a busy machine.
        const QRectF video(m_window->width() * 0.2, m_window->height() * 0.4, 80, 80);
        const auto lit = [&](const QImage &image) {
            return count(image, video, [](const QColor &c) { return c.value() > 60; }) > 100;
        };
        QTRY_VERIFY_WITH_TIMEOUT(lit(m_window->grabWindow()), 10000);
        vm()->pointerMoved();
        // With the controls the subtitles rise above them (150 px from the
        // bottom). The picture is taken once they are there, however slowly
        // a busy machine runs the animation, and while a cue shows.
        auto *subtitles = m_window->findChild<QQuickItem *>(QStringLiteral("subtitles"));
        QVERIFY(subtitles);
        QTRY_COMPARE(QQmlProperty::read(subtitles, QStringLiteral("anchors.bottomMargin")).toReal(), 150.0);
        QTRY_VERIFY_WITH_TIMEOUT(!ctl->cue().isEmpty(), 10000);
        QImage image = m_window->grabWindow();
        image.save(QStringLiteral(SHOT_DIR "/player-controls-1280.png"));
        QVERIFY(vm()->controlsShown());
        QVERIFY(lit(image));
        // The cue: white text.
        const QRectF cue = rectOf("subtitles");
        QVERIFY(!cue.isEmpty());
        QVERIFY(count(image, cue, [](const QColor &c) { return c.red() > 230 && c.green() > 230 && c.blue() > 230; }) > 20);

        // Without a pointer move the controls hide 4 s after the last bump.
        QTRY_VERIFY_WITH_TIMEOUT(!vm()->controlsShown(), 8000);
        shot(QStringLiteral("hidden-1280"));

        vm()->toggle(PlayerViewModel::Subs);
        // The panel slides in: it ends at the window's right edge.
        QTRY_COMPARE(qRound(rectOf("sidePanel").right()), m_window->width());
        shot(QStringLiteral("subs-1280"));
        QVERIFY(!rectOf("sampleCue").isEmpty());

        // The smallest window.
        m_window->resize(960, 620);
        shot(QStringLiteral("subs-960"));
        vm()->setPanel(PlayerViewModel::None);
        vm()->pointerMoved();
        shot(QStringLiteral("controls-960"));
        vm()->toggle(PlayerViewModel::More);
        shot(QStringLiteral("more-960"));
        m_window->resize(1280, 800);

        QVERIFY(closePlayer());
    }

    // A tap while the engines' set-up still runs: the player screen and its
    // spinner are there at once, and the movie plays once the set-up is done.
    void playerShowsWhileTheEnginesSetUp()
    {
        const std::optional<PlayItem> item = movieItem(1000001, QStringLiteral("Sample movie"));
        QVERIFY(item);
        m_setUpRunning = true;
        play(*item);
        QTRY_VERIFY(vm());
        PlayerController *ctl = vm()->ctl();
        QCOMPARE(ctl->state(), State::Loading);
        QVERIFY(m_setUpDone);
        auto *spinner = m_window->findChild<QQuickItem *>(QStringLiteral("loadingSpinner"));
        QVERIFY(spinner);
        QTRY_VERIFY(spinner->isVisible());
        shot(QStringLiteral("setup-wait"));

        m_setUpRunning = false;
        m_setUpDone();
        QTRY_COMPARE_WITH_TIMEOUT(ctl->state(), State::Playing, 20000);
        QTRY_VERIFY(!spinner->isVisible());
        QVERIFY(closePlayer());
    }

    void missingMovieEndsOnTheFailureCard()
    {
        const std::optional<PlayItem> item = movieItem(1000002, QStringLiteral("Missing"));
        QVERIFY(item);
        HttpFault notFound;
        notFound.status = 404;
        notFound.body = QByteArray("<html><body>Not Found</body></html>");
        m_f->op.iptvServers().first()->http().setFault(item->url.path(), notFound);
        play(*item);
        QTRY_VERIFY(vm());
        QTRY_COMPARE_WITH_TIMEOUT(vm()->ctl()->state(), State::Failed, 30000);
        shot(QStringLiteral("failure-1280"));
        m_window->resize(960, 620);
        shot(QStringLiteral("failure-960"));
        m_window->resize(1280, 800);

        const QRectF button = rectOf("speedTestButton");
        QVERIFY(!button.isEmpty());
        QTest::mouseClick(m_window, Qt::LeftButton, {}, button.center().toPoint());
        QTRY_VERIFY(m_f->app.speedTest());
        m_f->app.setSpeedTest(false);
        // A closed player goes at once with its controller and engines (no
        // waiting for the script engine to collect it).
        const QPointer<PlayerViewModel> closed = vm();
        const QPointer<PlayerController> closedCtl = vm()->ctl();
        QVERIFY(closePlayer());
        QTRY_VERIFY(!closed);
        QVERIFY(!closedCtl);
    }

    void anotherPreviewStopsTheOldOne()
    {
        const XtreamClient c = client();
        LiveChannel one;
        one.id = 1;
        one.name = QStringLiteral("One");
        LiveChannel two = one;
        two.id = 2;
        const auto show = [this](const std::optional<PlayItem> &item, qint64 id) {
            m_window->setProperty("previewItem", item ? QVariant::fromValue(*item) : QVariant());
            m_window->setProperty("previewId", int(id));
        };
        const auto previewController = [this]() -> QObject * {
            for (QQuickItem *i : m_window->contentItem()->childItems())
                if (QObject *ctl = i->property("ctl").value<QObject *>())
                    return ctl;
            return nullptr;
        };
        // Every player before has had its final beat (see closePlayer()).
        const int before = finalBeats();
        show(PlayItems::live(c, one, {one, two}, QString()), one.id);
        QTRY_VERIFY(previewController());
        const QPointer<QObject> first = previewController();
        // Another channel: a new preview, and the old one's controller stops
        // and goes.
        show(PlayItems::live(c, two, {one, two}, QString()), two.id);
        QTRY_COMPARE_WITH_TIMEOUT(finalBeats(), before + 1, 10000);
        QTRY_VERIFY(!first);
        // No preview: the last one stops too.
        show(std::nullopt, 0);
        QTRY_COMPARE_WITH_TIMEOUT(finalBeats(), before + 2, 10000);
    }
};

QTEST_MAIN(TestPlayerScreen)
#include "tst_playerscreen.moc"
