// The player screen's rules on the application's own services, with engines
// the test drives by hand and a scheduler the test moves forward: when the
// controls hide, toasts, zapping, the next-episode card, the live programme,
// full screen, the sleep timer, the libVLC style rebuild and the panels.
#include "answers.h"
#include "appfixture.h"
#include "fakeengines.h"
#include "playerviewmodel.h"
#include "scheduler.h"
#include "testsupport.h"
#include "xtreamclient.h"

#include <QSignalSpy>
#include <QWindow>
#include <QtTest>

using TestSupport::run;
using State = PlayerController::State;

// Puts a player view model on top of a whole started application and drives it with calls, engine
// reports and time steps made by the test. QtTest runs init() before each test to wire a manual
// scheduler, fake engines and a shown window into a fresh AppFixture; make() then builds the view
// model from a play item. Timer rules are checked by advancing the scheduler, while server answers
// and window changes are waited for with run(), settle() or the QTRY macros. View models are
// locals of the test functions, so they are gone before cleanup() takes down the window and
// services they use.
class TestPlayerViewModel : public QObject
{
    Q_OBJECT

    std::unique_ptr<ManualClock> m_clock;
    // Built on m_clock and handed to the application as a raw pointer, so it has to outlive m_f.
    // Declaring it before m_f gives that order on destruction too.
    std::unique_ptr<ManualScheduler> m_scheduler;
    // The application makes its engines through factory(), after which `platform` and `vlc` reach
    // the engine in use and `vlcMade` counts the libVLC ones.
    FakeEngines m_engines;
    std::unique_ptr<AppFixture> m_f;
    std::unique_ptr<QWindow> m_window;

    // A movie of `duration` seconds; with `next`, an episode with a following one.
    static PlayItem movie(bool withNext = false)
    {
        PlayItem item;
        item.url = QUrl(QStringLiteral("http://127.0.0.1:1/movie/a/b/1.mp4"));
        item.title = QStringLiteral("A movie");
        item.key = QStringLiteral("movies:1");
        // `next` is a function asked for the following item when it is needed. A plain movie
        // leaves it unset, which is how an item says that nothing follows.
        if (withNext)
            item.next = [] {
                PlayItem n;
                n.url = QUrl(QStringLiteral("http://127.0.0.1:1/series/a/b/2.mp4"));
                n.title = QStringLiteral("Next");
                n.key = QStringLiteral("series:2");
                return std::optional<PlayItem>(n);
            };
        return item;
    }

    // A live item on the first of `channels`, over the signed-in account.
    PlayItem channel(const QList<qint64> &ids, qint64 current)
    {
        // `current` need not be among `ids`: zap() passes 99 with the list 1, 2, 3 to get an item
        // that is missing from its own channel list.
        PlayItem item;
        item.url = QUrl(QStringLiteral("http://127.0.0.1:1/live/a/b/%1.m3u8").arg(current));
        item.title = QStringLiteral("Channel");
        item.key = QStringLiteral("live:%1").arg(current);
        item.isLive = true;
        item.streamId = current;
        for (qint64 id : ids) {
            LiveChannel c;
            c.id = id;
            // The number equals the id, so a row text such as "2  Channel 2" can be told from the
            // id alone.
            c.num = int(id);
            c.name = QStringLiteral("Channel %1").arg(id);
            item.channels.append(c);
        }
        return item;
    }

    // The window is passed as a function that reads m_window when called, not as a pointer fixed
    // here. The item can be read through ctl()->item() before start(), and the zap tests rely on
    // that.
    std::unique_ptr<PlayerViewModel> make(PlayItem item, PlayerEngine engine = PlayerEngine::Apple)
    {
        return std::make_unique<PlayerViewModel>(m_f->root.playback(), m_f->app, m_f->root.xtream(),
                                                 m_f->root.lang(), std::move(item), engine, nullptr,
                                                 [this] { return m_window.get(); });
    }

