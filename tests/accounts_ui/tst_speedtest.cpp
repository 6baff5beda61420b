/*
 * Checks the speed test in two parts: the free functions that grade ping, jitter and download and
 * choose the texts, and SpeedTestModel, which moves between loading, testing, done and error. The
 * tests play both the page and the web view: they hand messages and load reports to the model,
 * then read its phase and figures or count its load and stop requests with spies. Where a function
 * has a partner ending in _data, that partner fills a table and the function runs once for each
 * row, fetching its columns by name.
 */
#include "speedtestmodel.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QtTest>

using namespace SpeedTest;
using Phase = SpeedTestModel::Phase;

// Grading of the figures and the message table of one run.
class TestSpeedTest : public QObject
{
    Q_OBJECT

    static QJsonValue body(const QJsonValue &a, const QJsonValue &b) { return QJsonArray{a, b}; }

private slots:
    // The web engine starts no launcher for helpers without a sandbox; the
    // user's own engine flags stay, and the setting is not given twice.
    void helperProcessFlags_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<QByteArray>("flags");
        QTest::newRow("none") << QByteArray() << QByteArray("--no-unsandboxed-zygote");
        // Flags made of blanks count as none, so the result has no leading spaces.
        QTest::newRow("blank") << QByteArray("  ") << QByteArray("--no-unsandboxed-zygote");
        QTest::newRow("the user's") << QByteArray("--lang=es --disable-gpu")
                                    << QByteArray("--lang=es --disable-gpu --no-unsandboxed-zygote");
        // The flag is found wherever it stands, and the user's order is left as it was.
        QTest::newRow("already there") << QByteArray("--no-unsandboxed-zygote --lang=es")
                                       << QByteArray("--no-unsandboxed-zygote --lang=es");
    }
    void helperProcessFlags()
    {
        QFETCH(QByteArray, user);
        QFETCH(QByteArray, flags);
        QCOMPARE(SpeedTestModel::helperProcessFlags(user), flags);
    }

    // The rows pin the edges of each grade. For download, 25 is ok, 10 is still warn and 9.99 is
    // bad; ping turns bad at exactly 100 and jitter at exactly 10. The overall grade is the worst
    // of the three. Moving a limit, or changing an inclusive comparison to an exclusive one,
    // breaks the row that sits on that edge.
    void levels_data()
    {
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("ping");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<QString>("downLv");
        QTest::addColumn<QString>("pingLv");
        QTest::addColumn<QString>("jitterLv");
        QTest::addColumn<QString>("overall");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("tip");
        QTest::newRow("down 25 is ok") << 25.0 << 20.0 << 2.0 << "ok" << "ok" << "ok" << "ok" << "sp.m.ok" << "sp.tip.ok";
        QTest::newRow("down 10 is warn") << 10.0 << 20.0 << 2.0 << "warn" << "ok" << "ok" << "warn" << "sp.m.warn" << "sp.tip.warn";
        QTest::newRow("down 9.99 is bad") << 9.99 << 20.0 << 2.0 << "bad" << "ok" << "ok" << "bad" << "sp.m.down" << "sp.tip.bad";
        // Grading uses the raw figure and not the rounded text: 9.96 is shown as "10.0 Mbps" but
        // stays below 10.
        QTest::newRow("down 9.96 bad though shown 10.0") << 9.96 << 20.0 << 2.0 << "bad" << "ok" << "ok" << "bad" << "sp.m.down" << "sp.tip.bad";
        QTest::newRow("ping 100 is bad") << 50.0 << 100.0 << 3.0 << "ok" << "bad" << "ok" << "bad" << "sp.m.ping" << "sp.tip.bad";
        QTest::newRow("ping 99.9 is ok") << 50.0 << 99.9 << 3.0 << "ok" << "ok" << "ok" << "ok" << "sp.m.ok" << "sp.tip.ok";
        QTest::newRow("jitter 10 is bad") << 50.0 << 20.0 << 10.0 << "ok" << "ok" << "bad" << "bad" << "sp.m.jit" << "sp.tip.jit";
        QTest::newRow("ping 120") << 50.0 << 120.0 << 3.0 << "ok" << "bad" << "ok" << "bad" << "sp.m.ping" << "sp.tip.bad";
        // Both ping and jitter are bad here, and jitter picks the message. It also has a tip of
        // its own, while bad ping and bad download share one.
        QTest::newRow("jitter before ping") << 50.0 << 150.0 << 12.0 << "ok" << "bad" << "bad" << "bad" << "sp.m.jit" << "sp.tip.jit";
        // With ping and download both bad, ping picks the message, so the order is jitter, ping,
        // download.
        QTest::newRow("ping before down") << 5.0 << 150.0 << 2.0 << "bad" << "bad" << "ok" << "bad" << "sp.m.ping" << "sp.tip.bad";
        QTest::newRow("down 15") << 15.0 << 20.0 << 2.0 << "warn" << "ok" << "ok" << "warn" << "sp.m.warn" << "sp.tip.warn";
        QTest::newRow("down 5") << 5.0 << 20.0 << 2.0 << "bad" << "ok" << "ok" << "bad" << "sp.m.down" << "sp.tip.bad";
    }
    void levels()
    {
        QFETCH(double, down);
        QFETCH(double, ping);
        QFETCH(double, jitter);
        QFETCH(QString, downLv);
        QFETCH(QString, pingLv);
        QFETCH(QString, jitterLv);
        QFETCH(QString, overall);
        QFETCH(QString, message);
        QFETCH(QString, tip);
        // The fields go in the order ping, jitter, download, upload. Upload is 0 in every row, so
        // no expected grade depends on it.
        const Result r{ping, jitter, down, 0};
        QCOMPARE(lvName(downLevel(down)), downLv);
        QCOMPARE(lvName(pingLevel(ping)), pingLv);
        QCOMPARE(lvName(jitterLevel(jitter)), jitterLv);
        // The qualified name is needed because the fetched local called overall hides the
        // function.
        QCOMPARE(lvName(SpeedTest::overall(r)), overall);
        QCOMPARE(messageKey(r), message);
        QCOMPARE(tipKey(r), tip);
    }

    void valueTexts()
    {
        QCOMPARE(downText(9.96), QStringLiteral("10.0 Mbps"));
        QCOMPARE(msText(12.4), QStringLiteral("12 ms"));
        QCOMPARE(lvFromName("warn"), std::optional<Lv>(Lv::Warn));
        // An unknown name gives no level at all instead of falling back to one of the grades.
        QCOMPARE(lvFromName("great"), std::nullopt);
    }

    // The page's messages, one table: the body as posted, and the phase and
    // server choice it leaves from a given phase.
    void messages_data()
    {
        QTest::addColumn<QString>("from"); // loading, testing, done, error
        QTest::addColumn<QJsonValue>("message");
        QTest::addColumn<QString>("phase");
        QTest::addColumn<bool>("autoServer");
        const QJsonValue none;
        QTest::newRow("testing from loading") << "loading" << body("state", "testing") << "testing" << false;
        QTest::newRow("testing from testing") << "testing" << body("state", "testing") << "testing" << false;
        // A "testing" that comes in after the run has ended is ignored, so a late message cannot
        // reopen a finished or failed run.
        QTest::newRow("testing from done") << "done" << body("state", "testing") << "done" << false;
        QTest::newRow("testing from error") << "error" << body("state", "testing") << "error" << false;
        QTest::newRow("state server changes nothing") << "loading" << body("state", "server") << "loading" << false;
        QTest::newRow("server auto") << "loading" << body("server", "auto") << "loading" << true;
        // Only the word "auto" sets the server choice; a server's own tag leaves it false.
        QTest::newRow("server tag") << "testing" << body("server", "redaustral-mvd") << "testing" << false;
        QTest::newRow("server number reads as empty") << "loading" << body("server", 5) << "loading" << false;
        // Unlike "testing", an error is taken even after a result, and moves a finished run to
        // error.
        QTest::newRow("error after done") << "done" << body("error", "nogo") << "error" << false;
        QTest::newRow("error from loading") << "loading" << body("error", "timeout") << "error" << false;
        QTest::newRow("result") << "testing"
                                << body("result", R"({"ping":12,"jitter":3,"download":93.4,"upload":41.7})")
                                << "done" << false;
        // A result must be a text holding a JSON object. An array, broken JSON or a plain number
        // ends the run in error instead of leaving it in testing.
        QTest::newRow("result as array") << "testing" << body("result", "[1,2,3]") << "error" << false;
        QTest::newRow("result not JSON") << "testing" << body("result", "{ping:") << "error" << false;
        QTest::newRow("result a number") << "testing" << body("result", 42) << "error" << false;
        // A message has to be an array of exactly two elements whose first is a known text key.
        // Anything else is dropped without touching the phase, even the lone "error" of the next
        // row.
        QTest::newRow("three elements") << "loading" << QJsonValue(QJsonArray{"state", "testing", "x"}) << "loading" << false;
        QTest::newRow("one element") << "loading" << QJsonValue(QJsonArray{"error"}) << "loading" << false;
        QTest::newRow("key not text") << "loading" << body(1, "testing") << "loading" << false;
        QTest::newRow("not an array") << "loading" << QJsonValue("error") << "loading" << false;
        QTest::newRow("unknown key") << "loading" << body("hello", "x") << "loading" << false;
    }
    void messages()
    {
        QFETCH(QString, from);
        QFETCH(QJsonValue, message);
        QFETCH(QString, phase);
        QFETCH(bool, autoServer);
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        model.start();
        // Brings the model to the row's starting phase with the messages a page would send;
        // "loading" needs none, as start() already leaves it there.
        if (from == "testing")
            model.handle("state", "testing");
        else if (from == "done")
            model.handle("result", R"({"ping":1,"jitter":1,"download":50,"upload":5})");
        else if (from == "error")
            model.handle("error", "nogo");
        // Checks the set-up first, so a wrong starting phase is not mistaken for a wrong reaction
        // to the message.
        QCOMPARE(model.phaseName(), from);
        // The page reaches the model only through the channel object.
        QMetaObject::invokeMethod(model.channel(), "post", Q_ARG(QJsonValue, message));
        // post is invoked by name, so it must stay a slot or Q_INVOKABLE; otherwise the call does
        // nothing and the rows that expect a change fail here.
        QCOMPARE(model.phaseName(), phase);
        QCOMPARE(model.autoServer(), autoServer);
    }

    void resultFigures_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<double>("ping");
        QTest::addColumn<double>("jitter");
        QTest::addColumn<double>("down");
        QTest::addColumn<double>("up");
        QTest::newRow("all") << R"({"ping":12,"jitter":3,"download":93.4,"upload":41.7})" << 12.0 << 3.0 << 93.4 << 41.7;
        QTest::newRow("nulls") << R"({"ping":null,"jitter":null,"download":20,"upload":5})" << 0.0 << 0.0 << 20.0 << 5.0;
        // Texts are not converted, so a ping of "12" reads as 0, just like the missing jitter and
        // upload. Such gaps do not fail the run.
        QTest::newRow("missing and texts") << R"({"ping":"12","download":20})" << 0.0 << 0.0 << 20.0 << 0.0;
    }
    void resultFigures()
    {
        QFETCH(QString, json);
        QFETCH(double, ping);
        QFETCH(double, jitter);
        QFETCH(double, down);
        QFETCH(double, up);
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        model.start();
        model.handle("result", json);
        QCOMPARE(model.phase(), Phase::Done);
        QCOMPARE(model.result(), (Result{ping, jitter, down, up}));
    }

    // A number beyond double range must never grade as an endless line: Qt's
    // reader refuses the text (so the run fails) instead of giving infinity.
    void numbersBeyondRange()
    {
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        model.handle("result", R"({"ping":1,"jitter":1,"download":1e999,"upload":5})");
        QCOMPARE(model.phase(), Phase::Error);
        // A failed run offers no lines, so no figure or grade can be shown for it.
        QVERIFY(model.lines().isEmpty());
    }

    void nullFiguresShowZeroAtOk()
    {
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        // The result is accepted without start() having been called first.
        model.handle("result", R"({"ping":null,"jitter":null,"download":30,"upload":5})");
        const QVariantList lines = model.lines();
        QCOMPARE(lines.size(), 3);
        // Entries 1 and 2 are the two millisecond lines. A null reads as 0, which is below the
        // limits of 100 and 10, and a download of 30 is above 25, so the verdict is ok as well.
        QCOMPARE(lines[1].toMap().value("value").toString(), QStringLiteral("0 ms"));
        QCOMPARE(lines[1].toMap().value("level").toString(), QStringLiteral("ok"));
        QCOMPARE(lines[2].toMap().value("value").toString(), QStringLiteral("0 ms"));
        QCOMPARE(model.verdict(), QStringLiteral("ok"));
    }

    void startResetsTheRun()
    {
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        QSignalSpy load(&model, &SpeedTestModel::loadRequested);
        // Leaves a server choice and an error behind, so that start() has something to reset; on a
        // fresh model the checks below would prove little.
        model.handle("server", "auto");
        model.handle("error", "nogo");
        model.start();
        QCOMPARE(model.phase(), Phase::Loading);
        QCOMPARE(model.autoServer(), false);
        QCOMPARE(load.size(), 1);
    }

    // Where no web view can run, a run ends at once in the error panel with its own reason.
    void withoutAWebView()
    {
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"), false);
        QSignalSpy load(&model, &SpeedTestModel::loadRequested);
        model.start();
        QCOMPARE(model.phase(), Phase::Error);
        // No load may be requested, since there is no view to answer it and the run would
        // otherwise wait for a report.
        QCOMPARE(load.size(), 0);
        QCOMPARE(model.errorKey(), QStringLiteral("sp.errRoot"));
        // With a web view the general reason is given, even on a model that has not run.
        QCOMPARE(SpeedTestModel(QUrl("http://127.0.0.1:1/"), true).errorKey(), QStringLiteral("sp.errMsg"));
    }

    void loadReports()
    {
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        model.start();
        // A server's error page arrived normally: the page script decides.
        model.loadStatus(3, 7 /* HttpStatusCodeDomain */);
        QCOMPARE(model.phase(), Phase::Loading);
        // The status is 3 in both calls, so the error domain alone decides: a connection failure
        // ends the run, while an HTTP error status leaves it loading.
        model.loadStatus(3, 2 /* ConnectionErrorDomain */);
        QCOMPARE(model.phase(), Phase::Error);
    }

    void loadLimit()
    {
        SpeedTestModel model(QUrl("http://127.0.0.1:1/"));
        // A short limit, set before start(), lets the test see it expire without a long wait.
        model.setLoadLimitMs(50);
        QSignalSpy stop(&model, &SpeedTestModel::stopRequested);
        model.start();
        QTRY_COMPARE(model.phase(), Phase::Error);
        // Running out of time also asks the view to stop, once, so that the abandoned load does
        // not carry on.
        QCOMPARE(stop.size(), 1);
        // A load that ends in time stops the limit.
        model.start();
        // The load ends, but the page has not posted anything, so the phase stays at loading with
        // the limit no longer running.
        model.loadStatus(2, 0);
        // Past the limit's end: a timer due after it has gone off.
        bool past = false;
        // 100 ms is twice the limit of 50 ms, so a limit that was still running would have put the
        // model in error by the time this fires.
        QTimer::singleShot(100, Qt::PreciseTimer, this, [&past] { past = true; });
        QTRY_VERIFY(past);
        QCOMPARE(model.phase(), Phase::Loading);
    }

    void navigation_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("http") << "http://127.0.0.1:8786/" << true;
        // QUrl turns the scheme into lower case, so "HTTPS" is allowed like "https". Of the
        // schemes in this table, only the two web ones pass.
        QTest::newRow("https") << "HTTPS://speed.example/" << true;
        QTest::newRow("file") << "file:///etc/hostname" << false;
        QTest::newRow("data") << "data:text/html,hi" << false;
        QTest::newRow("javascript") << "javascript:alert(1)" << false;
        QTest::newRow("custom") << "whatsapp://send?phone=1" << false;
    }
    void navigation()
    {
        QFETCH(QString, url);
        QFETCH(bool, allowed);
        QCOMPARE(SpeedTestModel::allowNavigation(QUrl(url)), allowed);
    }

    void pageScript()
    {
        const QString s = SpeedTestModel::pageScript();
        // The page needs QWebChannel to reach the model's channel object, so the script has to
        // bring that library along with its own part.
        QVERIFY(s.contains("QWebChannel = function")); // qwebchannel.js first
        QVERIFY(s.contains("window.__lumora"));
    }
};

QTEST_GUILESS_MAIN(TestSpeedTest)
#include "tst_speedtest.moc"
