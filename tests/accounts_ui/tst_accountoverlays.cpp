/*
 * Changes the app state through the fixture and reads back what AccountOverlaysModel then shows,
 * with no window involved. The model reacts to the route: arriving at home checks the signed-in
 * account, and that check raises the banner or the expired dialog. Time comes from a manual clock
 * shared by the fixture and the tests, so a day passes without waiting. The last two tests leave
 * the model aside and look at the QR image provider, one of them by having the external zbarimg
 * program read the picture back.
 */
#include "accountoverlaysmodel.h"
#include "appfixture.h"
#include "qrcode.h"
#include "testsupport.h"

#include <QPainter>
#include <QProcess>
#include <QUrlQuery>
#include <QtTest>

// The account layers over the app state: the account check and its banner,
// the stacked dialogs and Escape, the renew actions, links and QR codes.
class TestAccountOverlays : public QObject
{
    Q_OBJECT
    std::unique_ptr<ManualClock> clock;
    // Holds a plain pointer to the clock above, so the clock must outlive it. Members are
    // destroyed in reverse order, and cleanup() resets them in that same order.
    std::unique_ptr<AppFixture> f;

    // A second call within a test gives a new model over the same app state, which is how a
    // rebuilt tree is played: what the old model held is gone, what the app holds stays.
    std::unique_ptr<AccountOverlaysModel> overlays()
    {
        return std::make_unique<AccountOverlaysModel>(f->app, f->root.lang(), f->clock, f->links);
    }
    // Signs in an account of server 1 that expires `secs` from now.
    void signInExpiringIn(const QString &user, qint64 secs)
    {
        const qint64 now = clock->nowSecs();
        // The expiry is counted from the manual clock, not from real time, so the days left come
        // out exact. The user name doubles as the password, which the login below relies on.
        f->op.iptvServers().first()->addAccount(
            IptvAccount{user, user, "Active", QString::number(now + secs), 1, "1"});
        const auto result = TestSupport::run(f->app.login(user, user, true));
        QVERIFY(result.ok());
        QCOMPARE(f->app.route(), Route::home());
    }

private slots:
    void init()
    {
        // Starts at the real time and from then on moves when a test advances it.
        clock = std::make_unique<ManualClock>(QDateTime::currentMSecsSinceEpoch());
        f = std::make_unique<AppFixture>(clock.get());
        QVERIFY(f->started);
    }
    void cleanup()
    {
        f.reset();
        clock.reset();
    }

    void daysLeft_data()
    {
        QTest::addColumn<qint64>("offsetMs");
        QTest::addColumn<int>("days");
        const qint64 h = 3600 * 1000;
        // Whole days are counted rounding down, below zero too: 71 h is 2 days and 23 h, so 2,
        // while one second past the expiry is already -1 and not 0. That keeps "expires today"
        // apart from "expired".
        QTest::newRow("2 d 23 h") << (71 * h) << 2;
        QTest::newRow("10 h") << (10 * h) << 0;
        QTest::newRow("now") << qint64(0) << 0;
        QTest::newRow("-1 s") << qint64(-1000) << -1;
        QTest::newRow("3 d") << (72 * h) << 3;
        // The cast makes the product 64 bits wide: 200,000,000 * 24 is 4.8 billion, too much for
        // an int. The day count itself still fits in one.
        QTest::newRow("far future") << (qint64(200'000'000) * 24 * h) << 200'000'000;
    }
    void daysLeft()
    {
        QFETCH(qint64, offsetMs);
        QFETCH(int, days);
        const qint64 now = 1'800'000'000'000;
        // The leading colons pick the free function; inside this class the plain name means the
        // test slot.
        QCOMPARE(::daysLeft(QDateTime::fromMSecsSinceEpoch(now + offsetMs, Qt::UTC), now), std::optional<int>(days));
        QCOMPARE(::daysLeft(std::nullopt, now), std::nullopt);
        // The latest date Qt can hold: the count saturates instead of wrapping.
        const QDateTime last(QDate(9999, 12, 31), QTime(23, 59), Qt::UTC);
        QVERIFY(*::daysLeft(last, now) >= 3);
        // Here the plain difference would exceed 64 bits. If it wrapped it would be negative and
        // read as long expired, which the lower bound of 3 rules out.
        QVERIFY(*::daysLeft(QDateTime::fromMSecsSinceEpoch(now, Qt::UTC), std::numeric_limits<qint64>::min()) >= 3);
    }

