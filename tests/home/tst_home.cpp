/*
 * Tests what the user meets first: the timed intro, the geometry of the home screen, the model
 * behind its tiles and menus, and the glow picture of the intro. The intro tests share one manual
 * clock between script and scheduler, so seconds of animation pass without waiting. The model
 * tests build a whole app in an AppFixture, sign in where an account is needed and watch the
 * route, the signals and the requests that reach the fixture's panel. The model is given parts of
 * the fixture, so the fixture is declared first and is destroyed last.
 */
#include "appfixture.h"
#include "homelayout.h"
#include "introglow.h"
#include "homemodel.h"
#include "introscript.h"
#include "scheduler.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::run;

class TestHome : public QObject
{
    Q_OBJECT

private slots:
    // ---- intro -------------------------------------------------------------------

    void introStepsOnAManualClock()
    {
        ManualClock clock;
        ManualScheduler scheduler(&clock);
        IntroScript script(clock, scheduler);
        QSignalSpy finished(&script, &IntroScript::finished);
        // Before start the values already hold the state that the first steps animate from.
        QCOMPARE(script.playScale(), 0.0);
        QCOMPARE(script.shine(), -1.2);
        script.start();
        QCOMPARE(script.playScale(), 1.0); // step 1 at once
        QCOMPARE(script.pulse(), false);
        scheduler.advanceMs(249);
        QCOMPARE(script.pulse(), false);
        // Checks come in pairs around a due time: at 249 ms the pulse is still off, one
        // millisecond later it is on.
        scheduler.advanceMs(1);
        QCOMPARE(script.pulse(), true);
        scheduler.advanceMs(600); // 0.85 s
        QCOMPARE(script.playLift(), 0.0);
        QCOMPARE(script.ring(), 0.0);
        scheduler.advanceMs(450); // 1.30 s
        QCOMPARE(script.ring(), 1.0);
        scheduler.advanceMs(300 + 350); // 1.95 s
        QCOMPARE(script.sides(), 1.0);
        QCOMPARE(script.letters()[0], 1.0);
        QCOMPARE(script.letters()[1], 0.0);
        // The letters follow one another: the first is set at 1.95 s, the second by 2.05 s and the
        // fourth by 2.25 s.
        scheduler.advanceMs(100);
        QCOMPARE(script.letters()[1], 1.0);
        scheduler.advanceMs(200); // 2.25 s
        QCOMPARE(script.letters()[3], 1.0);
        QCOMPARE(script.web(), 0.0);
        scheduler.advanceMs(400); // 2.65 s
        QCOMPARE(script.web(), 1.0);
        QCOMPARE(script.shine(), 1.2);
        scheduler.advanceMs(1300); // 3.95 s
        QCOMPARE(script.fadeOut(), 0.0);
        QCOMPARE(finished.count(), 0);
        scheduler.advanceMs(349);
        QCOMPARE(finished.count(), 0);
        scheduler.advanceMs(1); // 4.30 s
        QCOMPARE(finished.count(), 1);
        // Nothing may stay scheduled after the end. The cancel and start that follow must not
        // bring a second finished signal, since whoever listens would act on the end twice.
        QCOMPARE(scheduler.pending(), 0);
        script.cancel();
        script.start();
        QCOMPARE(finished.count(), 1);
    }

    // A late timer does not push the later steps back: each is timed from the start.
    void aLateStepCatchesUp()
    {
        ManualClock clock;
        ManualScheduler scheduler(&clock);
        IntroScript script(clock, scheduler);
        script.start();
        // Only the clock moves here, so no step runs until advanceMs(0) lets the scheduler do what
        // is due. At 2.0 s the first letter (1.95 s) is due and the second (2.05 s) is not.
        // Another 2300 ms reach 4.30 s, the same end as without the delay. Steps timed from one
        // another would finish later.
        clock.advanceSecs(2.0); // the event loop was busy for two seconds
        scheduler.advanceMs(0);
        QCOMPARE(script.sides(), 1.0);
        QCOMPARE(script.letters()[0], 1.0);
        QCOMPARE(script.letters()[1], 0.0);
        scheduler.advanceMs(2300);
        QVERIFY(script.isFinished());
    }

