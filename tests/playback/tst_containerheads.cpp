// Subtitle tracks read from the start of a Matroska file, and the subtitle
// renditions and variant rate of an HLS master playlist.
#include "containerheads.h"

#include <QFile>
#include <QTest>

class TestContainerHeads : public QObject
{
    Q_OBJECT
private slots:
    // The project's sample movie: a full and a forced English track. Any
    // shorter start asks for more; bytes of another kind give up.
    void matroskaTracks()
    {
        QFile f(QStringLiteral(LUMORA_MEDIA_DIR "/vod.mkv"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray file = f.readAll();
        // The parser's answer has three forms: nullopt asks for more bytes, an empty list gives
        // up, and a filled list holds the tracks.
        const QList<ContainerTextTrack> expected{{QStringLiteral("eng"), {}, false}, {QStringLiteral("eng"), {}, true}};
        QCOMPARE(matroskaTextTracks(file.left(1 << 20)), std::optional(expected));
        int needed = 0;
        // Grows the prefix a byte at a time to find the shortest one that gets an answer. An empty
        // list would end the loop too, so the tracks are compared again below.
        while (needed < file.size() && !matroskaTextTracks(file.left(needed)))
            ++needed;
        // Above 100, `needed / 2` is at least 50, so the lengths tried next are all different and
        // all too short.
        QVERIFY(needed > 100);
        for (int n : {0, 3, 40, needed / 2, needed - 1})
            QVERIFY2(!matroskaTextTracks(file.left(n)), QByteArray::number(n));
        QCOMPARE(matroskaTextTracks(file.left(needed)), std::optional(expected));

        QCOMPARE(matroskaTextTracks(QByteArray(64, 'x')), std::optional(QList<ContainerTextTrack>()));
        QByteArray broken = file.left(needed);
        // Byte 4 follows the four-byte EBML ID and starts the size; a zero there has no length
        // marker bit.
        broken[4] = char(0x00); // the header's size no longer reads
        QCOMPARE(matroskaTextTracks(broken), std::optional(QList<ContainerTextTrack>()));
    }

    void hlsPlaylists_data()
    {
        QTest::addColumn<QByteArray>("playlist");
        QTest::addColumn<int>("renditions");
        QTest::addColumn<double>("bandwidth");
        const QByteArray subs = "#EXT-X-MEDIA:TYPE=SUBTITLES,GROUP-ID=\"s\",NAME=\"English\",LANGUAGE=\"en\",URI=\"s.m3u8\"\n";
        // An audio rendition named SUBTITLES must not count: its TYPE decides, not the word
        // somewhere in the line.
        const QByteArray audio = "#EXT-X-MEDIA:TYPE=AUDIO,GROUP-ID=\"a\",NAME=\"SUBTITLES\",URI=\"a.m3u8\"\n";
        const QByteArray variant = "#EXT-X-STREAM-INF:BANDWIDTH=400000,RESOLUTION=640x360,SUBTITLES=\"s\"\nv.m3u8\n";
        const QByteArray other = "#EXT-X-STREAM-INF:AVERAGE-BANDWIDTH=90,BANDWIDTH=900000\nw.m3u8\n";
        QTest::newRow("one variant, one rendition") << "#EXTM3U\n" + subs + variant << 1 << 400000.0;
        // The same rendition line twice counts as 2, so duplicates are not merged.
        QTest::newRow("two renditions, CRLF") << QByteArray("#EXTM3U\r\n" + subs + subs + variant).replace("\n", "\r\n") << 2 << 400000.0;
        QTest::newRow("audio only") << "#EXTM3U\n" + audio + variant << 0 << 400000.0;
        // With two variants neither is the only one, so the rate is 0, not 400000 or 900000.
        QTest::newRow("two variants") << "#EXTM3U\n" + variant + other << 0 << 0.0;
        QTest::newRow("media playlist") << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\n1.ts\n") << 0 << 0.0;
        QTest::newRow("not a playlist") << QByteArray("\x00\x01garbage") << 0 << 0.0;
    }
    void hlsPlaylists()
    {
        // Columns are looked up by name, so names and types must match those added in
        // hlsPlaylists_data().
        QFETCH(QByteArray, playlist);
        QFETCH(int, renditions);
        QFETCH(double, bandwidth);
        QCOMPARE(hlsSubtitleRenditions(playlist), renditions);
        QCOMPARE(hlsOnlyVariantBandwidth(playlist), bandwidth);
    }
};

QTEST_GUILESS_MAIN(TestContainerHeads)
#include "tst_containerheads.moc"