    void bannerOncePerDayAndNotAfterARebuild()
    {
        auto m = overlays();
        m->checkAccount(); // first show, on the intro: nothing
        QVERIFY(!m->soon());
        // The model exists before the sign-in, so it sees the move to home. 71 hours are two whole
        // days, as the title says.
        signInExpiringIn("soon", 71 * 3600);
        QVERIFY(m->soon());
        QVERIFY(m->bannerShown());
        QCOMPARE(m->bannerTitle(), QStringLiteral("Your account expires in 2 days"));
        // This mark lives in the app and not in the model, so the rebuilt model further down finds
        // it too.
        QVERIFY(f->app.soonShownToday());

        // The information dialog hides it; closing that brings it back.
        f->app.setShowAccInfo(true);
        QVERIFY(!m->bannerShown());
        m->closeInfo();
        QVERIFY(m->bannerShown());
        // Leaving home hides it; back home the same day it shows again.
        f->app.goAccounts();
        QVERIFY(!m->bannerShown());
        f->app.goHome();
        QVERIFY(m->bannerShown());

        // A rebuilt tree (a language switch) starts without it, and the day is used up.
        auto rebuilt = overlays();
        rebuilt->checkAccount();
        QVERIFY(!rebuilt->soon());
        // Closed by hand, the banner must not return on the next visit to home the same day.
        m->closeBanner();
        f->app.goAccounts();
        f->app.goHome();
        QVERIFY(!m->soon());
        // The next day it comes back.
        clock->advanceSecs(86400);
        // The check runs on arriving at home, so the route has to leave and come back. 47 of the
        // 71 hours are left, still within the banner's range.
        f->app.goAccounts();
        f->app.goHome();
        QVERIFY(m->soon());
    }

    void underADayLeft()
    {
        auto m = overlays();
        signInExpiringIn("today", 10 * 3600);
        QVERIFY(m->soon());
        QCOMPARE(m->bannerTitle(), QStringLiteral("Your account expires today"));
        f->app.setShowAccInfo(true);
        // Row 4 is the expiry; with 0 whole days left it has a wording of its own instead of "0
        // days".
        QCOMPARE(m->infoRows().at(4).toMap().value("value").toString(), QStringLiteral("Expires today"));
    }

    void noBannerFromThreeDaysLeft()
    {
        auto m = overlays();
        // Three days and a minute count as 3, the first count without a banner. The day must not
        // be marked as used either, or the banner due later that day would be lost.
        signInExpiringIn("later", 3 * 86400 + 60);
        QVERIFY(!m->soon());
        QVERIFY(!f->app.soonShownToday());
    }

    void expiredInThisRunWinsOverTheDate()
    {
        auto m = overlays();
        signInExpiringIn("five", 5 * 86400 + 3600);
        QVERIFY(!m->soon());
        f->app.markExpired("FIVE", std::nullopt, QString()); // e.g. the server said so earlier
        // Closes the dialog that markExpired() raised, so the one found below can come from the
        // check at home alone. That check matches "FIVE" to the account "five" regardless of case
        // and shows the account's own spelling.
        m->closeExpired();
        f->app.goAccounts();
        f->app.goHome();
        QVERIFY(m->expiredShown());
        QCOMPARE(m->expiredUser(), QStringLiteral("five"));
        f->app.setShowAccInfo(true);
        const QVariantList rows = m->infoRows();
        QCOMPARE(rows.at(2).toMap().value("tone").toString(), QStringLiteral("danger"));
        QCOMPARE(rows.at(3).toMap().value("tone").toString(), QStringLiteral("danger"));
        // The date row still tells what the date says, 5 days, while the two rows before it
        // already carry the danger tone.
        QCOMPARE(rows.at(4).toMap().value("value").toString(), QStringLiteral("5 days"));
    }

    void expiredRowsLeaveOutWhatIsUnknown()
    {
        auto m = overlays();
        f->app.markExpired("gone", std::nullopt, QString());
        // With the user alone known there is one row; the date and the text given next add one
        // each.
        QCOMPARE(m->expiredRows().size(), 1);
        f->app.markExpired("gone", clock->now(), "Plan A");
        QCOMPARE(m->expiredRows().size(), 3);
        QCOMPARE(m->expiredRows().at(2).toMap().value("tone").toString(), QStringLiteral("danger"));
    }