    void cancelFinishesAtOnceAndOnce()
    {
        ManualClock clock;
        ManualScheduler scheduler(&clock);
        IntroScript script(clock, scheduler);
        QSignalSpy finished(&script, &IntroScript::finished);
        script.start();
        scheduler.advanceMs(900);
        script.cancel();
        QCOMPARE(finished.count(), 1);
        // Cancelling at 0.9 s jumps to the values of a completed run: the letters are all the way
        // in and fadeOut is 0, as it is at 3.95 s in a full run.
        QCOMPARE(script.fadeOut(), 0.0);
        QCOMPARE(script.letters()[3], 1.0);
        scheduler.advanceMs(5000); // the timer still pending does nothing more
        script.cancel();
        QCOMPARE(finished.count(), 1);
    }

    // The app state acts on the intro's end once per run, and not while closing.
    void afterIntroActsOnce()
    {
        AppFixture f;
        QVERIFY(f.started);
        f.app.afterIntro();
        QCOMPARE(f.app.route(), Route::login(false));
        // The route is put back to the intro by hand, so a second action would show as a move to
        // the login screen.
        f.app.setRoute(Route::intro());
        f.app.afterIntro();
        QCOMPARE(f.app.route(), Route::intro());

        // A new fixture is needed because the first one has already used up its single action.
        AppFixture closing;
        closing.app.setClosing();
        closing.app.afterIntro();
        QCOMPARE(closing.app.route(), Route::intro());
    }

    // ---- layout ------------------------------------------------------------------

    void layout_data()
    {
        QTest::addColumn<double>("W");
        QTest::addColumn<double>("H");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("R");
        QTest::addColumn<double>("T");
        QTest::addColumn<double>("P");
        QTest::addColumn<double>("logo");
        // The landscape rows fit these sums: R is W - L - 68, T is a third of R, and P is H - 108
        // - T. For 1280x800 that is 1280 - 350 - 68 = 862, then 287.33 and 404.67. The logo is the
        // smaller of 0.86 L and (T - 70) * 1.57: here 301 against about 341, at 960x620 about 174
        // against 301.
        QTest::newRow("1280x800") << 1280.0 << 800.0 << true << 350.0 << 862.0 << 862.0 / 3
                                  << 800 - 108 - 862.0 / 3 << 301.0;
        QTest::newRow("960x620") << 960.0 << 620.0 << true << 350.0 << 542.0 << 542.0 / 3
                                 << 620 - 108 - 542.0 / 3 << (542.0 / 3 - 70) * 1.57;
        QTest::newRow("1920x1080") << 1920.0 << 1080.0 << true << 400.0 << 1452.0 << 484.0 << 488.0 << 344.0;
        QTest::newRow("square") << 900.0 << 900.0 << false << 0.0 << 0.0 << 0.0 << 0.0 << 0.0;
        // By width alone R would be 1400 - 378 - 68 = 954 and T 318, leaving P at 400 - 108 - 318
        // = -26. P is held at 120 instead, so T becomes 400 - 108 - 120 = 172 and R three times
        // that, 516.
        QTest::newRow("short and wide: tiles keep 120") << 1400.0 << 400.0 << true << 378.0 << 516.0 << 172.0
                                                        << 120.0 << (172.0 - 70) * 1.57;
    }
    void layout()
    {
        QFETCH(double, W);
        QFETCH(double, H);
        QFETCH(bool, landscape);
        const HomeLayout l = homeLayout(W, H);
        QCOMPARE(l.landscape, landscape);
        // The zeros in the square row are only fillers. Returning here also keeps them from
        // qFuzzyCompare, which is relative and does not work against zero.
        if (!landscape)
            return;
        QFETCH(double, L);
        QFETCH(double, R);
        QFETCH(double, T);
        QFETCH(double, P);
        QFETCH(double, logo);
        QVERIFY(qFuzzyCompare(l.L, L));
        QVERIFY(qFuzzyCompare(l.R, R));
        QVERIFY(qFuzzyCompare(l.T, T));
        QVERIFY(qFuzzyCompare(l.P, P));
        QVERIFY(qFuzzyCompare(l.logoWidth, logo));
    }

