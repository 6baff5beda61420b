// Every text of the interface, in both languages, and the player's volume
// toasts have a glyph for each character in the fonts the program draws
// with: the bundled UI font and, for what it lacks (the toasts' speakers),
// the fonts it falls back to. A character without one shows as a box.
#include "fonts.h"
#include "l10n.h"
#include "playerformat.h"

#include <QFont>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QRawFont>
#include <QTextLayout>
#include <QtTest>

class TestGlyphs : public QObject
{
    Q_OBJECT

    // The characters of `text` drawn as no glyph, with the text's font for
    // each weight the screens use.
    static QStringList missing(const QString &text)
    {
        QStringList out;
        for (QFont::Weight weight : {QFont::Normal, QFont::DemiBold, QFont::Bold}) {
            QFont font(uiFontFamily());
            font.setPixelSize(14);
            font.setWeight(weight);
            // Line breaks split the text into lines; they have no glyph of their own.
            for (const QString &line : text.split(QLatin1Char('\n'))) {
                QTextLayout layout(line, font);
                layout.beginLayout();
                while (layout.createLine().isValid()) {
                }
                layout.endLayout();
                qsizetype drawn = 0;
                for (const QGlyphRun &run : layout.glyphRuns()) {
                    const QList<quint32> glyphs = run.glyphIndexes();
                    drawn += glyphs.size();
                    if (glyphs.contains(0u))
                        out << QStringLiteral("a box in \"%1\" (%2, weight %3)")
                                   .arg(line, run.rawFont().familyName())
                                   .arg(int(weight));
                }
                if (drawn == 0 && !line.trimmed().isEmpty())
                    out << QStringLiteral("nothing drawn of \"%1\"").arg(line);
            }
        }
        out.removeDuplicates();
        return out;
    }

private slots:
    void initTestCase() { QVERIFY(registerFonts()); }

    void everyTextHasItsGlyphs_data()
    {
        QTest::addColumn<QString>("text");
        const auto &table = L10n::strings();
        for (auto it = table.cbegin(); it != table.cend(); ++it) {
            QTest::newRow(qPrintable(QStringLiteral("es ") + it.key())) << it->es;
            QTest::newRow(qPrintable(QStringLiteral("en ") + it.key())) << it->en;
        }
        for (bool english : {false, true}) {
            const char *lang = english ? "en" : "es";
            const QString mute = L10n::text(QStringLiteral("pl.mute"), english);
            const QString vol = L10n::text(QStringLiteral("pl.vol"), english);
            QTest::newRow(qPrintable(QStringLiteral("%1 toast muted").arg(lang)))
                << volumeToast(true, mute, vol, QStringLiteral("50 %"));
            QTest::newRow(qPrintable(QStringLiteral("%1 toast volume").arg(lang)))
                << volumeToast(false, mute, vol, QStringLiteral("50 %"));
        }
    }
    void everyTextHasItsGlyphs()
    {
        QFETCH(QString, text);
        const QStringList gaps = missing(text);
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QStringLiteral("; "))));
    }
};

QTEST_MAIN(TestGlyphs)
#include "tst_glyphs.moc"
