/*
 * Checks how a requested width or height becomes the logo's frame and which image asset is picked
 * for it. The table drives the C++ calculation directly; a second test goes through the QML-facing
 * wrapper, and the last one opens the bundled images to see that they match the sizes and
 * proportion the calculation relies on.
 */
#include "logo.h"

#include <QImage>
#include <QtTest>
#include <cmath>
#include <limits>
#include <optional>

using OptReal = std::optional<double>;
// Test data columns store values by metatype, and the optional lets a row leave a width or height
// out.
Q_DECLARE_METATYPE(OptReal)

class TestLogo : public QObject
{
    Q_OBJECT
private slots:
    void frameAndAsset_data()
    {
        QTest::addColumn<OptReal>("width");
        QTest::addColumn<OptReal>("height");
        QTest::addColumn<double>("frameWidth");
        QTest::addColumn<double>("frameHeight");
        QTest::addColumn<QString>("asset");

        // The rows fit one rule: take the smallest asset at least 0.94 times as wide as the frame,
        // or the largest if none is. Width 51 needs 47.94 and gets 48; width 51.1 needs 48.03 and
        // gets 64.
        const double r = 795.0 / 506.0;
        const OptReal none;
        QTest::newRow("no size: 40 high") << none << none << 40 * r << 40.0 << "Logo64";
        QTest::newRow("height 40 as no size") << none << OptReal(40) << 40 * r << 40.0 << "Logo64";
        QTest::newRow("width 260") << OptReal(260) << none << 260.0 << 260 / r << "Logo320";
        QTest::newRow("width 500: largest, stretched") << OptReal(500) << none << 500.0 << 500 / r << "Logo400";
        QTest::newRow("width wins over height") << OptReal(100) << OptReal(300) << 100.0 << 100 / r << "Logo120";
        QTest::newRow("width 51 still 48") << OptReal(51) << none << 51.0 << 51 / r << "Logo48";
        // The exact boundary must not tip over to the next size through floating-point rounding.
        QTest::newRow("width 48/0.94 exactly") << OptReal(48 / 0.94) << none << 48 / 0.94 << 48 / 0.94 / r << "Logo48";
        QTest::newRow("width 51.1 takes 64") << OptReal(51.1) << none << 51.1 << 51.1 / r << "Logo64";
        QTest::newRow("width 150 takes 160") << OptReal(150) << none << 150.0 << 150 / r << "Logo160";
        QTest::newRow("height 28") << none << OptReal(28) << 28 * r << 28.0 << "Logo48";
        // Zero is a size that was given, so the frame is empty; a negative or NaN value counts as
        // not given.
        QTest::newRow("width 0") << OptReal(0) << none << 0.0 << 0.0 << "Logo48";
        QTest::newRow("NaN width counts as absent")
            << OptReal(std::numeric_limits<double>::quiet_NaN()) << OptReal(80) << 80 * r << 80.0 << "Logo120";
        QTest::newRow("negative height counts as absent") << none << OptReal(-5) << 40 * r << 40.0 << "Logo64";
    }

    void frameAndAsset()
    {
        QFETCH(OptReal, width);
        QFETCH(OptReal, height);
        QFETCH(double, frameWidth);
        QFETCH(double, frameHeight);
        QFETCH(QString, asset);

        const Logo::Frame f = Logo::frame(width, height);
        QVERIFY2(std::abs(f.width - frameWidth) < 1e-9, qPrintable(QString::number(f.width)));
        QVERIFY2(std::abs(f.height - frameHeight) < 1e-9, qPrintable(QString::number(f.height)));
        QCOMPARE(Logo::assetName(f.assetSize), asset);
    }

    void qmlFrameReadsUndefinedAsAbsent()
    {
        // Height 260 makes the frame about 408.5 wide; 0.94 of that is about 384, hence the 400
        // asset.
        const QVariantMap m = LogoSizing::frame(QVariant(), QVariant(260));
        QCOMPARE(m.value("asset").toString(), QString("Logo400"));
        QCOMPARE(m.value("source").toUrl(), QUrl("qrc:/Lumora/assets/logo/Logo400.png"));
        QVERIFY(std::abs(m.value("height").toDouble() - 260) < 1e-9);
    }

    // Every asset ships, is as wide as its name says and keeps the logo's
    // proportion (height rounded to whole pixels).
    void assetsShipInTheirSizes()
    {
        for (int size : Logo::kAssetSizes) {
            // QImage opens resource paths, not qrc URLs, so the scheme is cut and the colon kept.
            const QString path = Logo::assetUrl(size).toString().mid(3); // "qrc:/..." → ":/..."
            QImage image(path);
            QVERIFY2(!image.isNull(), qPrintable(path));
            QCOMPARE(image.width(), size);
            // At 64 wide, the proportion 795:506 gives a height of 40.7, stored as 41 pixels.
            QVERIFY2(std::abs(image.height() - size / Logo::kAspect) <= 0.5, qPrintable(path));
            QVERIFY(image.hasAlphaChannel());
        }
    }
};

QTEST_GUILESS_MAIN(TestLogo)
#include "tst_logo.moc"