    void portraitWidth()
    {
        // The limit belongs to the narrow side: 760 is still narrow with a pad of 16, 761 is wide
        // with 34.
        QCOMPARE(homeLayout(761, 900).wide, true);
        QCOMPARE(homeLayout(761, 900).pad, 34.0);
        QCOMPARE(homeLayout(760, 900).wide, false);
        QCOMPARE(homeLayout(760, 900).pad, 16.0);
        // Comparisons with NaN are false, so a width that is not a number must end up as portrait.
        QCOMPARE(homeLayout(qQNaN(), 900).landscape, false);
    }

    // ---- home model --------------------------------------------------------------

    void tilesOpenOrHint()
    {
        AppFixture f;
        QVERIFY(run(f.app.login("demo", "demo", true)).ok());
        HomeModel m(f.app, f.content, f.root.lang(), f.remote, f.prefs, *Clock::system());
        QSignalSpy hint(&m, &HomeModel::hintChanged);
        m.openTile("movies"); // no catalog yet
        QCOMPARE(m.hintName(), QString("movies"));
        QCOMPARE(f.app.route(), Route::home());
        QCOMPARE(m.legend(), f.root.lang().t("home.legendFirst"));
        QCOMPARE(m.ageText(), QString(QChar(0x2014)));

        f.content.download(Section::Movies);
        QCOMPARE(m.legend(), f.root.lang().t("home.legendBusy") + QChar(0x2026));
        m.openTile(Section::Movies); // downloading: still not ready
        QCOMPARE(f.app.route(), Route::home());
        // The wait keeps the event loop running, which lets the download finish.
        QTRY_VERIFY_WITH_TIMEOUT(f.content.isReady(Section::Movies), 20000);
        QVERIFY(m.legend().startsWith(f.root.lang().t("home.legendDone") + ": "));
        QCOMPARE(m.ageText(), f.root.lang().t("ago.now"));
        m.openTile("movies");
        QCOMPARE(f.app.route(), Route::inSection(Section::Movies));
        // One signal for three taps: the second tap asks for the hint that is already shown, and
        // the third opens the section.
        QCOMPARE(hint.count(), 1);
    }

    void accountLinesAndUserItems()
    {
        AppFixture f;
        QVERIFY(run(f.app.login("demo", "demo", true)).ok());
        HomeModel m(f.app, f.content, f.root.lang(), f.remote, f.prefs, *Clock::system());
        QCOMPARE(m.userName(), QString("demo"));
        QVERIFY(!m.planName().isEmpty());
        QVERIFY(m.expTone() == "text" || m.expTone() == "gold");
        m.showAccountInfo();
        QVERIFY(f.app.showAccInfo());
        m.switchUser();
        QCOMPARE(f.app.route(), Route::accounts());
        // With no account signed in the model gives an empty name and a dash for the expiry, so
        // the screen can ask at any time.
        QCOMPARE(m.userName(), QString());
        QCOMPARE(m.expText(), QString(QChar(0x2014)));
        QVERIFY(run(f.app.login("demo", "demo", true)).ok());
        m.addUser();
        QCOMPARE(f.app.route(), Route::login(true));
        QVERIFY(run(f.app.login("demo", "demo", true)).ok());
        m.logout();
        QCOMPARE(f.app.route(), Route::accounts());
        // The route has changed by the time logout returns, while the request to the panel may
        // still be under way, so it is waited for.
        QTRY_COMPARE(f.op.panel().requests(PanelEndpoints::byePath()).size(), 1);
    }

    void settingsItems()
    {
        AppFixture f;
        HomeModel m(f.app, f.content, f.root.lang(), f.remote, f.prefs, *Clock::system());
        QSignalSpy engine(&m, &HomeModel::engineChanged);
        QSignalSpy lang(&f.root.lang(), &Lang::codeChanged);
        QCOMPARE(m.engine(), 0);
        m.chooseEngine(2);
        QCOMPARE(f.app.engineRaw(), 2);
        m.chooseEngine(2); // the same engine is stored and announced again
        QCOMPARE(engine.count(), 2);
        QCOMPARE(m.engineTitle(), f.root.lang().t("player.vlc"));

        QCOMPARE(f.root.lang().code(), QString("en"));
        m.chooseLanguage("en"); // already English: nothing
        QCOMPARE(lang.count(), 0);
        m.chooseLanguage("es");
        QCOMPARE(f.root.lang().code(), QString("es"));
        m.chooseLanguage("es");
        QCOMPARE(lang.count(), 1);

        QCOMPARE(m.autoMode(), QString("day"));
        m.chooseAutoMode("week");
        QCOMPARE(m.autoMode(), QString("week"));
        QCOMPARE(AutoUpdate::mode(f.prefs), AutoUpdate::Mode::Week);
        // A second model on the same preferences shows that the choice was stored and not just
        // kept in the first model.
        HomeModel again(f.app, f.content, f.root.lang(), f.remote, f.prefs, *Clock::system());
        QCOMPARE(again.autoMode(), QString("week"));

        m.openSpeedTest();
        QVERIFY(f.app.speedTest());
    }

