#include "postergridmodel.h"
#include "remoteimages.h"
#include "textfold.h"

#include <QtTest>
#include <limits>

// The pure helpers of the browser: search folding, rating values, the grid's
// columns and the addresses pictures may load from.
class TestTextFold : public QObject
{
    Q_OBJECT
private slots:
    void folding_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("folded");
        QTest::newRow("accents, case and a trailing blank") << QString("Ñandú ") << QString("nandu");
        QTest::newRow("plain ascii") << QString("Canal 10 HD") << QString("canal 10 hd");
        QTest::newRow("tabs and no-break spaces trimmed") << QString("\t\u00a0Café\u2003") << QString("cafe");
        QTest::newRow("inner blanks kept") << QString("  EL  CAFÉ ") << QString("el  cafe");
        QTest::newRow("line breaks are not trimmed") << QString("\nabc\n") << QString("\nabc\n");
        QTest::newRow("only blanks") << QString(" \t ") << QString();
        QTest::newRow("decomposed input") << QString("Cafe\u0301") << QString("cafe");
        QTest::newRow("greek case-folds") << QString("ΣΊΣΥΦΟΣ") << QString("σισυφοσ");
        QTest::newRow("empty") << QString() << QString();
    }
    void folding()
    {
        QFETCH(QString, text);
        QFETCH(QString, folded);
        QCOMPARE(fold(text), folded);
    }

    void foldIgnoresTheLocale()
    {
        // Turkish dotted/dotless i must not change how "I" folds.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
        QCOMPARE(fold(u"İSTANBUL"), QString("istanbul"));
        QCOMPARE(fold(u"IRMAK"), QString("irmak"));
        QLocale::setDefault(before);
    }

    void ratings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("decimal point") << QString("7.5") << 7.5;
        QTest::newRow("decimal comma") << QString("7,5") << 7.5;
        QTest::newRow("integer") << QString("8") << 8.0;
        QTest::newRow("sign and exponent") << QString("-2.5e1") << -25.0;
        QTest::newRow("plus sign") << QString("+3") << 3.0;
        QTest::newRow("leading blank") << QString(" 8") << 0.0;
        QTest::newRow("trailing blank") << QString("8 ") << 0.0;
        QTest::newRow("empty") << QString() << 0.0;
        QTest::newRow("N/A") << QString("N/A") << 0.0;
        QTest::newRow("nan") << QString("nan") << 0.0;
        QTest::newRow("inf") << QString("inf") << 0.0;
        QTest::newRow("infinity") << QString("-Infinity") << 0.0;
        QTest::newRow("overflow") << QString("1e999") << 0.0;
        QTest::newRow("hex") << QString("0x10") << 0.0;
        QTest::newRow("no whole part") << QString(".5") << 0.5;
        QTest::newRow("no fraction") << QString("5.") << 5.0;
        QTest::newRow("signed, no whole part") << QString("-,5") << -0.5;
        QTest::newRow("point and exponent") << QString("5.e1") << 50.0;
        QTest::newRow("point alone") << QString(".") << 0.0;
        QTest::newRow("sign and point") << QString("+.") << 0.0;
        QTest::newRow("no mantissa") << QString("e5") << 0.0;
        QTest::newRow("two points") << QString("7.5.1") << 0.0;
        QTest::newRow("thousands comma") << QString("1,234.5") << 0.0;
        QTest::newRow("arabic digits") << QString("٧") << 0.0;
    }
    void ratings()
    {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(ratingValue(text), value);
    }

    void ratingsIgnoreTheCLocale()
    {
        // setlocale() is called by every QCoreApplication; a comma locale must not matter.
        const char *old = setlocale(LC_NUMERIC, nullptr);
        const QByteArray saved = old ? QByteArray(old) : QByteArray("C");
        setlocale(LC_NUMERIC, "de_DE.UTF-8");
        QCOMPARE(ratingValue(u"7.5"), 7.5);
        setlocale(LC_NUMERIC, saved.constData());
    }

    void columns_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("min");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("spacing");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("columnWidth");
        QTest::newRow("exact fit") << 146.0 * 4 + 16 * 3 << 130.0 << 190.0 << 16.0 << 4 << 146.0;
        QTest::newRow("one more would not fit") << 130.0 * 3 + 16 * 2 - 1 << 130.0 << 300.0 << 16.0 << 2 << (130.0 * 3 + 16 * 2 - 1 - 16) / 2;
        QTest::newRow("capped at max") << 100.0 << 40.0 << 45.0 << 10.0 << 2 << 45.0;
        QTest::newRow("narrower than one column") << 80.0 << 130.0 << 190.0 << 16.0 << 1 << 80.0;
        QTest::newRow("zero width") << 0.0 << 130.0 << 190.0 << 16.0 << 1 << 0.0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 130.0 << 190.0 << 16.0 << 1 << 0.0;
    }
    void columns()
    {
        QFETCH(double, width);
        QFETCH(double, min);
        QFETCH(double, max);
        QFETCH(double, spacing);
        QFETCH(int, count);
        QFETCH(double, columnWidth);
        const GridColumns c = gridColumns(width, min, max, spacing);
        QCOMPARE(c.count, count);
        QCOMPARE(c.width, columnWidth);
    }

    void compactArea()
    {
        QVERIFY(gridIsCompact(900, 400));
        QVERIFY(!gridIsCompact(400, 400));
        QVERIFY(!gridIsCompact(900, 420));
        QVERIFY(!gridIsCompact(300, 400));
    }

    void barFractions()
    {
        QCOMPARE(PosterGridModel::barFraction(0.5), 0.5);
        QCOMPARE(PosterGridModel::barFraction(1.7), 1.0);
        QCOMPARE(PosterGridModel::barFraction(-0.2), 0.0);
        QCOMPARE(PosterGridModel::barFraction(std::numeric_limits<double>::quiet_NaN()), -1.0);
        QCOMPARE(PosterGridModel::barFraction(std::numeric_limits<double>::infinity()), -1.0);
    }

    void pictureAddresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("loads");
        QTest::newRow("http") << QString("http://img.example.com/p/1.jpg") << true;
        QTest::newRow("https with blanks around") << QString(" https://img.example.com/1.jpg ") << true;
        QTest::newRow("upper-case scheme") << QString("HTTPS://img.example.com/1.jpg") << true;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("file") << QString("file:///etc/passwd") << false;
        QTest::newRow("qrc") << QString("qrc:/Lumora/assets/logo/Logo48.png") << false;
        QTest::newRow("resource colon") << QString(":/Lumora/assets/logo/Logo48.png") << false;
        QTest::newRow("image provider") << QString("image://theme/x") << false;
        QTest::newRow("relative path") << QString("/images/1.jpg") << false;
        QTest::newRow("no host") << QString("http:///1.jpg") << false;
        QTest::newRow("not a url") << QString("N/A") << false;
        QTest::newRow("data") << QString("data:image/png;base64,AAAA") << false;
    }
    void pictureAddresses()
    {
        QFETCH(QString, text);
        QFETCH(bool, loads);
        QCOMPARE(!RemoteImages::checkedUrl(text).isEmpty(), loads);
    }
};

QTEST_GUILESS_MAIN(TestTextFold)
#include "tst_textfold.moc"
