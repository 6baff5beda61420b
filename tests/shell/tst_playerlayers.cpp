// The player among the layers of the window, with engines the test drives
// and a scheduler it moves forward: the player takes the keyboard from a
// search field, the detail page and the player fade in and out, Escape goes
// to the topmost layer, playback the sleep timer stopped stays stopped in
// the live preview, the player's numbers keep their width, and the
// next-episode card counts down; full screen that nobody carries out.
// Screenshots: layers-*.png in the test's build folder.
#include "appfixture.h"
#include "appplugins.h"
#include "fakeengines.h"
#include "fakewindowmanager.h"
#include "fonts.h"
#include "playerformat.h"
#include "playerviewmodel.h"
#include "scheduler.h"
#include "sectionmodel.h"
#include "speedtestmodel.h"
#include "testsupport.h"
#include "volumestore.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtTest>

// The opacities an item goes through, frame by frame, and whether its content
// was there at each of them: a fade is checked by where it went, not by
// catching it midway.
class FadeRecord
{
public:
    FadeRecord(QQuickItem *item, std::function<bool()> whole) : m_item(item), m_whole(std::move(whole))
    {
        m_conn = QObject::connect(item, &QQuickItem::opacityChanged, item, [this] {
            m_steps << m_item->opacity();
            if (m_item->opacity() > 0 && !m_whole())
                m_alwaysWhole = false;
        });
    }
    ~FadeRecord() { QObject::disconnect(m_conn); }
    // From `from` to `to` through at least one value between them, one way only.
    bool went(qreal from, qreal to) const
    {
        if (m_steps.isEmpty() || m_steps.last() != to)
            return false;
        bool between = false;
        qreal last = from;
        for (qreal v : m_steps) {
            if ((to > from && v < last) || (to < from && v > last))
                return false;
            between = between || (v > qMin(from, to) && v < qMax(from, to));
            last = v;
        }
        return between;
    }
    // The content was there whenever the item could be seen.
    bool alwaysWhole() const { return m_alwaysWhole; }
    QString steps() const
    {
        QStringList s;
        for (qreal v : m_steps)
            s << QString::number(v, 'f', 3);
        return s.join(QLatin1Char(' '));
    }

private:
    QQuickItem *m_item;
    std::function<bool()> m_whole;
    QMetaObject::Connection m_conn;
    QList<qreal> m_steps;
    bool m_alwaysWhole = true;
};

