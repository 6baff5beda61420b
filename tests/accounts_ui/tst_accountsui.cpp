/*
 * Runs the models behind the login form, the list of saved accounts and the entering screen
 * without a window, against the sample operator's servers. A typical test prepares saved accounts
 * or server faults, starts a sign-in, polls until it ends and then reads the error, the marked
 * boxes and the route. The requests that reached the servers serve as evidence too: a form refused
 * by validation sends none, and one sign-in that fails asks each server once.
 */
#include "accountsmodel.h"
#include "answers.h"
#include "appfixture.h"
#include "enteringmodel.h"
#include "exptone.h"
#include "loginmodel.h"
#include "testsupport.h"

#include <QAbstractItemModelTester>
#include <QtTest>

namespace {
// The server details that a sign-in would have brought, so that a test can save an account without
// signing in. Without a date the expiry is unknown.
SignInInfo onServer(const QString &id, std::optional<QDateTime> exp = std::nullopt)
{
    return SignInInfo{id, "Sample Server", exp};
}
// Collects the requests to the API path from all servers, ordered by server and not by time. They
// are read from the servers' own logs, so they tell what was really sent.
QList<HttpRequest> accountChecks(SampleOperator &op)
{
    QList<HttpRequest> all;
    for (IptvServer *s : op.iptvServers())
        all += s->http().requests(IptvServer::apiPath());
    return all;
}
} // namespace

class TestAccountsUi : public QObject
{
    Q_OBJECT
    std::unique_ptr<AppFixture> f;

    std::unique_ptr<LoginModel> login()
    {
        return std::make_unique<LoginModel>(f->app, f->accounts, f->root.lang());
    }

private slots:
    void init()
    {
        // The new fixture is built before the assignment destroys the old one, so for a moment
        // both exist. A test's models are locals and are gone by then.
        f = std::make_unique<AppFixture>();
        QVERIFY(f->started);
    }

