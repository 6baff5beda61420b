/*
 * Puts the application state through start-up, sign-in, sign-out, expiry, messages and settings,
 * and checks what each step leaves behind. A test either saves an account and calls afterIntro(),
 * which goes on in the background, or waits for login() with run(). Results are read from the
 * state object, from the stores beside it and from the requests the sample operator recorded. What
 * arrives later, such as the greeting's inbox, is awaited with the QTRY macros before anything
 * that depends on it is compared.
 */
#include "appfixture.h"
#include "storage.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QtTest>

using TestSupport::run;

namespace {
// Fills in a sign-in result by hand, so a test can save an account without asking a server.
// Without `exp` the account has no saved expiry.
SignInInfo onServer(const QString &id, std::optional<QDateTime> exp = std::nullopt)
{
    return SignInInfo{id, "Sample Server", exp};
}
// Sums the requests to the sign-in API over the operator's servers; 0 means that a step was
// decided without asking one of them.
int apiRequests(SampleOperator &op)
{
    int n = 0;
    for (IptvServer *s : op.iptvServers())
        n += s->http().requests(IptvServer::apiPath()).size();
    return n;
}
} // namespace

class TestAppState : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

private slots:
    // QtTest calls this before each test function and each data row. The new fixture is built
    // before the old one is destroyed, so two exist for a moment, each in its own temporary
    // folder.
    void init()
    {
        f = std::make_unique<AppFixture>();
        QVERIFY(f->started);
    }

    void afterIntroWithoutAccountsGoesToTheLoginForm()
    {
        QSignalSpy verifying(&f->app, &AppState::verifyingChanged);
        f->app.afterIntro();
        QCOMPARE(f->app.route(), Route::login(false));
        // The signal is counted instead of reading verifying(), because a check that started and
        // ended again would leave the flag false but give a count of 2.
        QCOMPARE(verifying.count(), 0);
        QCOMPARE(apiRequests(f->op), 0);
    }

    void afterIntroWithoutStoredPasswordGoesToAccounts()
    {
        const SavedAccount a = f->accounts.upsert("demo", "demo", onServer("s1"));
        // Takes away only the password, kept under the account's id text; the account itself stays
        // in the list, which is why the route is the accounts screen and not the login form.
        f->vault.update([&](LocalVault::Map &m) { m.remove(a.idText()); });
        f->app.afterIntro();
        QCOMPARE(f->app.route(), Route::accounts());
        QVERIFY(!f->app.verifying());
        QCOMPARE(apiRequests(f->op), 0);
    }

    // The account is saved with s2 but the sign-in finds it on s1, so the test also shows the new
    // server and expiry reaching the stored account, the session, the panel and the library, while
    // the account's id stays the same.
    void afterIntroEntersTheLastAccount()
    {
        const SavedAccount a = f->accounts.upsert("demo", "demo", onServer("s2"));
        f->app.afterIntro();
        // afterIntro() returns before any answer can be handled, so the intro must still be the
        // route here; these two checks have to come before the first wait, which runs the event
        // loop.
        QVERIFY(f->app.verifying());
        QCOMPARE(f->app.route(), Route::intro());
        QTRY_VERIFY(!f->app.verifying());
        QCOMPARE(f->app.route(), Route::home());
        QVERIFY(f->app.session());
        const SavedAccount stored = f->accounts.accounts().first();
        QCOMPARE(stored.serverId, QString("s1")); // "demo" lives on s1
        QVERIFY(stored.expDate.has_value());
        QCOMPARE(f->app.session()->account.serverId, QString("s1"));
        QCOMPARE(f->app.session()->account.expDate, stored.expDate);
        QCOMPARE(f->app.session()->account.id, a.id);
        QCOMPARE(f->panel.active()->account.id, a.id);
        // The key joins server id and user name, so it has to follow the account from s2 to s1.
        QCOMPARE(f->library.accountKey(), QString("s1_demo"));
        QCOMPARE(f->content.session()->creds.password, QString("demo"));
        // The greeting's inbox replaces the cached one.
        QTRY_COMPARE(f->app.inbox().size(), 1);
    }

    // Home appears only with the cached catalogs in place, never offering a
    // download of a section that is already on disk.
    void homeComesWithTheCachedCatalogs()
    {
        const SavedAccount a = f->accounts.upsert("demo", "demo", onServer("s1"));
        SectionCatalog movies;
        movies.categories = {{"1", "Cached"}};
        for (int i = 1; i <= 20000; ++i) {
            VodItem m;
            m.id = i;
            m.name = QString("Movie %1").arg(i);
            m.ext = "mp4";
            movies.movies << m;
        }
        movies.updated = QDateTime::currentDateTimeUtc();
        QVERIFY(Storage::writeAtomic(f->content.cachePath(a.accountKey(), Section::Movies), movies.toFile()));

        int routesToHome = 0;
        bool readyOnArrival = false;
        // The catalogs are looked at inside the signal, at the moment the route changes. A look
        // after the wait would also pass if the 20000 movies came in just after Home. Live was
        // never cached, so it must not count as ready.
        connect(&f->app, &AppState::routeChanged, this, [&] {
            if (f->app.route() != Route::home())
                return;
            ++routesToHome;
            readyOnArrival = f->content.isReady(Section::Movies)
                             && f->content.catalog(Section::Movies)->movies.size() == 20000
                             && !f->content.isReady(Section::Live);
        });
        f->app.afterIntro();
        QTRY_COMPARE(routesToHome, 1);
        QVERIFY(readyOnArrival);
    }

    void afterIntroWithAnExpiredAccountOpensTheDialogOnAccounts()
    {
        f->accounts.upsert("expired", "expired", onServer("s1"));
        f->app.afterIntro();
        QTRY_VERIFY(!f->app.verifying());
        QCOMPARE(f->app.route(), Route::accounts());
        QVERIFY(f->app.expired());
        QCOMPARE(f->app.expired()->user, QString("expired"));
        QCOMPARE(f->app.expired()->plan, QString("Sample Server"));
        QVERIFY(!f->app.session());
    }

    // Spaces, tabs, U+00A0 and U+2003 around the name are dropped, but a line feed stays part of
    // it, so "ana\n" is another user and is refused. The password's leading blank must reach the
    // server, the session and the keychain unchanged.
    void loginTrimsBlanksButNotLineBreaksAndKeepsThePassword()
    {
        // The expiry is sent as text in seconds since the epoch, here one day (86400 s) ahead so
        // that the account is still valid.
        IptvAccount spaced{"ana", " pass word", "Active", QString::number(QDateTime::currentSecsSinceEpoch() + 86400), 1, "1"};
        f->op.iptvServers()[1]->addAccount(spaced);
        QVERIFY(run(f->app.login(" \t\u00A0ana\u2003 ", " pass word", true)).ok());
        QCOMPARE(f->app.route(), Route::home());
        QCOMPARE(f->app.session()->creds.username, QString("ana"));
        QCOMPARE(f->app.session()->creds.password, QString(" pass word"));
        const auto reqs = f->op.iptvServers()[1]->http().requests(IptvServer::apiPath());
        QCOMPARE(reqs.last().query.queryItemValue("username", QUrl::FullyDecoded), QString("ana"));
        QCOMPARE(f->accounts.count(), 1);
        QCOMPARE(f->keychain.get(f->accounts.accounts().first().idText()).value_or(""), QString(" pass word"));

        f->app.signOut(false, false);
        const auto r = run(f->app.login("ana\n", " pass word", true));
        QVERIFY(!r.ok());
        QCOMPARE(r.error(), XtreamError::badLogin);
    }

    // The session still carries an account with an id, though none is saved; that id is used to
    // show that the vault holds no password for it.
    void loginWithoutRememberStoresNothing()
    {
        QVERIFY(run(f->app.login("demo", "demo", false)).ok());
        QCOMPARE(f->app.route(), Route::home());
        QCOMPARE(f->accounts.count(), 0);
        QVERIFY(!f->vault.get(f->app.session()->account.idText()));
    }

    void loginKeepsTheFirstSpellingButSignsInAsTyped()
    {
        // Many servers match user names without regard to case.
        f->op.iptvServers()[0]->addAccount(IptvAccount{"DEMO", "demo", "Active", QJsonValue::Null, 1, "1"});
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        f->app.signOut(false, false);
        QVERIFY(run(f->app.login("DEMO", "demo", true)).ok());
        // Both spellings lead to one saved account, which keeps "demo", while the session's
        // credentials carry "DEMO", the name this sign-in was made with.
        QCOMPARE(f->accounts.count(), 1);
        QCOMPARE(f->accounts.accounts().first().username, QString("demo"));
        QCOMPARE(f->app.session()->creds.username, QString("DEMO"));
    }

    void errorsChangeNothing_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<int>("error");
        QTest::newRow("bad login") << "demo" << "wrong" << int(XtreamError::badLogin);
        QTest::newRow("expired") << "expired" << "expired" << int(XtreamError::expired);
    }
    void errorsChangeNothing()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(int, error);
        // A saved account makes the list non-empty, so the comparison at the end would show an
        // entry removed or altered as well as one added.
        f->accounts.upsert("someone", "x", onServer("s1"));
        f->app.goAccounts();
        const auto before = f->accounts.accounts();
        const auto r = run(f->app.login(user, password, true));
        QVERIFY(!r.ok());
        QCOMPARE(int(r.error()), error);
        QCOMPARE(f->app.route(), Route::accounts());
        QVERIFY(!f->app.session());
        QCOMPARE(f->accounts.accounts(), before);
    }

    // With an empty server list the login must end with its own error, not as a bad login, and
    // without a single API request.
    void noServersIsReported()
    {
        QJsonObject c = f->op.config();
        c["servers"] = QJsonArray();
        f->op.setConfig(c);
        const auto r = run(f->app.login("demo", "demo", true));
        QCOMPARE(r.error(), XtreamError::noServers);
        QCOMPARE(apiRequests(f->op), 0);
    }

    // The first argument of signOut() picks the login form over the accounts screen, and the
    // second sends the goodbye. The first only matters while an account is saved.
    void signOutThreeWays()
    {
        // No saved account: to the login form without a back button, whatever toLogin says.
        QVERIFY(run(f->app.login("demo", "demo", false)).ok());
        f->app.signOut(false, false);
        QCOMPARE(f->app.route(), Route::login(false));
        QVERIFY(!f->app.session());
        QVERIFY(!f->panel.active());
        QVERIFY(f->app.inbox().isEmpty());

        // Switch account: to the accounts screen; add account: to the form with a back button.
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        f->app.signOut(false, false);
        QCOMPARE(f->app.route(), Route::accounts());
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        f->app.signOut(true, false);
        QCOMPARE(f->app.route(), Route::login(true));
        // The three sign-outs so far passed false for the goodbye, so none may have reached the
        // panel.
        QCOMPARE(f->op.panel().requests(PanelEndpoints::byePath()).size(), 0);

        // Log out says goodbye and moves on at once, answered or not.
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        HttpFault stall;
        stall.stall = true;
        f->op.panel().setFault(PanelEndpoints::byePath(), stall);
        f->app.signOut(false, true);
        QCOMPARE(f->app.route(), Route::accounts());
        QTRY_COMPARE(f->op.panel().requests(PanelEndpoints::byePath()).size(), 1);
        QCOMPARE(f->accounts.count(), 1); // nothing stored is deleted
    }

    void aLateGreetingIsDropped()
    {
        HttpFault slow;
        slow.held = true;
        // The greeting's answer is held back until releaseHeld(). That login() still succeeds
        // shows that it does not wait for the greeting.
        f->op.panel().setFault(PanelEndpoints::helloPath(), slow);
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        QTRY_COMPARE(f->op.panel().requests(PanelEndpoints::helloPath()).size(), 1);
        // Copied before the sign-out, which empties session(); the panel's cached inbox is looked
        // up with it afterwards.
        const PanelSession greeted{f->app.session()->account, f->app.session()->server};
        f->app.signOut(false, false);
        f->op.panel().releaseHeld();
        // The greeting's answer arrives after the sign-out: the panel client
        // keeps its inbox, and the greeting has ended once it has.
        QTRY_COMPARE(f->panel.cachedInbox(greeted).size(), 1);
        QCOMPARE(f->op.panel().requests(PanelEndpoints::helloPath()).size(), 1);
        QVERIFY(f->app.inbox().isEmpty());
    }

    // A saved expiry in the past settles the matter at once. Otherwise a bad login is put to the
    // panel, an expired error is taken as it is, and a network error opens nothing.
    void handleExpired()
    {
        // A saved expiry in the past: the dialog, without asking the panel.
        SavedAccount old = f->accounts.upsert("x", "y", onServer("s1", QDateTime::currentDateTimeUtc().addDays(-1)));
        QVERIFY(run(f->app.handleExpired(XtreamError::badLogin, "x", old)));
        QCOMPARE(f->app.expired()->exp, old.expDate);
        QCOMPARE(f->op.panel().requests(PanelEndpoints::expiredPath()).size(), 0);
        // The name was marked as "x" and is asked for as "X" without a date, so the mark alone
        // must answer, whatever the case.
        QVERIFY(f->app.isExpired("X", std::nullopt));
        f->app.clearExpired();

        // A future saved expiry: the panel decides.
        SavedAccount fresh = old;
        fresh.expDate = QDateTime::currentDateTimeUtc().addDays(10);
        f->op.endpoints().setExpired("late", {1'600'000'000, "Gold"});
        QVERIFY(run(f->app.handleExpired(XtreamError::badLogin, "late", fresh)));
        QCOMPARE(f->app.expired()->plan, QString("Gold"));
        QVERIFY(!run(f->app.handleExpired(XtreamError::badLogin, "nobody", fresh)));
        // One request for "late" and one for "nobody"; the account with the past expiry added
        // none.
        QCOMPARE(f->op.panel().requests(PanelEndpoints::expiredPath()).size(), 2);

        // Expired without a saved account: empty plan, no date. Network: nothing.
        QVERIFY(run(f->app.handleExpired(XtreamError::expired, "Zed", std::nullopt)));
        QCOMPARE(f->app.expired(), (ExpiredInfo{"Zed", "", std::nullopt}));
        f->app.clearExpired();
        QVERIFY(!run(f->app.handleExpired(XtreamError::network, "q", std::nullopt)));
        QVERIFY(!f->app.expired());

        // A successful sign-in clears the user's expired mark.
        QVERIFY(run(f->app.handleExpired(XtreamError::expired, "Demo", std::nullopt)));
        QVERIFY(f->app.isExpired("demo", std::nullopt));
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        QVERIFY(!f->app.isExpired("demo", std::nullopt));
    }

    // No name is marked in this new fixture, so the date alone decides. The future date is 60 s
    // away so that a slow run cannot reach it, and no date means not expired.
    void isExpiredAtTheInstant()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QVERIFY(f->app.isExpired("a", now.addSecs(-1)));
        QVERIFY(!f->app.isExpired("a", now.addSecs(60)));
        QVERIFY(!f->app.isExpired("a", std::nullopt));
    }

    void messagesFollowTheSession()
    {
        run(f->remote.refresh());
        // Before sign-in: place 0 and 1; message 103 names s1, which no saved account uses yet.
        QList<qint64> ids;
        for (const auto &m : f->app.beforeMessages())
            ids << m.id;
        QCOMPARE(ids, (QList<qint64>{101, 102}));
        QVERIFY(run(f->app.login("demo", "demo", true)).ok());
        // login() returns before the greeting is answered; without this wait message 201 could be
        // absent from the list below.
        QTRY_COMPARE(f->app.inbox().size(), 1);
        ids.clear();
        for (const auto &m : f->app.afterMessages())
            ids << m.id;
        // The inbox message comes first, then those of the configuration: 102 is gone after the
        // sign-in, and 103 has joined because the session is on s1.
        QCOMPARE(ids, (QList<qint64>{201, 101, 103}));
        QCOMPARE(f->app.unread(f->app.afterMessages()), 3);
        // What the screens see of the same list.
        const QVariantList shown = f->app.property("afterMessages").toList();
        QCOMPARE(shown.size(), 3);
        QCOMPARE(shown.first().toMap().value("id").toLongLong(), 201);
        QVariantList shownIds;
        for (const QVariant &m : shown)
            shownIds << m.toMap().value("id");
        // Marks only the first of the three ids, 201, as seen, which leaves two unseen.
        f->app.markSeenIds(shownIds.mid(0, 1));
        QCOMPARE(f->app.unseenIds(shownIds).size(), 2);
        f->app.markRead(f->app.afterMessages());
        QCOMPARE(f->app.unread(f->app.afterMessages()), 0);
        QCOMPARE(f->app.unreadCount(shownIds), 0);
        f->app.deleteMessage(101);
        QCOMPARE(f->app.afterMessages().size(), 2);
        QVERIFY(!f->app.soonShownToday());
        f->app.markSoonShown();
        QVERIFY(f->app.soonShownToday());
    }

    void waLinkAndEngine()
    {
        run(f->remote.refresh());
        QCOMPARE(f->app.waNumber(), QString("5491122334455"));
        const QString link = f->app.waLink("ana & bo+b");
        QVERIFY(link.startsWith(f->appConfig.waLinkBase + "5491122334455?text="));
        // The "&" must become %26 or it would end the text parameter, and the "+" must become %2B
        // or it could be read as a blank.
        QVERIFY(link.contains("ana%20%26%20bo%2Bb"));
        QCOMPARE(f->app.engine(), PlayerEngine::Auto);
        // 7 is no known engine, so the stored value is passed over and the choice falls back to
        // Auto.
        f->prefs.setInteger("lum.engine", 7);
        QCOMPARE(f->app.engine(), PlayerEngine::Auto);
        f->app.setEngineRaw(2);
        QCOMPARE(f->app.engine(), PlayerEngine::Vlc);
        QCOMPARE(f->app.engineTitle(1), QString("System"));
    }
};

// Runs on a QCoreApplication, so no display is needed, while the waits still have an event loop.
QTEST_GUILESS_MAIN(TestAppState)
#include "tst_appstate.moc"