    // What a programme list shows (entries get fresh ids on every reading).
    static QStringList shown(const QList<EpgEntry> &epg)
    {
        // Title and start time joined, so two readings of the same programmes compare equal as
        // text.
        QStringList out;
        for (const EpgEntry &e : epg)
            out << e.title + QLatin1Char('@') + e.start.toString(Qt::ISODate);
        return out;
    }

    // A failing QVERIFY returns from signIn() only: the calling test is marked as failed but runs
    // on without a session.
    void signIn() { QVERIFY(run(m_f->app.login(QStringLiteral("demo"), QStringLiteral("demo"), false)).ok()); }

    // The platform engine reports the item ready (the controller then plays it).
    void ready() { m_engines.platform->sendReady(); }

private slots:
    void init()
    {
        // The order matters: the scheduler needs the clock, and the fixture's options need both
        // the scheduler and the engine factory.
        m_clock = std::make_unique<ManualClock>();
        m_scheduler = std::make_unique<ManualScheduler>(m_clock.get());
        m_engines = FakeEngines{};
        m_f = std::make_unique<AppFixture>([this](AppRootOptions &o) {
            o.scheduler = m_scheduler.get();
            o.engines = m_engines.factory();
        });
        // When a check in init() fails, QtTest does not run the test function, so no test meets an
        // application that did not start.
        QVERIFY(m_f->started);
        // A new window in the normal state for each test; those that need it maximized or full
        // screen change it themselves.
        m_window.reset(new QWindow);
        m_window->resize(640, 400);
        m_window->show();
    }

    void cleanup()
    {
        m_window.reset();
        // The fixture goes while its scheduler and clock are still there; these stay until the
        // next init() replaces them.
        m_f.reset();
    }

    // ---- controls and the hide timer -----------------------------------------

    void controlsStayWhileNeeded_data()
    {
        // In "playing" nothing holds the controls once the timer has run out; the other rows each
        // give one reason for them to stay.
        QTest::addColumn<QString>("situation");
        QTest::newRow("playing hides") << "playing";
        QTest::newRow("paused") << "paused";
        QTest::newRow("panel open") << "panel";
        QTest::newRow("scrubbing") << "scrub";
        QTest::newRow("loading") << "loading";
    }
    // Two values are told apart here: ui() is what the hide timer clears, and controlsShown() can
    // stay true without it, as the loading row shows.
    void controlsStayWhileNeeded()
    {
        QFETCH(QString, situation);
        auto vm = make(movie());
        vm->start();
        if (situation != QLatin1String("loading"))
            ready();
        // Pausing comes after ready(), because it is the ready report that makes the controller
        // play.
        if (situation == QLatin1String("paused"))
            vm->togglePlay();
        if (situation == QLatin1String("panel"))
            vm->toggle(PlayerViewModel::More);
        if (situation == QLatin1String("scrub")) {
            vm->scrubStart();
            vm->scrubTo(30);
        }
        // The extra 100 ms puts the check past the deadline. Without that, controls that merely
        // had not been hidden yet would pass as controls that stay.
        m_scheduler->advanceMs(PlayerViewModel::kHideMs + 100);
        if (situation == QLatin1String("playing")) {
            QVERIFY(!vm->ui());
            QVERIFY(!vm->controlsShown());
            return;
        }
        if (situation == QLatin1String("loading")) {
            // The loading controller counts as playing: `ui` goes, the loading state keeps the controls...
            QVERIFY(!vm->ui());
            QVERIFY(vm->controlsShown());
            // ...and they vanish the moment playback starts.
            ready();
            QVERIFY(!vm->controlsShown());
            return;
        }
        QVERIFY(vm->ui());
        QVERIFY(vm->controlsShown());

        // Ending the situation restarts the timer: hidden 4 s later, not before.
        if (situation == QLatin1String("paused")) {
            vm->togglePlay();
            vm->bump(); // what the play button does
        } else if (situation == QLatin1String("panel")) {
            // Toggling the panel that is already open closes it.
            vm->toggle(PlayerViewModel::More);
        } else {
            vm->scrubEnd();
            // Letting go sends the last scrubTo() position to the engine as a seek and ends the
            // scrub state.
            QCOMPARE(m_engines.platform->seeks.constLast(), 30.0);
            QVERIFY(!vm->scrub());
        }
        // Two steps bracket the deadline: 3.9 s after the situation ended the controls are still
        // up, at 4.1 s they are gone.
        m_scheduler->advanceMs(PlayerViewModel::kHideMs - 100);
        QVERIFY(vm->ui());
        m_scheduler->advanceMs(200);
        QVERIFY(!vm->ui());
        QVERIFY(!vm->controlsShown());
    }

