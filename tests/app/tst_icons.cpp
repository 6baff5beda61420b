#include "fonts.h"
#include "icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QRawFont>
#include <QtTest>

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(registerFonts());
    }

    void fontsComeFromTheResources()
    {
        for (const QString &file : bundledFontFiles())
            QVERIFY2(QFile::exists(file), qPrintable(file));
        QCOMPARE(QGuiApplication::font().family(), uiFontFamily());
        QVERIFY(QFontDatabase::families().contains(iconFontFamily()));
        // The UI font has the weights the screens draw with.
        const QStringList styles = QFontDatabase::styles(uiFontFamily());
        for (const char *style : {"Regular", "Medium", "Semi Bold", "Bold"})
            QVERIFY2(styles.contains(QLatin1String(style)), style);
    }

    // Every symbol name in the table draws a glyph that the bundled icon
    // font really has.
    void everyNameResolvesToAGlyphOfTheFont()
    {
        QFile file(QStringLiteral(":/Lumora/assets/fonts/materialdesignicons-webfont.ttf"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QRawFont font(file.readAll(), 24);
        QVERIFY(font.isValid());
        QCOMPARE(font.familyName(), Icons::family());

        const QStringList names = Icons::names();
        QVERIFY(names.size() > 60);
        QCOMPARE(QSet<QString>(names.begin(), names.end()).size(), names.size());
        for (const QString &name : names) {
            const char32_t cp = Icons::codePoint(name);
            QVERIFY2(cp >= 0xF000, qPrintable(name));
            QVERIFY2(font.supportsCharacter(cp), qPrintable(name));
            const QString glyph = Icons::glyph(name);
            QCOMPARE(glyph.toUcs4(), QList<uint>{uint(cp)});
        }
    }

    void unknownNamesDrawNothing()
    {
        QVERIFY(!Icons::has(QStringLiteral("no.such.symbol")));
        QCOMPARE(Icons::glyph(QStringLiteral("no.such.symbol")), QString());
        QCOMPARE(Icons::glyph(QString()), QString());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
