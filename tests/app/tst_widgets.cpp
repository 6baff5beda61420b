// The shared widgets in a real window: sizes, pressed states, the logo's
// assets and the menus, plus a screenshot of the gallery with a menu open
// (widgets.png in the test's build folder).
#include "fonts.h"

#include <QColor>
#include <QQmlApplicationEngine>
#include <QFontMetricsF>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Drives the gallery window with synthetic mouse input and checks the outcome in properties of
// items found by object name, or in grabbed pixels where properties cannot tell. initTestCase
// builds the one engine and window that the tests share, and cleanupTestCase deletes them. A
// function ending in _data supplies the rows for the test of the same name. The menu tests go
// through openMenu, which clicks and waits, and then read rows with menuOf and rowAt. Choices made
// in one test, such as the language or the sort order, stay in the window for later ones.
Q_IMPORT_QML_PLUGIN(LumoraPlugin)

class TestWidgets : public QObject
{
    Q_OBJECT

    QQmlApplicationEngine *m_engine = nullptr;
    // A root object of m_engine, which owns it: the pointer is good until the engine is deleted
    // and must not be deleted on its own.
    QQuickWindow *m_window = nullptr;

    // Searches the window's whole object tree by objectName. An unknown name gives a warning and
    // null, so callers check the result before using it.
    QQuickItem *item(const char *name) const
    {
        auto *found = m_window->findChild<QQuickItem *>(QLatin1String(name));
        if (!found)
            qWarning("no item %s", name);
        return found;
    }

    // Mouse events are sent in window coordinates, so the centre is mapped from the item to the
    // scene. A 40 x 40 item at (100, 20) in the scene gives (120, 40).
    QPoint centreOf(QQuickItem *it) const
    {
        return it->mapToScene(QPointF(it->width() / 2, it->height() / 2)).toPoint();
    }

    // The item in the window is what gets clicked; the object in its "menu" property is what
    // answers for count, opened, visible and the rows.
    static QObject *menuOf(QQuickItem *lumMenu)
    {
        return lumMenu->property("menu").value<QObject *>();
    }

    // Calls the menu's itemAt by name, through the meta-object, as the menu is held as a plain
    // QObject. The row stays null if the call fails or the index has no item.
    static QQuickItem *rowAt(QObject *menu, int index)
    {
        QQuickItem *row = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, index));
        return row;
    }

    // Tells an entry that can be chosen from a heading by its triggered() signal, inherited
    // signals included. Null counts as no row.
    static bool isMenuRow(QObject *o)
    {
        return o && o->metaObject()->indexOfSignal("triggered()") >= 0;
    }

    // Waits until the menu is open and its rows are laid out (the rows are
    // made anew on every opening and placed on the next frame).
    static void waitUntilShown(QObject *menu)
    {
        QTRY_VERIFY(menu->property("opened").toBool());
        const int last = menu->property("count").toInt() - 1;
        // The layout check below compares the last row with the first. With a single row it would
        // compare that row with itself and wait in vain, so a menu needs at least two.
        QVERIFY(last > 0);
        QTRY_VERIFY(rowAt(menu, last)->y() > rowAt(menu, 0)->y());
    }

    // Call it with the menu closed: a click on the label of an open menu closes it, and the wait
    // would then time out.
    void openMenu(QQuickItem *lumMenu)
    {
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(lumMenu));
        waitUntilShown(menuOf(lumMenu));
    }

