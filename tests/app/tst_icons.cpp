#include "fonts.h"
#include "icons.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QRawFont>
#include <QtTest>
#include <malloc.h>

namespace {

qint64 heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return qint64(m.uordblks + m.hblkhd);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT
    qint64 m_heapGrowth = 0;

private slots:
    void initTestCase()
    {
        QVERIFY(!QFontDatabase::families().isEmpty()); // the system's fonts listed first
        const qint64 before = heapInUse();
        QVERIFY(registerFonts());
        // Faces opened as text drawing opens them.
        for (const QFont::Weight w : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
            QFont f(uiFontFamily(), 14);
            f.setWeight(w);
            QVERIFY(QFontMetricsF(f).horizontalAdvance(QStringLiteral("Lumora")) > 0);
        }
        QVERIFY(QFontMetricsF(QFont(iconFontFamily(), 14)).height() > 0);
        m_heapGrowth = heapInUse() - before;
    }

    // The fonts are read where the resources hold them: the heap holds what
    // the text engine makes of them, not copies of the files (once at
    // registration and again for each face opened: 5.6 MB
    // for these four faces, against 0.8 MB read in place).
    void fontsAreReadInPlace()
    {
        qint64 files = 0;
        for (const QString &file : bundledFontFiles())
            files += QFileInfo(file).size();
        QVERIFY2(m_heapGrowth < files / 2, qPrintable(QStringLiteral("the heap grew by %1 bytes for %2 bytes of fonts")
                                                          .arg(m_heapGrowth)
                                                          .arg(files)));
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
