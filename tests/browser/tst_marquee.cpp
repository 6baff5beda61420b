// The channel name's marquee in a window: it glides only while its line is
// cut short, and a line that comes to fit while gliding goes back to its
// first letter and stays.
#include "fonts.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)

class TestMarquee : public QObject
{
    Q_OBJECT
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_marquee = nullptr;

    QQuickItem *label() const { return m_marquee->findChild<QQuickItem *>("marqueeLabel"); }
    bool gliding() const { return m_marquee->property("gliding").toBool(); }

private slots:
    void initTestCase()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        QVERIFY(registerFonts());
        m_engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&m_engine);
        component.setData("import QtQuick\nimport Lumora.Browser\n"
                          "Window { width: 400; height: 60; visible: true\n"
                          "  MarqueeText { objectName: 'marquee'; width: 120; font.pixelSize: 14 } }",
                          QUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        QVERIFY2(m_window, qPrintable(component.errorString()));
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
        m_marquee = m_window->findChild<QQuickItem *>("marquee");
        QVERIFY(m_marquee && label());
    }

    // Hovered (active) with a line of a given width against its room.
    void glidesOnlyWhenCutShort_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("glides");
        QTest::newRow("fits") << "Canal 7" << false;
        QTest::newRow("cut short") << "Canal de las noticias de la mañana y de la noche" << true;
    }
    void glidesOnlyWhenCutShort()
    {
        QFETCH(QString, text);
        QFETCH(bool, glides);
        m_marquee->setProperty("active", false);
        m_marquee->setProperty("width", 120);
        m_marquee->setProperty("text", text);
        QTRY_COMPARE(label()->x(), 0.0);
        m_marquee->setProperty("active", true);
        QCOMPARE(gliding(), glides);
        if (glides)
            QTRY_VERIFY(label()->x() < 0); // it moves, after its pause
        m_marquee->setProperty("active", false);
        QTRY_COMPARE(label()->x(), 0.0);
    }

    // The list grows wider while the pointer rests on a gliding name (the
    // panels close after a pick): the name now fits, so it returns to its
    // first letter and stays there.
    void aLineThatComesToFitStops()
    {
        m_marquee->setProperty("width", 120);
        m_marquee->setProperty("text", "Canal de las noticias de la mañana");
        m_marquee->setProperty("active", true);
        QVERIFY(gliding());
        QTRY_VERIFY(label()->x() < -5);
        m_marquee->setProperty("width", 390);
        QVERIFY(!gliding());
        QTRY_COMPARE(label()->x(), 0.0);
        QVERIFY(!gliding()); // still hovered and fitting: it stays put
        // Narrow again while hovered: it glides over the new length.
        m_marquee->setProperty("width", 100);
        QVERIFY(gliding());
        m_marquee->setProperty("active", false);
        QTRY_COMPARE(label()->x(), 0.0);
    }
};

QTEST_MAIN(TestMarquee)
#include "tst_marquee.moc"