private slots:
    void initTestCase()
    {
        // The style has to be chosen before any QML that uses Qt Quick Controls is loaded. The
        // fonts are registered ahead of the load as well, so that the first layout can already use
        // them.
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(registerFonts());
        m_engine = new QQmlApplicationEngine(this);
        // The module's files live under qrc:/Lumora.
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->load(QUrl::fromLocalFile(QStringLiteral(GALLERY_QML)));
        // load() returns nothing, so an empty list of root objects is the sign that the QML failed
        // to load.
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Clicks and grabs in the tests need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_window));
    }

    void themeColours_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("hex");
        // The hex digits are in lower case because QColor::name() writes them so and the strings
        // are compared exactly.
        const char *rows[][2] = {
            {"bg", "#130923"},   {"side", "#170d26"},    {"card", "#1e1033"},  {"cardOn", "#2a1452"},
            {"line", "#3b2766"}, {"line2", "#2a1c42"},   {"text", "#f5f0ff"},  {"soft", "#dcd2f0"},
            {"muted", "#bbadd9"}, {"primary", "#7c3aed"}, {"gold", "#ffb61e"}, {"gold2", "#ffd27a"},
            {"danger", "#ff6b7a"},
        };
        for (const auto &r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1]);
    }

    void themeColours()
    {
        QFETCH(QString, name);
        QFETCH(QString, hex);
        QObject *theme = m_window->property("theme").value<QObject *>();
        QVERIFY(theme);
        const QColor c = theme->property(name.toLatin1()).value<QColor>();
        // The name is taken with its alpha, so a translucent colour fails too: "#130923" is
        // expected as "#ff130923". A property that does not exist reads as black, which no row
        // expects.
        QCOMPARE(c.name(QColor::HexArgb), QStringLiteral("#ff") + hex.mid(1));
    }

    void buttons_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<qreal>("padding");
        QTest::addColumn<QString>("labelColor");
        QTest::addColumn<qreal>("pressedOpacity");
        // Values must have the exact type of their column, hence 50.0 and not 50 for a qreal.
        QTest::newRow("primary") << "primary" << 16 << 50.0 << 22.0 << "#ffffff" << 0.85;
        QTest::newRow("primary, text only") << "primaryPlain" << 16 << 50.0 << 22.0 << "#ffffff" << 0.85;
        QTest::newRow("ghost") << "ghost" << 15 << 44.0 << 16.0 << "#f5f0ff" << 0.8;
        QTest::newRow("ghost, danger") << "danger" << 15 << 44.0 << 16.0 << "#ffb4bf" << 0.8;
    }

    void buttons()
    {
        QFETCH(QString, name);
        QFETCH(int, pixelSize);
        QFETCH(qreal, height);
        QFETCH(qreal, padding);
        QFETCH(QString, labelColor);
        QFETCH(qreal, pressedOpacity);

        QQuickItem *button = item(name.toLatin1());
        QVERIFY(button);
        const QFont font = button->property("font").value<QFont>();
        QCOMPARE(font.pixelSize(), pixelSize);
        QCOMPARE(font.weight(), QFont::DemiBold);
        QCOMPARE(font.family(), uiFontFamily());
        QCOMPARE(button->height(), height);
        QCOMPARE(button->property("leftPadding").toReal(), padding);
        QCOMPARE(button->property("rightPadding").toReal(), padding);
        // As wide as the label and its margins: no width of its own.
        auto *content = button->property("contentItem").value<QQuickItem *>();
        // The lower bound keeps an empty label from passing the width check below. With a label 60
        // wide and a padding of 22, the button must be 60 + 2 * 22 = 104 wide.
        QVERIFY(content && content->implicitWidth() > 20);
        QCOMPARE(button->width(), content->implicitWidth() + 2 * padding);
        QCOMPARE(button->property("labelColor").value<QColor>().name(), labelColor);

        QCOMPARE(button->opacity(), 1.0);
        const QPoint at = centreOf(button);
        // Press and release are sent apart because the pressed look lasts only between them. The
        // opacity is polled both times, so a gradual change passes as well as a sudden one.
        QTest::mousePress(m_window, Qt::LeftButton, {}, at);
        QTRY_COMPARE(button->opacity(), pressedOpacity);
        QTest::mouseRelease(m_window, Qt::LeftButton, {}, at);
        QTRY_COMPARE(button->opacity(), 1.0);
    }

    void logos_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("width");
        QTest::addColumn<qreal>("height");
        QTest::addColumn<QString>("asset");
        // Width over height of the logo, about 1.571. A height of 40 gives a width of 62.8 and
        // expects Logo64, a height of 28 gives 44.0 and expects Logo48, and a width of 150 gives a
        // height of 95.5.
        const qreal r = 795.0 / 506.0;
        QTest::newRow("no size") << "logoDefault" << 40 * r << 40.0 << "Logo64";
        QTest::newRow("height 40, same as no size") << "logoHeight40" << 40 * r << 40.0 << "Logo64";
        QTest::newRow("height 28") << "logoHeight28" << 28 * r << 28.0 << "Logo48";
        QTest::newRow("width 150") << "logo150" << 150.0 << 150 / r << "Logo160";
        QTest::newRow("width 260 wins over height") << "logo260" << 260.0 << 260 / r << "Logo320";
    }

    void logos()
    {
        QFETCH(QString, name);
        QFETCH(qreal, width);
        QFETCH(qreal, height);
        QFETCH(QString, asset);
        QQuickItem *logo = item(name.toLatin1());
        QVERIFY(logo);
        // One side is derived from the ratio and may round differently, so a millionth of a pixel
        // is allowed.
        QVERIFY(qAbs(logo->width() - width) < 1e-6);
        QVERIFY(qAbs(logo->height() - height) < 1e-6);
        QCOMPARE(logo->property("asset").toString(), asset);
        const QList<QQuickItem *> kids = logo->childItems();
        QCOMPARE(kids.size(), 1);
        QTRY_COMPARE(kids.first()->property("status").toInt(), 1); // Image.Ready
        QCOMPARE(kids.first()->property("source").toUrl().fileName(), asset + ".png");
    }

    // The logo's assets fade to nothing at their edges, so smoothing the
    // edges of the drawn picture (a separate, costlier program of the
    // renderer) would change no pixel worth seeing: drawn with and without it,
    // every logo of the gallery looks the same, at whole and at fractional
    // positions and sizes.
    void logoEdgesNeedNoSmoothing()
    {
        const QStringList names{"logoDefault", "logoHeight40", "logoHeight28", "logo150", "logo260"};
        QList<QQuickItem *> pictures;
        for (const QString &name : names) {
            QQuickItem *logo = item(name.toLatin1());
            QVERIFY(logo);
            QQuickItem *picture = logo->childItems().value(0);
            QVERIFY(picture);
            // Both conditions give the comparison its meaning: a picture not yet loaded would be
            // blank in both grabs, and one already smoothed would be the same in both.
            QTRY_COMPARE(picture->property("status").toInt(), 1);
            QCOMPARE(picture->property("antialiasing").toBool(), false);
            pictures << picture;
        }
        const QImage plain = m_window->grabWindow();
        for (QQuickItem *p : pictures)
            p->setProperty("antialiasing", true);
        const QImage smoothed = m_window->grabWindow();
        // Put back at once, so that later tests and their screenshot see the gallery as it was
        // loaded.
        for (QQuickItem *p : pictures)
            p->setProperty("antialiasing", false);
        // Items are measured in logical pixels and the grab in device pixels: at a ratio of 2, an
        // edge at 10 is found at pixel 20.
        const qreal dpr = m_window->effectiveDevicePixelRatio();
        int worst = 0;
        for (QQuickItem *p : pictures) {
            // Two pixels more on each side take in what smoothing may draw just outside the
            // picture.
            const QRect r = p->mapRectToScene(QRectF(0, 0, p->width(), p->height())).toAlignedRect().adjusted(-2, -2, 2, 2);
            for (int y = int(r.top() * dpr); y <= int(r.bottom() * dpr); ++y)
                for (int x = int(r.left() * dpr); x <= int(r.right() * dpr); ++x) {
                    const QColor a = plain.pixelColor(x, y), b = smoothed.pixelColor(x, y);
                    // Keeps the largest difference in a single channel, not a sum: (10, 20, 30)
                    // against (12, 20, 25) counts as 5.
                    worst = qMax(worst, qMax(qAbs(a.red() - b.red()), qMax(qAbs(a.green() - b.green()), qAbs(a.blue() - b.blue()))));
                }
        }
        qInfo("largest difference in a colour channel: %d of 255", worst);
        QVERIFY2(worst <= 6, qPrintable(QString::number(worst)));
    }

    void menuWithTitleAndSubmenus()
    {
        QQuickItem *lumMenu = item("settingsMenu");
        QVERIFY(lumMenu);
        // Drawn as its label alone, at the label's size.
        QCOMPARE(lumMenu->width(), 40.0);
        QCOMPARE(lumMenu->height(), 40.0);

        openMenu(lumMenu);
        QObject *menu = menuOf(lumMenu);
        // Heading, separator, then one row per item.
        QCOMPARE(menu->property("count").toInt(), 5);
        QQuickItem *heading = rowAt(menu, 0);
        QVERIFY(!isMenuRow(heading));
        QCOMPARE(heading->property("text").toString(), QString("Settings"));

        // The heading and the separator take indices 0 and 1, so the items start at 2.
        QQuickItem *language = rowAt(menu, 2);
        QQuickItem *update = rowAt(menu, 3);
        QQuickItem *signOut = rowAt(menu, 4);
        QCOMPARE(language->property("text").toString(), QString("Language: English"));
        QCOMPARE(language->property("iconName").toString(), QString("globe"));
        QCOMPARE(update->property("text").toString(), QString("Automatic update"));
        QCOMPARE(signOut->property("text").toString(), QString("Sign out"));
        QCOMPARE(signOut->property("destructive").toBool(), true);
        QCOMPARE(signOut->property("iconName").toString(), QString("rectangle.portrait.and.arrow.right"));

        // A destructive child is an ordinary entry inside a submenu.
        auto *updateMenu = update->property("subMenu").value<QObject *>();
        QVERIFY(updateMenu);
        QCOMPARE(updateMenu->property("count").toInt(), 2);
        QCOMPARE(rowAt(updateMenu, 1)->property("destructive").toBool(), false);

        // Open the language submenu and grab the window for a person to look at.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(language));
        auto *languageMenu = language->property("subMenu").value<QObject *>();
        waitUntilShown(languageMenu);
        // English is the current language and stands at index 1; the other entry has no icon.
        QCOMPARE(rowAt(languageMenu, 1)->property("iconName").toString(), QString("checkmark"));
        QCOMPARE(rowAt(languageMenu, 0)->property("iconName").toString(), QString());
        const QImage shot = m_window->grabWindow();
        QVERIFY(!shot.isNull());
        QVERIFY(shot.save(QStringLiteral(SHOT_DIR "/widgets.png")));

        // Choosing a child runs its action and closes the menus.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(rowAt(languageMenu, 0)));
        // Compared without waiting: the action must have run by the time the click returns.
        // Closing may take longer, and it has to be over before the menu is opened again.
        QCOMPARE(m_window->property("lang").toString(), QString("es"));
        QTRY_VERIFY(!menu->property("visible").toBool());

        // Items are read again when the menu opens.
        openMenu(lumMenu);
        // The row is fetched anew, since the pointers from the first opening belong to rows that
        // have been replaced.
        QCOMPARE(rowAt(menu, 2)->property("text").toString(), QString("Language: Español"));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(rowAt(menu, 4)));
        QCOMPARE(m_window->property("lastChoice").toString(), QString("signout"));
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    void menuWithoutTitleFromPlainObjects()
    {
        QQuickItem *lumMenu = item("sortMenu");
        QVERIFY(lumMenu);
        openMenu(lumMenu);
        QObject *menu = menuOf(lumMenu);
        QCOMPARE(menu->property("count").toInt(), 3);
        QVERIFY(isMenuRow(rowAt(menu, 0))); // no heading line
        // Without a title there is no heading or separator, so the items start at index 0. The
        // current choice is marked in the text itself here, not by an icon.
        QCOMPARE(rowAt(menu, 0)->property("text").toString(), QString("Original"));
        QCOMPARE(rowAt(menu, 1)->property("text").toString(), QString("\u2713 A-Z"));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(rowAt(menu, 2)));
        QCOMPARE(m_window->property("sort").toInt(), 2);
        QTRY_VERIFY(!menu->property("visible").toBool());

        openMenu(lumMenu);
        QCOMPARE(rowAt(menu, 2)->property("text").toString(), QString("\u2713 Z-A"));
        // The label closes the open menu; a click elsewhere does too.
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(lumMenu));
        QTRY_VERIFY(!menu->property("visible").toBool());
        openMenu(lumMenu);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, QPoint(m_window->width() - 5, m_window->height() - 5));
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    // Numbers laid out with digits of equal width: texts that differ only in
    // their digits take the same width, whatever the digits.
    void evenDigits_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("pixelSize");
        QTest::addColumn<bool>("bold");
        QTest::newRow("clock") << "11:11" << "08:40" << 20 << true;
        QTest::newRow("big clock") << "21:17" << "00:00" << 62 << true;
        QTest::newRow("date") << "Mié 11 Dic" << "Mié 28 Dic" << 13 << false;
        QTest::newRow("play time") << "-1:11:11" << "-8:08:08" << 13 << true;
        QTest::newRow("volume") << "11 %" << "80 %" << 12 << true;
    }
    void evenDigits()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(int, pixelSize);
        QFETCH(bool, bold);
        QQmlComponent component(m_engine);
        // Made from a string with the shared engine, whose import path lets it find the Lumora
        // module. If that fails, create() gives null and the check below prints the component's
        // errors.
        component.setData(QStringLiteral("import QtQuick\nimport Lumora\nEvenDigits { font.family: Theme.fontFamily }").toUtf8(), QUrl());
        std::unique_ptr<QObject> made(component.create());
        auto *text = qobject_cast<QQuickItem *>(made.get());
        QVERIFY2(text, qPrintable(component.errorString()));
        // The item's own font is changed and written back whole, which keeps its family.
        QFont font = text->property("font").value<QFont>();
        font.setPixelSize(pixelSize);
        font.setBold(bold);
        text->setProperty("font", font);
        const auto widthOf = [text](const QString &value) {
            text->setProperty("text", value);
            // The item is in no window, so no frame comes to lay it out; without this call the
            // width could still be the previous text's.
            QMetaObject::invokeMethod(text, "forceLayout");
            return text->implicitWidth();
        };
        const qreal width = widthOf(first);
        QVERIFY(width > 0);
        QCOMPARE(widthOf(second), width);
        // The same texts drawn as one proportional line differ: the cells are what keeps them even.
        QFontMetricsF metrics(font);
        // Guards the test itself: in a font whose digits are all equally wide, the widths above
        // would match without any cells.
        QVERIFY(metrics.horizontalAdvance(first) != metrics.horizontalAdvance(second));
    }

    // A spinner draws in its own colour, not in the window palette's faint
    // dark colour that the style's indicator takes.
    void spinnersShowTheirColour_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("colour");
        QTest::newRow("muted by default") << "mutedSpinner" << "muted";
        QTest::newRow("primary") << "primarySpinner" << "primary";
    }
    void spinnersShowTheirColour()
    {
        QFETCH(QString, name);
        QFETCH(QString, colour);
        QQuickItem *spinner = item(name.toLatin1().constData());
        QVERIFY(spinner);
        const QColor want = m_window->property("theme").value<QObject *>()->property(colour.toLatin1()).value<QColor>();
        const QColor bg = m_window->property("theme").value<QObject *>()->property("bg").value<QColor>();
        const QRectF r = spinner->mapRectToScene(QRectF(0, 0, spinner->width(), spinner->height()));
        // Sum of the three channel differences, from 0 to 765. The primary colour is 105 + 49 +
        // 202 = 356 from the background, so even at half opacity, about 178 off, it passes the
        // limit of 150.
        auto dist = [](const QColor &a, const QColor &b) {
            return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
        };
        // The dots fade in turn as they go round: some stand well off the
        // background (the faint palette colour never does), and the most
        // opaque one is the colour itself.
        int bright = 0;
        int nearest = 765;
        // The lambda is called on the spot, and the macro evaluates it again on each try, so every
        // try grabs a new frame. The counters live outside because the message reads them too, and
        // are therefore reset at the start.
        QTRY_VERIFY2_WITH_TIMEOUT(
            [&] {
                const QImage shot = m_window->grabWindow().copy(r.toAlignedRect());
                bright = 0;
                nearest = 765;
                for (int y = 0; y < shot.height(); ++y)
                    for (int x = 0; x < shot.width(); ++x) {
                        const QColor c = shot.pixelColor(x, y);
                        if (dist(c, bg) > 150)
                            ++bright;
                        nearest = std::min(nearest, dist(c, want));
                    }
                return bright >= 10 && nearest < 60;
            }(),
            qPrintable(QString("%1 bright pixels, nearest %2 off the colour").arg(bright).arg(nearest)), 10000);
    }

    // A long list comes as a model: only the rows in view are made, and a
    // pick names its row.
    void menuOfManyRows()
    {
        QQuickItem *lumMenu = item("rowsMenu");
        QVERIFY(lumMenu);
        openMenu(lumMenu);
        QObject *menu = menuOf(lumMenu);
        // The 5000 rows sit in one list that counts as a single menu row.
        QCOMPARE(menu->property("count").toInt(), 3); // heading, line, the list
        QQuickItem *list = rowAt(menu, 2);
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), 5000);
        QQuickItem *content = list->property("contentItem").value<QQuickItem *>();
        QTRY_VERIFY(content && !content->childItems().isEmpty());
        QVERIFY(content->childItems().size() < 100);
        QQuickItem *second = nullptr;
        // Found by text, because the order of child items need not be the order of rows and the
        // content item may hold other children. "Category 1" is row 1 counting from 0, the number
        // expected in "picked".
        for (QQuickItem *row : content->childItems())
            if (row->property("text").toString() == "Category 1")
                second = row;
        QVERIFY(second);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centreOf(second));
        QCOMPARE(m_window->property("picked").toInt(), 1);
        QTRY_VERIFY(!menu->property("visible").toBool());
    }

    void cleanupTestCase()
    {
        // Takes the window with it while the application still runs. Deleting a child also removes
        // it from its parent, so the test object does not delete it again.
        delete m_engine;
    }
};

// Creates the GUI application that a window needs. The include after it brings in the generated
// meta-object code, as the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestWidgets)
#include "tst_widgets.moc"