    void tapRules()
    {
        auto vm = make(movie());
        vm->start();
        ready();
        // With a panel open a tap only closes it.
        vm->toggle(PlayerViewModel::Subs);
        // The tap is used up by the panel, so ui() has to be still true afterwards; a tap that did
        // both would hide the controls as well.
        vm->tap();
        QCOMPARE(vm->panel(), int(PlayerViewModel::None));
        QVERIFY(vm->ui());
        // Otherwise it flips the controls.
        vm->tap();
        QVERIFY(!vm->ui());
        vm->tap();
        QVERIFY(vm->ui());
        // Moving the pointer keeps them up, each move restarting the 4 s.
        for (int i = 0; i < 5; ++i) {
            // Five moves 3 s apart cover 15 s, far more than the hide time, yet no single gap
            // reaches 4 s.
            m_scheduler->advanceMs(3000);
            vm->pointerMoved();
        }
        QVERIFY(vm->ui());
        // The step is exactly kHideMs after the last move: the timer fires on its deadline, not
        // only past it.
        m_scheduler->advanceMs(PlayerViewModel::kHideMs);
        QVERIFY(!vm->ui());
        vm->pointerMoved();
        QVERIFY(vm->ui());
        // Reports at a resting pointer are no moves.
        vm->pointerAt(10, 10);
        // The controls must be hidden before the position is reported again, otherwise a repeat
        // wrongly taken for a move would leave nothing to see.
        m_scheduler->advanceMs(PlayerViewModel::kHideMs);
        vm->pointerAt(10, 10);
        QVERIFY(!vm->ui());
        // One pixel on one axis is enough to count as a move.
        vm->pointerAt(11, 10);
        QVERIFY(vm->ui());
    }

    void aspectToasts()
    {
        auto vm = make(movie());
        vm->start();
        QCOMPARE(vm->aspectName(), QStringLiteral("Fit"));
        // Three steps go round the whole cycle: Fit, Fill, Stretch and back to Fit.
        vm->cycleAspect();
        QCOMPARE(vm->toast(), QStringLiteral("Fill"));
        m_scheduler->advanceMs(1000);
        vm->cycleAspect();
        QCOMPARE(vm->toast(), QStringLiteral("Stretch"));
        // The first toast's timer leaves the second alone; the second lasts its full 2 s.
        m_scheduler->advanceMs(1900);
        // It is now 2.9 s after the first toast. That one's end, at 2 s, has passed, while the
        // second came at 1 s and is due to go at 3 s.
        QCOMPARE(vm->toast(), QStringLiteral("Stretch"));
        m_scheduler->advanceMs(200);
        QCOMPARE(vm->toast(), QString());
        vm->cycleAspect();
        QCOMPARE(vm->toast(), QStringLiteral("Fit"));
    }

    void volumeToasts()
    {
        auto vm = make(movie());
        VolumeStore &vs = m_f->root.volume();
        // The store belongs to the application, so the test sets it first to have a known start:
        // 0.5 plus a step of 0.1 reads as 60 %.
        vs.setVolume(0.5);
        // Sound must be on here, so that the single toggleMute() below turns it off rather than
        // on.
        vs.setMuted(false);
        vm->volumeStep(0.1);
        QCOMPARE(vm->toast(), QStringLiteral("\U0001F50A Volume 60 %"));
        vm->toggleMute();
        QCOMPARE(vm->toast(), QStringLiteral("\U0001F507 Mute"));
    }