    void validation_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("key");
        // A bit set of the boxes to mark: 1 is the name, 2 the password, 3 both. Three spaces and
        // no password give 3, but the message is the one about the name, which comes first.
        QTest::addColumn<int>("errField");
        QTest::newRow("spaces only, no password") << "   " << "" << "login.errUser" << 3;
        QTest::newRow("spaces only, a password") << "   " << "x" << "login.errUser" << 1;
        QTest::newRow("tabs only, a password") << "\t\t" << "x" << "login.errUser" << 1;
        QTest::newRow("a name, no password") << "\tdemo " << "" << "login.errPass" << 2;
    }
    void validation()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, key);
        QFETCH(int, errField);
        auto m = login();
        m->setUser(user);
        m->setPass(pass);
        m->submit();
        // Validation answers within submit(), so there is nothing to wait for, and no server may
        // have been asked.
        QCOMPARE(m->error(), f->root.lang().t(key));
        QCOMPARE(m->errField(), errField);
        QVERIFY(!m->loading());
        QVERIFY(accountChecks(f->op).isEmpty());
    }

    // The name goes out without its tabs and spaces, a password of one space as it is.
    void nameTrimmedPasswordKept()
    {
        auto m = login();
        m->setUser("\t demo ");
        m->setPass(" ");
        m->submit();
        QVERIFY(m->loading());
        QTRY_VERIFY_WITH_TIMEOUT(!m->loading(), 10000);
        QCOMPARE(m->error(), f->root.lang().t("login.errBad"));
        // The servers do not say which of the two was wrong, so both boxes are marked.
        QCOMPARE(m->errField(), 3);
        const QList<HttpRequest> sent = accountChecks(f->op);
        // Without this check the loop below would pass on an empty list.
        QVERIFY(!sent.isEmpty());
        for (const HttpRequest &r : sent) {
            QCOMPARE(r.query.queryItemValue("username", QUrl::FullyDecoded), QString("demo"));
            QCOMPARE(r.query.queryItemValue("password", QUrl::FullyDecoded), QString(" "));
        }
    }

    void successClearsTheFormState()
    {
        auto m = login();
        m->setUser("demo");
        m->setPass("demo");
        m->submit();
        QTRY_VERIFY_WITH_TIMEOUT(!m->loading(), 10000);
        QCOMPARE(m->error(), QString());
        // Read without waiting: by the time loading ends, the app must already be at home.
        QCOMPARE(f->app.route(), Route::home());
    }

    // A saved user typed in other letter case whose saved expiry has passed:
    // the expired dialog, no error line, no red box.
    void badLoginOfAnExpiredSavedUserOpensTheDialog()
    {
        const QDateTime past = QDateTime::currentDateTimeUtc().addDays(-2);
        f->accounts.upsert("Demo", "old", onServer("s1", past));
        auto m = login();
        m->setUser("DEMO");
        m->setPass("wrong");
        m->submit();
        QTRY_VERIFY_WITH_TIMEOUT(!m->loading(), 10000);
        QVERIFY(f->app.expired().has_value());
        QCOMPARE(f->app.expired()->user, QString("DEMO"));
        // The servers just refuse the login, so the date can only come from the saved account,
        // found although "Demo" was typed as "DEMO". The dialog keeps the spelling that was typed.
        QCOMPARE(f->app.expired()->exp, std::optional<QDateTime>(past));
        QCOMPARE(m->error(), QString());
        QCOMPARE(m->errField(), 0);
    }

    void networkErrorLeavesTheBoxesNormal()
    {
        HttpFault down;
        down.status = 503;
        // All servers fail alike, so none can tell whether the login is right. The message then
        // speaks of the network and no box is marked.
        for (IptvServer *s : f->op.iptvServers())
            s->setActionFault("", down);
        auto m = login();
        m->setUser("demo");
        m->setPass("demo");
        m->submit();
        QTRY_VERIFY_WITH_TIMEOUT(!m->loading(), 10000);
        QCOMPARE(m->error(), f->root.lang().t("login.errNet"));
        QCOMPARE(m->errField(), 0);
    }

    void aSecondSubmitWhileLoadingDoesNothing()
    {
        HttpFault slow;
        // Long enough that the first sign-in is still running when the second submit() comes.
        slow.delayMs = 300;
        for (IptvServer *s : f->op.iptvServers())
            s->setActionFault("", slow);
        auto m = login();
        m->setUser("demo");
        m->setPass("nope");
        m->submit();
        QVERIFY(m->loading());
        m->setUser("");
        m->submit(); // would be a validation error if it ran
        QCOMPARE(m->error(), QString());
        QTRY_VERIFY_WITH_TIMEOUT(!m->loading(), 10000);
        // One check per server belongs to the first submit(); a second run would have doubled the
        // number.
        QCOMPARE(accountChecks(f->op).size(), f->op.iptvServers().size());
        // The result is that of the first submit(), although the name has been cleared since.
        QCOMPARE(m->error(), f->root.lang().t("login.errBad"));
    }

    // The form goes away while its sign-in runs: its answer is dropped.
    void anAnswerForAFormThatIsGoneIsDropped()
    {
        HttpFault slow;
        slow.delayMs = 200;
        for (IptvServer *s : f->op.iptvServers())
            s->setActionFault("", slow);
        // Every server's answer to the account check (it names no action).
        const TestSupport::Answers answers(f->root.xtream().nam(), QString());
        auto m = login();
        m->setUser("expired");
        m->setPass("expired");
        // The answers are being watched before this starts, so none can slip by uncounted.
        m->submit();
        m.reset();
        // Waits until every server has answered. Without this the checks below would pass simply
        // because nothing had arrived yet; with the form alive, this account's answer would open
        // the expired dialog.
        QVERIFY(answers.settle(int(f->op.iptvServers().size())));
        QVERIFY(!f->app.expired().has_value());
        QCOMPARE(f->app.route(), Route::intro());
    }

    // ---- saved accounts ------------------------------------------------------

    void removingTheOnlyAccountLeadsToTheLoginForm()
    {
        f->accounts.upsert("demo", "demo", onServer("s1"));
        AccountsModel m(f->app, f->accounts, f->root.lang(), *Clock::system());
        // Follows the model's signals and indexes through each change and fails the test if they
        // contradict each other, for instance when a row goes without being announced.
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m.rowCount(), 1);
        m.setEditing(true);
        // While editing, a tap asks whether to remove the account instead of entering it. Nothing
        // is deleted until confirmRemove().
        m.tap(0);
        QCOMPARE(m.toRemoveName(), QString("demo"));
        m.cancelRemove(); // cancel keeps it
        QCOMPARE(f->accounts.count(), 1);
        QVERIFY(!m.toRemove());
        m.tap(0);
        m.confirmRemove();
        QCOMPARE(f->accounts.count(), 0);
        QCOMPARE(m.rowCount(), 0);
        // With the last account gone there is nothing left to edit, so the model leaves that mode
        // by itself and moves on to the login form.
        QVERIFY(!m.editing());
        QCOMPARE(f->app.route(), Route::login(false));
        QVERIFY(!f->keychain.get(f->accounts.accounts().value(0).idText()));
    }

    void tilesShowExpiryAndEnter()
    {
        ManualClock clock(QDateTime::currentMSecsSinceEpoch());
        // The order of these two calls matters: "gone" is saved last and so takes row 0, with
        // "soon" in row 1.
        const SavedAccount soon = f->accounts.upsert("soon", "x", onServer("s1", clock.now().addSecs(3600)));
        const SavedAccount gone = f->accounts.upsert("gone", "x", onServer("s1", clock.now().addSecs(-60)));
        AccountsModel m(f->app, f->accounts, f->root.lang(), clock);
        QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(m.rowCount(), 2);
        const QModelIndex first = m.index(0); // most recently used first
        QCOMPARE(first.data(AccountsModel::UsernameRole).toString(), QString("gone"));
        QCOMPARE(first.data(AccountsModel::ExpiredRole).toBool(), true);
        QCOMPARE(first.data(AccountsModel::ToneRole).toString(), QString("danger"));
        QCOMPARE(m.index(1).data(AccountsModel::ToneRole).toString(), QString("gold"));
        // The mark wins over a date still an hour ahead and ignores case, and the model must show
        // it without being rebuilt.
        f->app.markExpired("SOON", std::nullopt, QString());
        QCOMPARE(m.index(1).data(AccountsModel::ExpiredRole).toBool(), true);
        // Outside editing a tap enters the account, even one marked as expired: the sign-in gives
        // the final word.
        m.tap(1);
        QCOMPARE(f->app.route(), Route::entering(soon));
        m.add();
        QCOMPARE(f->app.route(), Route::login(true));
        Q_UNUSED(gone);
    }

    void expColor_data()
    {
        QTest::addColumn<qint64>("offsetSecs");
        QTest::addColumn<bool>("hasDate");
        QTest::addColumn<int>("tone");
        // The rows stand on the borders: gold runs from exactly now up to but not including 48 h,
        // anything later or undated is muted, and one second past is danger.
        QTest::newRow("no date") << qint64(0) << false << int(ExpTone::Muted);
        QTest::newRow("47 h ahead") << qint64(47 * 3600) << true << int(ExpTone::Gold);
        QTest::newRow("48 h ahead") << qint64(48 * 3600) << true << int(ExpTone::Muted);
        QTest::newRow("now") << qint64(0) << true << int(ExpTone::Gold);
        QTest::newRow("a second ago") << qint64(-1) << true << int(ExpTone::Danger);
    }
    void expColor()
    {
        QFETCH(qint64, offsetSecs);
        QFETCH(bool, hasDate);
        QFETCH(int, tone);
        ManualClock clock;
        // The date is counted from the same clock that is passed on, so the border cases are exact
        // to the second.
        const std::optional<QDateTime> exp = hasDate ? std::optional(clock.now().addSecs(offsetSecs)) : std::nullopt;
        QCOMPARE(int(::expColor(exp, clock)), tone);
    }

    // ---- entering ------------------------------------------------------------

    void enteringSucceedsToHome()
    {
        const SavedAccount a = f->accounts.upsert("demo", "demo", onServer("s1"));
        EnteringModel m(f->app, f->root.lang(), a);
        m.go();
        QTRY_COMPARE_WITH_TIMEOUT(f->app.route(), Route::home(), 10000);
        QCOMPARE(m.error(), QString());
    }

    void enteringAnExpiredAccountGoesToAccounts()
    {
        const SavedAccount a = f->accounts.upsert("expired", "expired", onServer("s1"));
        // Puts the app where a tap on the tile would have put it, so the change to the accounts
        // list is really the model's doing.
        f->app.setRoute(Route::entering(a));
        EnteringModel m(f->app, f->root.lang(), a);
        m.go();
        QTRY_COMPARE_WITH_TIMEOUT(f->app.route(), Route::accounts(), 10000);
        QVERIFY(f->app.expired().has_value());
        // The expired dialog already gives the reason, so the entering screen shows no error of
        // its own.
        QCOMPARE(m.error(), QString());
    }

    void enteringOnANetworkErrorWaitsForTryAgain()
    {
        const SavedAccount a = f->accounts.upsert("demo", "demo", onServer("s1"));
        f->app.setRoute(Route::entering(a));
        HttpFault down;
        down.status = 503;
        for (IptvServer *s : f->op.iptvServers())
            s->setActionFault("", down);
        EnteringModel m(f->app, f->root.lang(), a);
        m.go();
        QTRY_VERIFY_WITH_TIMEOUT(!m.error().isEmpty(), 10000);
        QCOMPARE(m.error(), f->root.lang().t("login.errNet"));
        // Nothing retries by itself: another entering started now fails a
        // whole round of its own, and no check but its own has come meanwhile.
        const int asked = accountChecks(f->op).size();
        // Its round of checks takes as long as a hidden retry of the first model would have had to
        // show itself, which a fixed wait could not promise.
        EnteringModel witness(f->app, f->root.lang(), a);
        witness.go();
        QTRY_VERIFY_WITH_TIMEOUT(!witness.error().isEmpty(), 10000);
        // Exactly one more check per server, all of them the witness's own. With a retry by the
        // first model the number would be higher.
        QCOMPARE(accountChecks(f->op).size(), asked + f->op.iptvServers().size());
        QCOMPARE(f->app.route(), Route::entering(a));
        for (IptvServer *s : f->op.iptvServers())
            s->clearActionFaults();
        m.tryAgain();
        // The old error goes at once, before any server has answered, so the screen does not show
        // it during the new attempt.
        QCOMPARE(m.error(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(f->app.route(), Route::home(), 10000);
    }
};

QTEST_MAIN(TestAccountsUi)
#include "tst_accountsui.moc"
