// The player's keyboard in a real window: which keys it takes, which it
// leaves to the focused item, and that nothing is taken without a player.
#include "keycatcher.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

// Static QML plugins have to be imported by name; without this the scene's import of
// Lumora.PlayerUi would not resolve.
Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)

static const char kScene[] = R"(
import QtQuick
import QtQuick.Controls
import Lumora.PlayerUi
Window {
    width: 400; height: 300; visible: true
    property alias field: field
    property alias sink: sink
    property alias withPlayer: loader.active
    property string fired
    property int sinkKeys: 0
    Item {
        id: sink
        focus: true
        // counts every key but the modifier keys themselves
        Keys.onPressed: (e) => { if (e.key < Qt.Key_Shift || e.key > Qt.Key_Alt) sinkKeys++; e.accepted = true }
    }
    TextField { id: field; y: 100; width: 200 }
    Loader {
        id: loader
        sourceComponent: KeyCatcher {
            onKeySpace: fired += "space;"
            onKeyLeft: fired += "left;"
            onKeyRight: fired += "right;"
            onKeyUp: fired += "up;"
            onKeyDown: fired += "down;"
            onKeyMute: fired += "mute;"
            onKeyFull: fired += "full;"
        }
    }
}
)";

// One window serves all tests, and init() resets it before each. The scene keeps two records:
// `fired` lists the player's actions in order, and `sinkKeys` counts the keys that reached the
// focused sink. Together they tell a key taken by the player from one passed on.
class TestKeyCatcher : public QObject
{
    Q_OBJECT
    QQmlApplicationEngine *m_engine = nullptr;
    // The scene's root object, which belongs to the engine and is valid only while the engine
    // lives.
    QQuickWindow *m_window = nullptr;

    QString fired() const { return m_window->property("fired").toString(); }
    int sinkKeys() const { return m_window->property("sinkKeys").toInt(); }
    // Reads one of the scene's alias properties; a name that is no alias of an item gives null.
    QQuickItem *child(const char *name) const { return m_window->property(name).value<QQuickItem *>(); }

private slots:
    void initTestCase()
    {
        m_engine = new QQmlApplicationEngine(this);
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->loadData(kScene);
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        // Key handling depends on the active focus, which an item has only in an active window, so
        // the tests wait for activation first.
        m_window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(m_window));
    }

    void init()
    {
        // Loads the KeyCatcher again after the test that removes it.
        m_window->setProperty("withPlayer", true);
        m_window->setProperty("fired", QString());
        m_window->setProperty("sinkKeys", 0);
        child("field")->setProperty("text", QString());
        // Comes last, so that each test starts with the sink focused, even after one that left the
        // focus in the text field.
        child("sink")->forceActiveFocus();
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("action"); // empty: the key goes on to the focused item
        const int none = Qt::NoModifier;
        QTest::newRow("left") << int(Qt::Key_Left) << none << "left;";
        QTest::newRow("right") << int(Qt::Key_Right) << none << "right;";
        QTest::newRow("up") << int(Qt::Key_Up) << none << "up;";
        QTest::newRow("down") << int(Qt::Key_Down) << none << "down;";
        QTest::newRow("space") << int(Qt::Key_Space) << none << "space;";
        // Control does not stop an arrow key, while the ctrl+F row below shows that it does stop a
        // letter.
        QTest::newRow("ctrl+left is still a seek") << int(Qt::Key_Left) << int(Qt::ControlModifier) << "left;";
        QTest::newRow("F") << int(Qt::Key_F) << none << "full;";
        QTest::newRow("M") << int(Qt::Key_M) << none << "mute;";
        QTest::newRow("shift+F") << int(Qt::Key_F) << int(Qt::ShiftModifier) << "full;";
        QTest::newRow("ctrl+F") << int(Qt::Key_F) << int(Qt::ControlModifier) << "";
        QTest::newRow("alt+M") << int(Qt::Key_M) << int(Qt::AltModifier) << "";
        QTest::newRow("meta+F") << int(Qt::Key_F) << int(Qt::MetaModifier) << "";
        QTest::newRow("escape") << int(Qt::Key_Escape) << none << "";
        QTest::newRow("other letter") << int(Qt::Key_G) << none << "";
    }

    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, action);
        // With a modifier, keyClick also sends the modifier's own press; the sink leaves that out,
        // so ctrl+F counts as 1 and not 2.
        QTest::keyClick(m_window, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(fired(), action);
        // A key the player takes reaches no item; any other one does.
        QCOMPARE(sinkKeys(), action.isEmpty() ? 1 : 0);
    }

    void typingIntoAFieldIsLeftAlone()
    {
        QQuickItem *field = child("field");
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        // All three are player keys elsewhere; here they must end up as the text "f m", with no
        // action fired.
        for (char c : {'f', ' ', 'm'})
            QTest::keyClick(m_window, c);
        // Left only moves the cursor in the field, so the text stays the same and no "left;" is
        // recorded.
        QTest::keyClick(m_window, Qt::Key_Left);
        QCOMPARE(field->property("text").toString(), QStringLiteral("f m"));
        QCOMPARE(fired(), QString());
    }

    // A field that keeps the focus while hidden is not being typed into.
    void aHiddenFieldLeavesTheKeysToThePlayer()
    {
        QQuickItem *field = child("field");
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        // While the field is visible this f is typed into it, which later proves that the three
        // keys after hiding added nothing to the text.
        QTest::keyClick(m_window, 'f');
        field->setVisible(false);
        for (char c : {'f', ' ', 'm'})
            QTest::keyClick(m_window, c);
        // Shown again before the checks, because a failing QCOMPARE returns at once and would
        // leave the field hidden for the tests that follow.
        field->setVisible(true);
        QCOMPARE(field->property("text").toString(), QStringLiteral("f"));
        QCOMPARE(fired(), QStringLiteral("full;space;mute;"));
    }

    void withoutAPlayerNoKeyIsTaken()
    {
        // An inactive Loader drops its item, so no KeyCatcher is left in the window.
        m_window->setProperty("withPlayer", false);
        // Each of these fires an action in keys() when the player is there; now all five must
        // reach the sink.
        const int keys[] = {Qt::Key_F, Qt::Key_M, Qt::Key_Space, Qt::Key_Left, Qt::Key_Up};
        for (int key : keys)
            QTest::keyClick(m_window, Qt::Key(key));
        QCOMPARE(fired(), QString());
        QCOMPARE(sinkKeys(), 5);
    }
};

QTEST_MAIN(TestKeyCatcher)
#include "tst_keycatcher.moc"