    // The screen's greeting lands after a sign-out: the old account's inbox is dropped.
    void aGreetingAfterASignOutIsDropped()
    {
        AppFixture f;
        QJsonObject msg{{"id", 7}, {"type", 0}, {"text", "hello"}, {"start", 0}, {"end", 0}};
        f.op.endpoints().setInbox(QJsonArray{msg});
        QVERIFY(run(f.app.login("demo", "demo", true)).ok());
        QTRY_COMPARE(f.app.inbox().size(), 1);
        // Forget when the panel was last greeted, so the screen's greeting goes out.
        for (const QString &key : f.prefs.keys())
            if (key.startsWith("lum.hello.") && !key.endsWith(".inbox"))
                f.prefs.remove(key);
        // The delay holds the panel's answer back for 400 ms, which leaves time to sign out while
        // the greeting is under way.
        HttpFault slow;
        slow.delayMs = 400;
        f.op.panel().setFault(PanelEndpoints::helloPath(), slow);
        // Signing in may have greeted the panel already, so the new request is counted from here.
        const int before = f.op.panel().requests(PanelEndpoints::helloPath()).size();
        HomeModel m(f.app, f.content, f.root.lang(), f.remote, f.prefs, *Clock::system());
        auto refresh = m.refreshOnAppear();
        // The sign-out must come after the request has reached the panel. Earlier, it could stop
        // the greeting before it was sent, and no late answer would be tested.
        QTRY_COMPARE(f.op.panel().requests(PanelEndpoints::helloPath()).size(), before + 1);
        f.app.signOut(false, false);
        QVERIFY(f.app.inbox().isEmpty());
        // The greeting is run to its end before the last check. Otherwise the inbox would be empty
        // simply because the answer had not come yet.
        run(std::move(refresh));
        QVERIFY(f.app.inbox().isEmpty());
    }

    // The intro's glow: full colour to 30 % of the width from the middle,
    // fading evenly to nothing at 50 %, nothing beyond; a bad colour still
    // gives a picture.
    void introGlowShape()
    {
        IntroGlowProvider glow;
        QSize size;
        const QImage image = glow.requestImage(QStringLiteral("7c3aed"), &size, QSize(512, 512));
        QCOMPARE(image.size(), QSize(512, 512));
        QCOMPARE(size, image.size());
        // Distances are fractions of the width. At 0.4, halfway between 0.3 and 0.5, the alpha
        // should be near 127; at 0.49 a twentieth is left, about 13. The ranges leave room for
        // rounding.
        const struct { double distance; int alphaLow, alphaHigh; } rows[] = {
            {0.0, 255, 255}, {0.25, 255, 255}, {0.4, 118, 138}, {0.49, 0, 20}, {0.5, 0, 2},
        };
        for (const auto &row : rows) {
            // At distance 0.5 the sum is 256 + 256 = 512, one past the last column, so it is held
            // at 511.
            const int x = std::min(511, 256 + int(row.distance * 512));
            const QColor c = image.pixelColor(x, 256);
            QVERIFY2(c.alpha() >= row.alphaLow && c.alpha() <= row.alphaHigh,
                     qPrintable(QString::number(row.distance) + ": " + QString::number(c.alpha())));
            if (c.alpha() == 255)
                QCOMPARE(c.toRgb().name(), QStringLiteral("#7c3aed"));
        }
        // The corner is about 0.71 of the width from the middle, well outside the glow.
        QCOMPARE(image.pixelColor(0, 0).alpha(), 0);
        // This call also passes no size pointer and an invalid QSize, for which the picture falls
        // back to 512x512.
        QCOMPARE(glow.requestImage(QStringLiteral("not a colour"), nullptr, QSize()).size(), QSize(512, 512));
    }
};

QTEST_MAIN(TestHome)
#include "tst_home.moc"