    // ---- zapping and the live programme ----------------------------------------

    void zap_data()
    {
        QTest::addColumn<qint64>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<qint64>("expected"); // 0: nothing happens
        QTest::newRow("down") << qint64(1) << 1 << qint64(2);
        QTest::newRow("up from the first wraps to the last") << qint64(1) << -1 << qint64(3);
        QTest::newRow("down from the last wraps to the first") << qint64(3) << 1 << qint64(1);
        // 99 is not in the list, so there is no place to step from and the item has to stay.
        QTest::newRow("unknown current channel") << qint64(99) << 1 << qint64(0);
    }
    // The item's own channel list gives the order, and steps go round it: from index 0 a step of
    // -1 lands on index 2 of 3, which is channel 3.
    void zap()
    {
        QFETCH(qint64, current);
        QFETCH(int, step);
        QFETCH(qint64, expected);
        signIn();
        auto vm = make(channel({1, 2, 3}, current));
        // Kept as a copy, because zap() replaces the item. An unchanged id later proves that the
        // item was not even swapped for an equal one.
        const QUuid before = vm->ctl()->item().id;
        vm->zap(step);
        const PlayItem &now = vm->ctl()->item();
        if (expected == 0) {
            QCOMPARE(now.id, before);
            return;
        }
        QCOMPARE(now.streamId, expected);
        QVERIFY(now.id != before);
        QVERIFY(now.isLive);
        QCOMPARE(now.title, QStringLiteral("Channel %1").arg(expected));
        QCOMPARE(now.subtitle, QStringLiteral("Channel %1").arg(expected));
        QCOMPARE(now.key, QStringLiteral("live:%1").arg(expected));
        // The list travels on to the new item; without it a second zap would have nowhere to go.
        QCOMPARE(now.channels.size(), 3);
        QVERIFY(now.url.path().endsWith(QStringLiteral("/%1.m3u8").arg(expected)));
        // channel() sets no alternative address, so this one comes from the zap itself, for the
        // same channel as the main address.
        QVERIFY(now.altURL && now.altURL->path().endsWith(QStringLiteral("/%1.ts").arg(expected)));
    }

    void zapWithoutSessionDoesNothing()
    {
        // No signIn() here. Channel 2 is next in the list, so only the lack of a session can stop
        // the zap.
        auto vm = make(channel({1, 2, 3}, 1));
        const QUuid before = vm->ctl()->item().id;
        vm->zap(1);
        QCOMPARE(vm->ctl()->item().id, before);
    }

    void quickZapsShowOnlyTheCurrentProgramme()
    {
        signIn();
        const Session session = *m_f->app.session();
        // A separate client for the same account reads the expected programmes straight from the
        // server, before the view model asks for them.
        const XtreamClient client{session.server, session.creds, &m_f->root.xtream()};
        // Three channels that have programmes.
        QList<qint64> ids;
        QList<QList<EpgEntry>> answers;
        // Ids 1 to 59 are tried until three have programmes, and `answers` keeps the order of
        // `ids`. The size check below fails the test when fewer are found.
        for (qint64 id = 1; id < 60 && ids.size() < 3; ++id) {
            QList<EpgEntry> answer = run(client.shortEPG(id));
            if (!answer.isEmpty()) {
                ids.append(id);
                answers.append(answer);
            }
        }
        QCOMPARE(ids.size(), 3);
        // Were the first and third lists alike, a late answer wrongly taken over would go
        // unnoticed.
        QVERIFY(shown(answers.at(0)) != shown(answers.at(2)));
        // The first two answers come late; the third at once.
        HttpFault slow;
        slow.delayMs = 700;
        slow.times = 2;
        // Set only after the readings above, which would otherwise use up the two delayed answers
        // meant for the view model's first two requests.
        m_f->op.iptvServers().first()->setActionFault(QStringLiteral("get_short_epg"), slow);
        // Created before start(), so that settle(3) below can count the answers to all three
        // requests.
        const TestSupport::Answers epgAnswers(m_f->root.xtream().nam(), QStringLiteral("get_short_epg"));
        auto vm = make(channel(ids, ids.at(0)));
        vm->start();
        // Both zaps follow start() without a wait, so the delayed requests of the first two
        // channels are still open when the third channel is asked for.
        vm->zap(1);
        vm->zap(1);
        QCOMPARE(vm->ctl()->item().streamId, ids.at(2));
        QTRY_VERIFY(!vm->epg().isEmpty());
        QCOMPARE(shown(vm->epg()), shown(answers.at(2)));
        // The late answers for the channels left behind arrive and are dropped.
        QVERIFY(epgAnswers.settle(3));
        // The same comparison as before, now that all three answers are in: an older one that was
        // not dropped would have replaced the list.
        QCOMPARE(shown(vm->epg()), shown(answers.at(2)));
        QCOMPARE(vm->programmeTitle(), answers.at(2).first().title);
    }