    void escapeClosesOnlyTheTopLayer()
    {
        auto m = overlays();
        f->app.markExpired("a", std::nullopt, QString());
        f->app.showWaQr("a");
        f->app.setSpeedTest(true);
        QVERIFY(m->qrShown() && m->expiredShown() && m->speedTestShown());
        // escape() returns true when it closed a layer and false once nothing is shown. The layers
        // go in the reverse of the order in which they were opened here.
        QVERIFY(m->escape());
        QVERIFY(!m->speedTestShown() && m->qrShown() && m->expiredShown());
        QVERIFY(m->escape());
        QVERIFY(!m->qrShown() && m->expiredShown());
        QVERIFY(m->escape());
        QVERIFY(!m->expiredShown());
        QVERIFY(!m->escape());
        // Without a session the information flag stays set and shows nothing.
        f->app.setShowAccInfo(true);
        QVERIFY(!m->infoShown());
        QVERIFY(!m->escape());
        QVERIFY(f->app.showAccInfo());
    }

    void renewOpensTheQrDialogForTheRightUser()
    {
        auto m = overlays();
        signInExpiringIn("renewme", 2 * 86400);
        f->app.setShowAccInfo(true);
        m->renewFromInfo();
        QVERIFY(!f->app.showAccInfo());
        QCOMPARE(m->qrUser(), QStringLiteral("renewme"));
        m->closeQr();
        // Closing the QR dialog leaves the banner alone; renewing from the banner itself takes it
        // down.
        QVERIFY(m->soon());
        m->renewFromBanner();
        QVERIFY(!m->soon());
        QCOMPARE(m->qrUser(), QStringLiteral("renewme"));
    }

    void linksGoToTheOpener()
    {
        auto m = overlays();
        // The "&" and the space must be percent-encoded, or the "&" would end the text parameter
        // early. An empty user gets the general message instead of the renewal one.
        m->links()->open("a&b c");
        m->links()->open("");
        QCOMPARE(f->links.opened.size(), 2);
        const QUrl renew = f->links.opened.at(0);
        QCOMPARE(renew.toString(QUrl::FullyEncoded), f->app.waLink("a&b c"));
        QCOMPARE(QUrlQuery(renew).queryItemValue("text", QUrl::FullyDecoded),
                 f->root.lang().t("acct.waMsg").replace("%@", "a&b c"));
        QCOMPARE(QUrlQuery(f->links.opened.at(1)).queryItemValue("text", QUrl::FullyDecoded),
                 f->root.lang().t("acct.newMsg"));
    }

    void qrDecodesToTheExactLink()
    {
        const QString link = f->app.waLink("a&b c");
        QrImageProvider provider;
        QSize size;
        // The provider is called directly, so the scheme and provider name that the QML engine
        // would strip are cut off here.
        const QString id = QrCode::source(link).mid(QStringLiteral("image://qr/").size());
        const QImage img = provider.requestImage(id, &size, {});
        QVERIFY(!img.isNull());
        QCOMPARE(size, img.size());
        // A module covers a whole number of pixels, so its edges stay sharp for a reader.
        QCOMPARE(img.width() % QrCode::ModulePixels, 0);
        // zbarimg wants a wider quiet zone than the image's own margin.
        QImage padded(img.width() + 80, img.height() + 80, QImage::Format_RGB32);
        padded.fill(Qt::white);
        // The painter is a temporary that ends with this statement, so the drawing is finished
        // before the image is saved.
        QPainter(&padded).drawImage(40, 40, img);
        QTemporaryDir dir;
        const QString path = dir.filePath("qr.png");
        QVERIFY(padded.save(path));
        QProcess zbar;
        zbar.start("zbarimg", {"--raw", "-q", path});
        QVERIFY(zbar.waitForFinished(10000));
        QCOMPARE(zbar.exitCode(), 0);
        // With --raw the output is the bare text and a line break, which trimmed() removes.
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), link);
    }

    void unencodableTextGivesAWhiteSquare()
    {
        // 8000 characters are more than the largest QR code can hold.
        QVERIFY(QrCode::make(QString(8000, 'x')).isNull());
        QrImageProvider provider;
        QSize size;
        // The id carries the text as hex. The provider answers with a blank square rather than a
        // null image.
        const QImage img = provider.requestImage(QString::fromLatin1(QByteArray(8000, 'x').toHex()), &size, {});
        QCOMPARE(img.width(), img.height());
        QCOMPARE(img.pixel(img.width() / 2, img.height() / 2), qRgb(255, 255, 255));
    }
};

QTEST_MAIN(TestAccountOverlays)
#include "tst_accountoverlays.moc"
