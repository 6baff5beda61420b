/*
 * Checks how the language is chosen, switched and stored, and that the string table is complete in
 * Spanish and English. A Lang built from a Prefs file and a list of preferred languages also sets
 * the language that the free function t() reads, so tests of t() with real keys build their own
 * Lang first. The table tests pass the language explicitly and do not depend on that shared state.
 * The last test follows a switch through live QML bindings.
 */
#include "appconfig.h"
#include "l10n.h"
#include "lang.h"
#include "prefs.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

class TestLang : public QObject
{
    Q_OBJECT
private slots:
    void languageChosenAtStart_data()
    {
        // A stored value wins over the preferred languages, even one that is neither "es" nor
        // "en". Without one, the first preferred language decides: "pt-BR" followed by "en-US"
        // gives Spanish.
        QTest::addColumn<QVariant>("stored"); // a string, or invalid for none
        QTest::addColumn<QStringList>("preferred");
        QTest::addColumn<QString>("code");
        QTest::newRow("stored en") << QVariant("en") << QStringList{"es-AR"} << "en";
        QTest::newRow("stored stray value") << QVariant("fr") << QStringList{"en-US"} << "fr";
        QTest::newRow("en-GB") << QVariant() << QStringList{"en-GB", "es"} << "en";
        QTest::newRow("pt-BR") << QVariant() << QStringList{"pt-BR", "en-US"} << "es";
        QTest::newRow("no languages") << QVariant() << QStringList{} << "es";
    }
    void languageChosenAtStart()
    {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, preferred);
        QFETCH(QString, code);
        // A new directory for each row keeps a stored choice from reaching the next one. It is
        // declared before prefs so that it is removed after prefs is gone.
        QTemporaryDir tmp;
        Prefs prefs(tmp.filePath("prefs.ini"));
        if (stored.isValid())
            prefs.setString("lum.lang", stored.toString());
        Lang lang(prefs, preferred);
        QCOMPARE(lang.code(), code);
        // The choice made at start is not stored.
        QCOMPARE(prefs.contains("lum.lang"), stored.isValid());
        // A stored "fr" stays as the code but shows Spanish texts, since only "en" selects
        // English.
        QCOMPARE(t("pl.of"), QString(code == "en" ? "of" : "de"));
    }

    void toggleSwitchesAndStores()
    {
        QTemporaryDir tmp;
        Prefs prefs(tmp.filePath("prefs.ini"));
        // Starting from "fr" shows that a toggle goes to "en" from a stray value, and that the
        // next one goes to "es" instead of back to "fr".
        prefs.setString("lum.lang", "fr");
        Lang lang(prefs, {"en-US"});
        QCOMPARE(lang.t("home.live"), QString("TV en vivo"));
        QSignalSpy changed(&lang, &Lang::codeChanged);

        lang.toggle();
        QCOMPARE(lang.code(), QString("en"));
        QCOMPARE(prefs.string("lum.lang", ""), QString("en"));
        QCOMPARE(t("home.live"), QString("Live TV"));
        lang.toggle();
        QCOMPARE(prefs.string("lum.lang", ""), QString("es"));
        QCOMPARE(t("home.live"), QString("TV en vivo"));
        QCOMPARE(changed.count(), 2);
    }

    void missingKeyYieldsTheKey()
    {
        QCOMPARE(t("no.such.key"), QString("no.such.key"));
        QCOMPARE(t(""), QString(""));
        QCOMPARE(L10n::text("cancel", true), QString("Cancel"));
    }

    void tableIsComplete()
    {
        const auto &table = L10n::strings();
        // This total is the sum of the counts per area below, so adding or removing a key means
        // changing both.
        QCOMPARE(table.size(), 224);
        QMap<QString, int> perArea;
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            QVERIFY2(!it->es.isEmpty() && !it->en.isEmpty(), qPrintable(it.key()));
            // The area is the part before the first dot: "cats.all.live" counts under "cats". A
            // key without a dot, such as "cancel", is an area of its own.
            perArea[it.key().section('.', 0, 0)]++;
            // Both languages carry the same placeholders.
            for (const char *token : {"%d", "%@"})
                QVERIFY2(it->es.count(token) == it->en.count(token), qPrintable(it.key()));
        }
        const QMap<QString, int> expected{
            {"login", 16}, {"acc", 13}, {"cancel", 1}, {"home", 21}, {"player", 3}, {"menu", 5},  {"cats", 7},
            {"search", 4}, {"empty", 4}, {"live", 4},  {"intro", 1}, {"fav", 3},    {"vod", 10}, {"pl", 43},
            {"msg", 12},   {"sort", 7},  {"ago", 5},   {"upd", 4},   {"acct", 29},  {"sp", 30},
            {"save", 1},   {"dl", 1}};
        QCOMPARE(perArea, expected);

        // Keys that screens compose at run time.
        for (const QString section : {"live", "movies", "series"})
            for (const QString prefix : {"home.", "cats.all.", "search."})
                QVERIFY2(table.contains(prefix + section), qPrintable(prefix + section));
        // A missing key is not an error at run time, because the lookup returns the key itself and
        // the screen would show it.
        for (const QString k : {"number", "original", "az", "za", "recent", "rating"})
            QVERIFY(table.contains("sort." + k));
        for (const QString k : {"day", "week", "manual"})
            QVERIFY(table.contains("upd." + k));

        // The platform engine is the desktop's own media framework.
        QCOMPARE(L10n::text("player.apple", false), QString("Sistema"));
        QCOMPARE(L10n::text("player.apple", true), QString("System"));
        // The connection tip quotes the first word of the good verdict.
        for (bool en : {false, true}) {
            // Rewording the first word of the verdict therefore means rewording the tip in the
            // same language, where it stands in straight double quotes.
            const QString word = L10n::text("sp.v.ok", en).section(' ', 0, 0);
            QVERIFY(L10n::text("sp.tip.ok", en).contains('"' + word + '"'));
        }
        // "or renew at" is followed by the operator's address, the build's one
        // text (by default the panel's host and port).
        const QString web = AppConfig::fromBuild().webAddress;
        // authority() leaves out the scheme and path but keeps a port that the address spells out.
        QCOMPARE(web, QUrl(AppConfig::fromBuild().panelBase).authority().toLower());
        QCOMPARE(L10n::text("acct.web", false), "o renová en " + web);
        QCOMPARE(L10n::text("acct.web", true), "or renew at " + web);
    }

    void placeholdersAreFilledAsPlainText()
    {
        QCOMPARE(L10n::withNumber(L10n::text("ago.days", false), 1234567), QString("hace 1234567 días"));
        // Every "%@" is replaced, and a "%d" inside the inserted text stays as it is. Numbers go
        // in without digit grouping, and a text with no token comes back unchanged.
        QCOMPARE(L10n::withText("%@ and %@", "a%d"), QString("a%d and a%d"));
        QCOMPARE(L10n::withNumber("no token", 5), QString("no token"));
    }

    void qmlBindingsFollowALanguageSwitch()
    {
        QTemporaryDir tmp;
        Prefs prefs(tmp.filePath("prefs.ini"));
        ManualClock clock;
        Lang lang(prefs, {"es"}, &clock);
        QQmlEngine engine;
        // The context property must exist before the component is created, or its bindings could
        // not find lang. The engine does not own the object; lang is declared first so that it
        // outlives the engine and its bindings.
        engine.rootContext()->setContextProperty("lang", &lang);
        QQmlComponent c(&engine);
        // A binding follows the properties it reads, not what a method reads inside. The comma
        // expression for day reads lang.code just to be evaluated again when the language changes,
        // then yields the date text.
        c.setData("import QtQml\n"
                  "QtObject {\n"
                  "  property date when: new Date(0)\n"
                  "  property string title: lang.tr[\"home.live\"]\n"
                  "  property string of: lang.tr[\"pl.of\"]\n"
                  "  property string day: (lang.code, lang.date(when))\n"
                  "  property string none: lang.dateTime(undefined)\n"
                  "}",
                  QUrl());
        // create() returns null when the QML has errors, and the caller owns the object it
        // returns.
        std::unique_ptr<QObject> o(c.create());
        QVERIFY2(o, qPrintable(c.errorString()));
        QCOMPARE(o->property("title").toString(), QString("TV en vivo"));
        QCOMPARE(o->property("none").toString(), QString("\u2014"));
        // Only a difference is checked later, because the local zone decides whether instant 0
        // falls on January 1, 1970 or the day before.
        const QString spanishDay = o->property("day").toString();

        lang.toggle();
        QCOMPARE(o->property("title").toString(), QString("Live TV"));
        QCOMPARE(o->property("of").toString(), QString("of"));
        QVERIFY(o->property("day").toString() != spanishDay);
    }
};

QTEST_GUILESS_MAIN(TestLang)
#include "tst_lang.moc"