    void programmeFraction_data()
    {
        QTest::addColumn<qint64>("startMin"); // minutes from now
        QTest::addColumn<qint64>("endMin");
        QTest::addColumn<double>("fraction");
        // The programme lasts 60 minutes and 30 of them have gone: 30 / 60 = 0.5.
        QTest::newRow("half way") << qint64(-30) << qint64(30) << 0.5;
        QTest::newRow("not started") << qint64(10) << qint64(70) << 0.0;
        QTest::newRow("over") << qint64(-90) << qint64(-30) << 1.0;
        // Plain division would give 1 minute over a length of -1 minute, so -1; a full bar is
        // expected instead.
        QTest::newRow("end before start") << qint64(-1) << qint64(-2) << 1.0;
    }
    void programmeFraction()
    {
        QFETCH(qint64, startMin);
        QFETCH(qint64, endMin);
        QFETCH(double, fraction);
        // The instant is passed to fractionOf() as an argument, so these rows depend on no clock
        // at all.
        const qint64 now = 1'800'000'000'000;
        const auto at = [now](qint64 min) { return QDateTime::fromMSecsSinceEpoch(now + min * 60'000); };
        QCOMPARE(PlayerViewModel::fractionOf(at(startMin), at(endMin), now), fraction);
    }

    // The bar of a player left open moves on with the clock, and stops at
    // the programme's end.
    void programmeBarFollowsTheClock()
    {
        // The operator's programmes are laid around the real time: start the
        // application's clock there.
        m_f.reset();
        // The fixture from init() is gone by now, so nothing is using the engines or the clock
        // while both are changed.
        m_engines = FakeEngines{};
        m_clock->setMs(QDateTime::currentMSecsSinceEpoch());
        // The application gets the very clock that the scheduler moves, so advancing the scheduler
        // also moves the time the bar is worked out from.
        m_f = std::make_unique<AppFixture>(m_clock.get(), [this](AppRootOptions &o) {
            o.scheduler = m_scheduler.get();
            o.engines = m_engines.factory();
        });
        QVERIFY(m_f->started);
        signIn();
        const Session session = *m_f->app.session();
        const XtreamClient client{session.server, session.creds, &m_f->root.xtream()};
        qint64 id = 1;
        while (id < 60 && run(client.shortEPG(id)).isEmpty())
            ++id;
        auto vm = make(channel({id}, id));
        // Listens from before start(), so changes caused by the first answer are counted too;
        // later checks look only at the rise above `announced`.
        QSignalSpy moves(vm.get(), &PlayerViewModel::programmeProgressChanged);
        vm->start();
        QTRY_VERIFY(!vm->epg().isEmpty());
        const EpgEntry e = vm->epg().first();
        const qint64 start = e.start.toMSecsSinceEpoch();
        const qint64 end = e.end.toMSecsSinceEpoch();
        // The first programme has to be on the air now, otherwise the bar would stand at 0 or 1
        // and could not be seen moving.
        QVERIFY(start <= m_clock->nowMs() && m_clock->nowMs() < end);
        QCOMPARE(vm->programmeProgress(), PlayerViewModel::fractionOf(e.start, e.end, m_clock->nowMs()));
        const double first = vm->programmeProgress();
        const int announced = moves.count();

        // Ticks, not a redraw, move it on.
        m_scheduler->advanceMs(3 * PlayerViewModel::kProgrammeTickMs);
        QCOMPARE(vm->programmeProgress(), PlayerViewModel::fractionOf(e.start, e.end, m_clock->nowMs()));
        QVERIFY(vm->programmeProgress() > first);
        QVERIFY(moves.count() > announced);

        // Going one tick beyond the end makes sure that a tick falls at or after it. The bar must
        // then read exactly 1.0 and not run over.
        m_scheduler->advanceMs(end - m_clock->nowMs() + PlayerViewModel::kProgrammeTickMs);
        QCOMPARE(vm->programmeProgress(), 1.0);
    }

    // ---- the next-episode card ---------------------------------------------------

    void showNext_data()
    {
        QTest::addColumn<bool>("live");
        QTest::addColumn<bool>("hasNext");
        QTest::addColumn<double>("duration");
        QTest::addColumn<double>("left");
        QTest::addColumn<bool>("dismissed");
        QTest::addColumn<bool>("shown");
        QTest::newRow("last 20 s of an episode") << false << true << 2700.0 << 20.0 << false << true;
        QTest::newRow("21 s left") << false << true << 2700.0 << 21.0 << false << false;
        // Any time left keeps the card up, even less than a second; only at 0.0, in the next row,
        // has it gone.
        QTest::newRow("0.4 s left") << false << true << 2700.0 << 0.4 << false << true;
        QTest::newRow("at the end") << false << true << 2700.0 << 0.0 << false << false;
        // The duration has to be more than 60 s: with 10 s left in both rows, 60 shows no card and
        // 61 does.
        QTest::newRow("duration 60") << false << true << 60.0 << 10.0 << false << false;
        QTest::newRow("duration 61") << false << true << 61.0 << 10.0 << false << true;
        QTest::newRow("no next") << false << false << 2700.0 << 10.0 << false << false;
        // All other conditions for the card hold in this row, so being live is by itself enough to
        // hide it. The next row does the same for a dismissal.
        QTest::newRow("live") << true << true << 2700.0 << 10.0 << false << false;
        QTest::newRow("dismissed") << false << true << 2700.0 << 10.0 << true << false;
    }
    void showNext()
    {
        QFETCH(bool, live);
        QFETCH(bool, hasNext);
        QFETCH(double, duration);
        QFETCH(double, left);
        QFETCH(bool, dismissed);
        QFETCH(bool, shown);
        QCOMPARE(PlayerViewModel::showNextFor(live, hasNext, duration, left, dismissed), shown);
    }

    void nextCardFollowsTheClock()
    {
        auto vm = make(movie(true));
        vm->start();
        ready();
        m_engines.platform->duration = 2700;
        QSignalSpy flips(vm.get(), &PlayerViewModel::showNextChanged);
        // These reports leave 100 s and 99 s of the 2700, both outside the last 20 s.
        m_engines.platform->sendTime(2600);
        m_engines.platform->sendTime(2601);
        QVERIFY(!vm->showNext());
        QCOMPARE(flips.count(), 0); // ticks that change nothing announce nothing
        // With 19.8 s left the card is up, and the countdown drops the fraction: 19, not 20.
        m_engines.platform->sendTime(2700 - 19.8);
        QVERIFY(vm->showNext());
        QCOMPARE(vm->nextCountdown(), QStringLiteral("Next episode in 19s"));
        m_engines.platform->sendTime(2700 - 0.4);
        QCOMPARE(vm->nextCountdown(), QStringLiteral("Next episode in 0s"));
        QVERIFY(vm->showNext());
        vm->setNextDismissed(true);
        QVERIFY(!vm->showNext());
        // The next episode clears the dismissal.
        vm->playNext();
        // The title comes from the item that the `next` function of movie(true) returned.
        QCOMPARE(vm->ctl()->item().title, QStringLiteral("Next"));
        QVERIFY(!vm->nextDismissed());
    }

    // ---- full screen, exit and the sleep timer ----------------------------------

    void exitLeavesOnlyItsOwnFullScreen_data()
    {
        QTest::addColumn<bool>("alreadyFull");
        QTest::addColumn<bool>("fullAfterExit");
        QTest::newRow("entered by the player") << false << false;
        QTest::newRow("full before the player") << true << true;
    }
    // exit() undoes full screen only when enteredFull() says that this player turned it on.
    void exitLeavesOnlyItsOwnFullScreen()
    {
        QFETCH(bool, alreadyFull);
        QFETCH(bool, fullAfterExit);
        // Done before the view model exists, so the player finds the window full and has not
        // entered full screen itself.
        if (alreadyFull)
            m_window->showFullScreen();
        auto vm = make(movie());
        QSignalSpy closes(vm.get(), &PlayerViewModel::closeRequested);
        vm->start();
        QCOMPARE(vm->isFull(), alreadyFull);
        if (!alreadyFull) {
            vm->toggleFull();
            QVERIFY(vm->enteredFull());
            QTRY_VERIFY(vm->isFull());
        }
        vm->exit();
        // Leaving asks for the close exactly once, and also stops the controller.
        QCOMPARE(closes.count(), 1);
        QVERIFY(vm->ctl()->isStopped());
        // Asks the window itself, so the check does not rest on what the view model believes.
        QCOMPARE(FullScreen::isFull(m_window.get()), fullAfterExit);
    }

    void fullScreenTwiceClearsEntered()
    {
        auto vm = make(movie());
        vm->start();
        vm->toggleFull();
        QTRY_VERIFY(vm->isFull());
        vm->toggleFull();
        QTRY_VERIFY(!vm->isFull());
        // Leaving by hand clears the flag, so the exit() that follows has no full screen of its
        // own to undo.
        QVERIFY(!vm->enteredFull());
        vm->exit();
        QVERIFY(!FullScreen::isFull(m_window.get()));
    }

    // Leaving full screen, by F again or by leaving the player, brings the
    // window back as it was: a maximized window stays maximized.
    void leavingFullScreenRestoresTheWindow_data()
    {
        QTest::addColumn<bool>("maximized");
        QTest::addColumn<bool>("byExit");
        QTest::newRow("maximized, F") << true << false;
        QTest::newRow("maximized, exit") << true << true;
        QTest::newRow("normal, F") << false << false;
        QTest::newRow("normal, exit") << false << true;
    }
    void leavingFullScreenRestoresTheWindow()
    {
        QFETCH(bool, maximized);
        QFETCH(bool, byExit);
        if (maximized) {
            m_window->showMaximized();
            // The window must really be maximized before full screen begins, or there would be no
            // such state to return to.
            QTRY_COMPARE(m_window->windowStates(), Qt::WindowStates(Qt::WindowMaximized));
        }
        auto vm = make(movie());
        vm->start();
        vm->toggleFull();
        QTRY_VERIFY(vm->isFull());
        if (byExit)
            vm->exit();
        else
            vm->toggleFull();
        QTRY_VERIFY(!FullScreen::isFull(m_window.get()));
        // Compares the whole set of states, so a full screen flag left beside the maximized one
        // would fail too.
        QCOMPARE(m_window->windowStates(), maximized ? Qt::WindowStates(Qt::WindowMaximized)
                                                     : Qt::WindowStates(Qt::WindowNoState));
    }

    void openFullIsConsumedByTheNextPlayer()
    {
        m_f->root.playback().setOpenFull(true);
        auto vm = make(movie());
        vm->start();
        // start() takes the request back at once, before the delay is over and the window goes
        // full.
        QVERIFY(!m_f->root.playback().openFull());
        QVERIFY(!FullScreen::isFull(m_window.get()));
        m_scheduler->advanceMs(PlayerViewModel::kFullStartMs);
        QVERIFY(FullScreen::isFull(m_window.get()));
        // Full screen entered by request counts as the player's own, which is why exit() leaves it
        // again.
        QVERIFY(vm->enteredFull());
        vm->exit();
        QVERIFY(!FullScreen::isFull(m_window.get()));
    }

    void sleepTimerExits()
    {
        auto vm = make(movie());
        QSignalSpy closes(vm.get(), &PlayerViewModel::closeRequested);
        vm->start();
        ready();
        vm->chooseSleep(1);
        QCOMPARE(vm->sleepIndex(), 1);
        // Choice 1 stands for 30 minutes, and advancing exactly 1800 s is enough to set it off.
        // The fake engine reports no end of the movie, so only the timer can close the player.
        m_scheduler->advanceSecs(30 * 60);
        QCOMPARE(closes.count(), 1);
        QVERIFY(vm->ctl()->isStopped());
    }

    void leavingTheSubtitlePanelRebuildsLibVlcOnce()
    {
        auto vm = make(movie(), PlayerEngine::Vlc);
        vm->start();
        m_engines.vlc->sendState(VlcEngine::State::Playing);
        // Counted after start(), so the checks below see just the engines made by the style
        // change.
        const int made = m_engines.vlcMade;
        vm->toggle(PlayerViewModel::Subs);
        vm->ctl()->setSubStyle(2); // another style family: libVLC needs a new player
        QVERIFY(vm->ctl()->styleRebuildPending());
        QCOMPARE(m_engines.vlcMade, made);
        // Opening another panel also counts as leaving the subtitle panel, and the pending rebuild
        // is done at that point.
        vm->toggle(PlayerViewModel::More);
        QCOMPARE(m_engines.vlcMade, made + 1);
        QVERIFY(!vm->ctl()->styleRebuildPending());
        // Closing a panel when no rebuild is pending must make no further engine.
        vm->toggle(PlayerViewModel::More);
        QCOMPARE(m_engines.vlcMade, made + 1);
    }

    // ---- side panels ------------------------------------------------------------

    void panelTexts()
    {
        auto vm = make(channel({1, 2}, 2));
        // Channel rows: numbered, or the bare name for num 0; the playing one marked.
        QCOMPARE(vm->channelRows(), (QStringList{"1  Channel 1", "2  Channel 2"}));
        // Rows count from 0, so channel 2 is at index 1.
        QCOMPARE(vm->channelIndex(), 1);
        QCOMPARE(vm->subTitle(), QStringLiteral("Off"));
        QCOMPARE(vm->subEntries(), QStringList{QStringLiteral("\u2713 Off")});
        QCOMPARE(vm->audioTitle(), QString());
        // 45 minutes falls back to index 0, while 90 minutes has an index of its own.
        QCOMPARE(PlayerViewModel::sleepIndexOf(45), 0);
        QCOMPARE(PlayerViewModel::sleepIndexOf(90), 3);
        // 7 lies outside the three engine rows, so the first row is shown as selected.
        m_f->app.setEngineRaw(7);
        QCOMPARE(vm->engineSelected(), 0);
        QCOMPARE(vm->engineRows().size(), 3);
        vm->chooseEngine(1);
        // The choice is written to the application's setting, not just kept by this player.
        QCOMPARE(m_f->app.engineRaw(), 1);
        QCOMPARE(vm->toast(), QStringLiteral("Player: ") + m_f->app.engineTitle(1));
    }
};

// Supplies the GUI application object that QWindow needs. The moc output is included after it
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestPlayerViewModel)
#include "tst_playerviewmodel.moc"