class TestPlayerLayers : public QObject
{
    Q_OBJECT
    ManualClock m_clock;
    std::unique_ptr<ManualScheduler> m_scheduler;
    FakeEngines m_engines;
    std::unique_ptr<AppFixture> m_f;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    static void collect(QQuickItem *from, const QString &name, QList<QQuickItem *> &out)
    {
        for (QQuickItem *c : from->childItems()) {
            if (c->objectName() == name)
                out.append(c);
            collect(c, name, out);
        }
    }
    QList<QQuickItem *> all(const char *name) const
    {
        QList<QQuickItem *> out;
        collect(m_window->contentItem(), QString::fromLatin1(name), out);
        return out;
    }
    // The named item that is visible now, if any.
    QQuickItem *shown(const char *name) const
    {
        for (QQuickItem *i : all(name))
            if (i->isVisible())
                return i;
        return nullptr;
    }
    // The section screen now shown (the old one may still be fading out).
    QQuickItem *view() const
    {
        for (QQuickItem *i : all("sectionView"))
            if (i->parentItem() && i->parentItem()->opacity() > 0.99 && i->isEnabled())
                return i;
        return nullptr;
    }
    QQuickItem *layer(const char *name) const
    {
        QQuickItem *v = view();
        return v ? v->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    QObject *channels() const
    {
        QQuickItem *v = view();
        return v ? v->property("channels").value<QObject *>() : nullptr;
    }
    PlayerViewModel *vm() const
    {
        QQuickItem *layerItem = layer("playerLayer");
        auto *player = layerItem ? layerItem->property("item").value<QObject *>() : nullptr;
        return player ? player->property("vm").value<PlayerViewModel *>() : nullptr;
    }
    void click(QQuickItem *target)
    {
        QVERIFY(target);
        const QPointF p = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, p.toPoint());
    }
    void goSection(const QString &s)
    {
        m_f->app.goSection(s);
        QTRY_VERIFY(view() && view()->property("section").toString() == s);
        QObject *model = view()->property("sectionModel").value<QObject *>();
        QVERIFY(model);
        QTRY_VERIFY_WITH_TIMEOUT(model->property("ready").toBool(), 10000);
    }
    // The channel list's row, laid out and on screen.
    QQuickItem *channelRow(int index)
    {
        QQuickItem *list = shown("channelList");
        if (!list)
            return nullptr;
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    }
    // Plays channel `index` in the full player from the list, as a person clicks.
    void playChannel(int index)
    {
        QTRY_VERIFY(channelRow(index));
        click(channelRow(index)); // selects it for the preview
        QTRY_VERIFY(channels()->property("hasSelection").toBool());
        click(channelRow(index)); // plays it
        QTRY_VERIFY(vm());
    }
    // Opens movie `row` of the Movies section's model and plays it from its page, as a person clicks.
    void playMovie(int row)
    {
        auto *sm = qobject_cast<SectionModel *>(view()->property("sectionModel").value<QObject *>());
        QVERIFY(sm && sm->count() > row);
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(row)))));
        QQuickItem *play = view()->findChild<QQuickItem *>(QStringLiteral("detailPlay"));
        QTRY_VERIFY(play && play->isVisible() && play->isEnabled());
        click(play);
        QTRY_VERIFY(vm());
    }
    // Plays an episode that has a next one, as a series page hands it to the player.
    void playEpisode()
    {
        PlayItem episode;
        episode.url = QUrl(QStringLiteral("http://127.0.0.1:1/series/a/b/11.mp4"));
        episode.title = QStringLiteral("Episode 1");
        episode.key = QStringLiteral("series:11");
        episode.next = [] {
            PlayItem next;
            next.url = QUrl(QStringLiteral("http://127.0.0.1:1/series/a/b/12.mp4"));
            next.title = QStringLiteral("Episode 2");
            next.key = QStringLiteral("series:12");
            return std::optional<PlayItem>(next);
        };
        view()->setProperty("playing", QVariant::fromValue(episode));
        QTRY_VERIFY(vm());
        // Faded in: the pointer resting over the window has been seen where it rests.
        QTRY_COMPARE(layer("playerLayer")->opacity(), 1.0);
    }
    // Plays the first movie of the Movies section, its page closed behind the player.
    void playMovieWithoutPage()
    {
        goSection(QStringLiteral("movies"));
        if (QTest::currentTestFailed())
            return;
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
        QTRY_VERIFY(!layer("movieLayer")->property("active").toBool());
        playMovie(0);
    }
    void closePlayer()
    {
        if (vm())
            vm()->exit();
        QTRY_VERIFY(layer("playerLayer") && !layer("playerLayer")->property("active").toBool());
    }
    void shot(const QString &name)
    {
        QTest::qWait(300); // fades end
        const QImage img = m_window->grabWindow();
        QVERIFY(!img.isNull());
        QVERIFY(img.save(QStringLiteral(SHOT_DIR "/layers-%1.png").arg(name)));
    }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(registerFonts());
        m_scheduler = std::make_unique<ManualScheduler>(&m_clock);
        m_f = std::make_unique<AppFixture>([this](AppRootOptions &o) {
            o.scheduler = m_scheduler.get();
            o.engines = m_engines.factory();
        });
        QVERIFY(m_f->started);
        QVERIFY(TestSupport::run(m_f->app.login(QStringLiteral("demo"), QStringLiteral("demo"), false)).ok());
        for (Section s : {Section::Live, Section::Movies})
            m_f->content.download(s);
        QTRY_VERIFY_WITH_TIMEOUT(m_f->content.isReady(Section::Live) && m_f->content.isReady(Section::Movies), 60000);

        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_f->root.expose(m_engine.get());
        m_engine->load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
        QCOMPARE(m_engine->rootObjects().size(), 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void cleanup()
    {
        if (view())
            closePlayer();
        m_f->app.setSpeedTest(false);
        m_f->root.volume().setMuted(false);
    }

    // A search leaves its field with the focus; the player opened from the
    // list below takes the keyboard all the same.
    void playerKeysAfterASearch()
    {
        goSection(QStringLiteral("live"));
        if (QTest::currentTestFailed())
            return;
        QQuickItem *field = shown("searchField");
        QVERIFY(field);
        click(field);
        QTRY_VERIFY(field->hasActiveFocus());
        for (char c : {'e', 's'})
            QTest::keyClick(m_window, c);
        QObject *model = view()->property("sectionModel").value<QObject *>();
        QCOMPARE(model->property("query").toString(), QStringLiteral("es"));

        playChannel(0);
        if (QTest::currentTestFailed())
            return;
        m_engines.platform->sendReady();
        QTRY_COMPARE(vm()->ctl()->state(), PlayerController::State::Playing);
        QVERIFY(vm()->ctl()->isPlaying());
        QTest::keyClick(m_window, Qt::Key_M);
        QTest::keyClick(m_window, Qt::Key_Space);
        QVERIFY(m_f->root.volume().muted());
        QVERIFY(!vm()->ctl()->isPlaying());
        QCOMPARE(model->property("query").toString(), QStringLiteral("es"));
        QCOMPARE(field->property("text").toString(), QStringLiteral("es"));
    }

    // The detail page and the player come and go with a fade; a leaving
    // layer stays whole until it has faded out.
    void layersFade()
    {
        goSection(QStringLiteral("movies"));
        if (QTest::currentTestFailed())
            return;
        auto *sm = qobject_cast<SectionModel *>(view()->property("sectionModel").value<QObject *>());
        QVERIFY(sm && sm->count() > 0);
        QQuickItem *page = layer("movieLayer");
        QQuickItem *player = layer("playerLayer");
        QVERIFY(page && player);
        const auto pageWhole = [page] { return page->property("active").toBool(); };
        const auto playerWhole = [this] { return vm() != nullptr; };
        QCOMPARE(page->opacity(), 0.0);
        FadeRecord pageIn(page, pageWhole);
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QTRY_COMPARE(page->opacity(), 1.0);
        QVERIFY2(pageIn.went(0, 1), qPrintable(pageIn.steps()));

        QQuickItem *play = view()->findChild<QQuickItem *>(QStringLiteral("detailPlay"));
        QTRY_VERIFY(play && play->isVisible());
        QCOMPARE(player->opacity(), 0.0);
        FadeRecord playerIn(player, playerWhole);
        click(play);
        QTRY_VERIFY(vm());
        QTRY_COMPARE(player->opacity(), 1.0);
        QVERIFY2(playerIn.went(0, 1), qPrintable(playerIn.steps()));

        // Escape leaves the player: it fades out over the page, whole.
        FadeRecord playerOut(player, playerWhole);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(view()->property("playing").isNull());
        QTRY_VERIFY(!player->property("active").toBool());
        QVERIFY(!player->isVisible());
        QVERIFY2(playerOut.went(1, 0), qPrintable(playerOut.steps()));
        QVERIFY(playerOut.alwaysWhole());

        FadeRecord pageOut(page, pageWhole);
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
        QTRY_VERIFY(!page->property("active").toBool());
        QVERIFY2(pageOut.went(1, 0), qPrintable(pageOut.steps()));
        QVERIFY(pageOut.alwaysWhole());
    }

    // Once the player has faded in, the screen under it is not drawn with
    // every picture; it shows again as soon as the player starts to leave.
    void coveredScreenIsNotDrawn_data()
    {
        QTest::addColumn<QString>("section");
        QTest::newRow("a movie's page") << QStringLiteral("movies");
        QTest::newRow("the channel list") << QStringLiteral("live");
    }
    void coveredScreenIsNotDrawn()
    {
        QFETCH(QString, section);
        goSection(section);
        if (QTest::currentTestFailed())
            return;
        if (section == QLatin1String("movies"))
            playMovie(0);
        else
            playChannel(0);
        if (QTest::currentTestFailed())
            return;
        QQuickItem *player = layer("playerLayer");
        QQuickItem *beneath = view()->findChild<QQuickItem *>(QStringLiteral("beneathPlayer"));
        QVERIFY(beneath);
        QVERIFY(player->opacity() < 1);
        QVERIFY(beneath->isVisible()); // the player fades in over it
        QTRY_COMPARE(player->opacity(), 1.0);
        QVERIFY(!beneath->isVisible());

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(player->opacity() < 1);
        QVERIFY(beneath->isVisible()); // the player fades out over it
        QTRY_VERIFY(!player->property("active").toBool());
        QVERIFY(beneath->isVisible());
    }

    // Each player the layer builds plays what it was given: another movie
    // after the last player has gone, and the last one again while its player
    // is still fading out (a new build, not the leaving one).
    void eachPlayerPlaysItsOwnItem()
    {
        goSection(QStringLiteral("movies"));
        if (QTest::currentTestFailed())
            return;
        QQuickItem *player = layer("playerLayer");
        const auto shownItem = [&] {
            auto *p = player->property("item").value<QObject *>();
            return p ? p->property("item") : QVariant();
        };

        playMovie(0);
        if (QTest::currentTestFailed())
            return;
        const QVariant first = view()->property("playing");
        QCOMPARE(shownItem(), first);
        closePlayer();
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
        QTRY_VERIFY(!layer("movieLayer")->property("active").toBool());

        playMovie(1);
        if (QTest::currentTestFailed())
            return;
        const QVariant second = view()->property("playing");
        QVERIFY(second != first);
        QCOMPARE(shownItem(), second);

        // Closed and given the first movie again before any event runs: its
        // player is still there, fading out.
        QObject *leaving = player->property("item").value<QObject *>();
        view()->setProperty("playing", QVariant());
        QVERIFY(player->property("active").toBool());
        view()->setProperty("playing", first);
        QTRY_VERIFY(player->property("item").value<QObject *>() != leaving);
        QCOMPARE(shownItem(), first);
        QTRY_COMPARE(player->opacity(), 1.0);
        closePlayer();
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
        QTRY_VERIFY(!layer("movieLayer")->property("active").toBool());
    }

    // Escape goes to the topmost layer: the connection test over the player
    // closes first, then the player.
    void escapeClosesTheTopmostLayer()
    {
        goSection(QStringLiteral("movies"));
        if (QTest::currentTestFailed())
            return;
        playMovie(0);
        if (QTest::currentTestFailed())
            return;
        m_engines.platform->sendFailed();
        vm()->openSpeedTest();
        QVERIFY(m_f->app.speedTest());
        QTRY_VERIFY(shown("speedTestView"));

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!m_f->app.speedTest());
        QVERIFY(vm());
        QVERIFY(!view()->property("playing").isNull());

        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(view()->property("playing").isNull());
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
    }

    // A maximized window, the movie player, F three times, Escape: the player
    // closes and the window is maximized again, whether the window manager
    // reports each change before the next key or only once the player has closed.
    void escapeLeavesFullScreenForTheWindowBefore_data()
    {
        QTest::addColumn<bool>("slow");
        QTest::newRow("reported before each key") << true;
        QTest::newRow("reported after the player") << false;
    }
    void escapeLeavesFullScreenForTheWindowBefore()
    {
        QFETCH(bool, slow);
        m_window->showNormal();
        FakeWindowManager wm(m_window, FakeWindowManager::RemoveFirst);
        m_window->showMaximized();
        wm.processAll();
        playMovieWithoutPage();
        if (QTest::currentTestFailed())
            return;
        for (int i = 0; i < 3; ++i) {
            QTest::keyClick(m_window, Qt::Key_F);
            if (slow)
                wm.processAll();
        }
        QVERIFY(FullScreen::isFull(m_window));
        QVERIFY(vm()->isFull());
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(view()->property("playing").isNull());
        wm.processAll();
        const Qt::WindowStates after = m_window->windowStates();
        m_window->showNormal();
        wm.processAll();
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
        QCOMPARE(after, Qt::WindowStates(Qt::WindowMaximized));
    }

    // The next-episode card counts the seconds left down as the clock moves,
    // whether the controls are up (the pointer moving) or have faded out.
    void nextCardCountsDown_data()
    {
        QTest::addColumn<bool>("controls");
        QTest::newRow("controls shown") << true;
        QTest::newRow("controls hidden") << false;
    }
    void nextCardCountsDown()
    {
        QFETCH(bool, controls);
        goSection(QStringLiteral("movies"));
        if (QTest::currentTestFailed())
            return;
        playEpisode();
        if (QTest::currentTestFailed())
            return;
        FakePlatformEngine *engine = m_engines.platform;
        engine->duration = 65;
        engine->sendReady();
        QTRY_COMPARE(vm()->ctl()->state(), PlayerController::State::Playing);
        if (!controls) {
            m_scheduler->advanceMs(PlayerViewModel::kHideMs);
            QTRY_VERIFY(!vm()->controlsShown());
        }
        int x = 300;
        for (const auto &[at, text] : {std::pair{53.0, "Next episode in 12s"}, std::pair{55.5, "Next episode in 9s"},
                                       std::pair{60.0, "Next episode in 5s"}, std::pair{64.6, "Next episode in 0s"}}) {
            if (controls)
                QTest::mouseMove(m_window, QPoint(x += 40, 400));
            engine->sendTime(at);
            QQuickItem *countdown = nullptr;
            QTRY_VERIFY((countdown = shown("nextCountdown")));
            QTRY_COMPARE(countdown->property("text").toString(), QString::fromLatin1(text));
            QCOMPARE(vm()->controlsShown(), controls);
        }
        if (controls) {
            shot(QStringLiteral("next-1280x800"));
            m_window->resize(960, 620);
            QTRY_COMPARE(m_window->width(), 960);
            shot(QStringLiteral("next-960x620"));
            m_window->resize(1280, 800);
            QTRY_COMPARE(m_window->width(), 1280);
        }
        engine->sendTime(65);
        QTRY_VERIFY(!shown("nextCountdown"));
        closePlayer();
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
    }

    // Xvfb has no window manager: the window system carries out no request
    // and reports none. F shows full screen at once, as asked; with no report
    // after a short time the button shows the window as it is again, and the
    // player does not count that full screen as its own.
    void fullScreenNobodyCarriesOut()
    {
        m_window->showNormal();
        playMovieWithoutPage();
        if (QTest::currentTestFailed())
            return;
        const QString enter = QStringLiteral("arrow.up.left.and.arrow.down.right");
        const QString leave = QStringLiteral("arrow.down.right.and.arrow.up.left");
        QQuickItem *button = shown("fullButton");
        QVERIFY(button);
        QCOMPARE(button->property("iconName").toString(), enter);
        for (int press = 0; press < 2; ++press) {
            QTest::keyClick(m_window, Qt::Key_F);
            QCOMPARE(button->property("iconName").toString(), leave);
            QVERIFY(vm()->enteredFull());
            m_scheduler->advanceMs(FullScreenFollower::kSettleMs);
            QCOMPARE(button->property("iconName").toString(), enter);
            QVERIFY(!vm()->enteredFull());
        }
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(view()->property("playing").isNull());
        m_window->showNormal();
    }

    // The sleep timer ends the full player; the preview of the live list does
    // not start the channel again until the user picks one.
    void sleepStopStaysStopped()
    {
        goSection(QStringLiteral("live"));
        if (QTest::currentTestFailed())
            return;
        QObject *list = channels();
        QTRY_VERIFY(list->property("count").toInt() > 1);
        playChannel(0);
        QVERIFY(all("previewInline").isEmpty());
        m_engines.platform->sendReady();
        vm()->chooseSleep(1);
        m_scheduler->advanceSecs(30 * 60);
        QTRY_VERIFY(!layer("playerLayer")->property("active").toBool());
        QVERIFY(all("previewInline").isEmpty());
        QVERIFY(list->property("previewHeld").toBool());
        shot(QStringLiteral("after-sleep"));

        // A pick plays again.
        QTRY_VERIFY(channelRow(1));
        click(channelRow(1));
        QTRY_COMPARE(all("previewInline").size(), 1);
        QVERIFY(!list->property("previewHeld").toBool());

        // A player left by the user lets the preview play on.
        click(channelRow(1));
        QTRY_VERIFY(vm());
        QVERIFY(all("previewInline").isEmpty());
        closePlayer();
        QTRY_COMPARE(all("previewInline").size(), 1);
    }

    // The play times and the volume keep their width as their digits change,
    // so nothing beside them moves.
    void numbersKeepTheirWidth()
    {
        goSection(QStringLiteral("movies"));
        if (QTest::currentTestFailed())
            return;
        auto *sm = qobject_cast<SectionModel *>(view()->property("sectionModel").value<QObject *>());
        QVERIFY(QMetaObject::invokeMethod(view(), "open", Q_ARG(QVariant, QVariant(sm->idAt(0)))));
        QQuickItem *play = view()->findChild<QQuickItem *>(QStringLiteral("detailPlay"));
        QTRY_VERIFY(play && play->isVisible());
        click(play);
        QTRY_VERIFY(vm());
        FakePlatformEngine *engine = m_engines.platform;
        engine->duration = 10 * 3600;
        engine->assetText = 2;
        engine->legible = QList<MediaOption>{{QStringLiteral("English"), QStringLiteral("en"), false}};
        engine->sendReady();
        QTRY_COMPARE(vm()->ctl()->state(), PlayerController::State::Playing);
        vm()->ctl()->togglePlay(); // paused: the controls stay

        QQuickItem *elapsed = shown("elapsed");
        QQuickItem *remaining = shown("remaining");
        QQuickItem *slider = shown("positionSlider");
        QVERIFY(elapsed && remaining && slider);
        QList<QList<qreal>> seen;
        for (double t : {4271.0, 29288.0, 18000.0}) { // 1:11:11, 8:08:08, 5:00:00
            engine->sendTime(t);
            QTRY_COMPARE(elapsed->property("text").toString(), hms(t));
            seen << QList<qreal>{elapsed->implicitWidth(), remaining->implicitWidth(), slider->x(), slider->width()};
        }
        QCOMPARE(seen.at(1), seen.at(0));
        QCOMPARE(seen.at(2), seen.at(0));

        QQuickItem *volume = shown("volumeLabel");
        QVERIFY(volume);
        QList<qreal> widths;
        for (double v : {0.11, 0.88, 0.4}) {
            m_f->root.volume().setVolume(v);
            widths << volume->implicitWidth();
        }
        QCOMPARE(widths.at(1), widths.at(0));
        QCOMPARE(widths.at(2), widths.at(0));
        shot(QStringLiteral("player-1280x800"));

        // The libVLC offer, with its symbol before the text.
        vm()->toggle(PlayerViewModel::Subs);
        QTRY_VERIFY(vm()->ctl()->moreInVLC());
        QQuickItem *symbol = nullptr;
        QTRY_VERIFY((symbol = shown("vlcOfferSymbol")));
        QQuickItem *text = shown("vlcOfferText");
        QVERIFY(text);
        QVERIFY(!symbol->property("text").toString().isEmpty());
        QVERIFY(symbol->mapToScene({symbol->width(), 0}).x() <= text->mapToScene({0, 0}).x());
        shot(QStringLiteral("subs-1280x800"));
        m_window->resize(960, 620);
        QTRY_COMPARE(m_window->width(), 960);
        vm()->setPanel(PlayerViewModel::None);
        shot(QStringLiteral("player-960x620"));
        m_window->resize(1280, 800);
        QTRY_COMPARE(m_window->width(), 1280);
        view()->setProperty("movie", QVariant::fromValue<QObject *>(nullptr));
    }
};

int main(int argc, char **argv)
{
    // The account overlays hold the connection test's web view.
    SpeedTestModel::prepareProcess();
    // Animations move on by one fixed step a frame, however slow the frames:
    // a fade passes through its values on any machine.
    qputenv("QSG_FIXED_ANIMATION_STEP", "1");
    QGuiApplication app(argc, argv);
    TestPlayerLayers test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_playerlayers.moc"
