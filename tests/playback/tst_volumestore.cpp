/*
 * Checks how VolumeStore turns a stored volume and mute flag into an icon, a label and a VLC
 * volume, and how its setters change that state. Some tests write raw values into the fixture's
 * preferences and then build a store on them; others drive the fixture's own store. The
 * preferences are the shared state: a second store built on the same ones must read back what the
 * first one left.
 */
#include "playbackfixture.h"

#include <QSignalSpy>
#include <QtTest>
#include <cmath>

class TestVolumeStore : public QObject
{
    Q_OBJECT

private slots:
    void iconAndLabel_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<bool>("muted");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("vlc");
        // The label rounds to whole percent, 0.5 up to 1, yet the icon is still the crossed-out
        // speaker.
        QTest::newRow("0.005") << 0.005 << false << "speaker.slash.fill" << "1 %" << 1;
        QTest::newRow("0.125") << 0.125 << false << "speaker.wave.1.fill" << "13 %" << 13;
        QTest::newRow("0.2") << 0.2 << false << "speaker.wave.1.fill" << "20 %" << 20;
        QTest::newRow("0.5") << 0.5 << false << "speaker.wave.2.fill" << "50 %" << 50;
        QTest::newRow("0.67") << 0.67 << false << "speaker.wave.3.fill" << "67 %" << 67;
        QTest::newRow("1.0") << 1.0 << false << "speaker.wave.3.fill" << "100 %" << 100;
        // Out-of-range values stay as stored in volume() and the label, which stops at 1000000000
        // %, while the VLC volume is held to 0..100: 3.0 gives 100 and -2.0 gives 0.
        QTest::newRow("stored 3 shows as stored") << 3.0 << false << "speaker.wave.3.fill" << "300 %" << 100;
        QTest::newRow("stored 1e308") << 1e308 << false << "speaker.wave.3.fill" << "1000000000 %" << 100;
        QTest::newRow("stored -2") << -2.0 << false << "speaker.slash.fill" << "-200 %" << 0;
        QTest::newRow("muted") << 0.8 << true << "speaker.slash.fill" << "Silencio" << 0;
    }
    void iconAndLabel()
    {
        QFETCH(double, volume);
        QFETCH(bool, muted);
        QFETCH(QString, icon);
        QFETCH(QString, label);
        QFETCH(int, vlc);
        PlaybackFixture f;
        f.prefs.setReal("lum.volume", volume);
        f.prefs.setBool("lum.muted", muted);
        VolumeStore v(&f.prefs, [] { return QStringLiteral("Silencio"); });
        QCOMPARE(v.volume(), volume); // taken as stored
        QCOMPARE(v.icon(), icon);
        QCOMPARE(v.label(), label);
        QCOMPARE(v.vlcVolume(), vlc);
    }

    void defaults()
    {
        PlaybackFixture f;
        // Text that is no number reads as full volume.
        f.prefs.setString("lum.volume", "loud");
        VolumeStore v(&f.prefs, {});
        QCOMPARE(v.volume(), 1.0);
        QVERIFY(!v.muted());
    }

    void toggleMute_data()
    {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("after");
        // Unmuting at 0.03 would be barely audible, so the volume jumps to 0.5; 0.3 is kept.
        QTest::newRow("0.03 gives 0.5") << 0.03 << 0.5;
        QTest::newRow("0.3 stays") << 0.3 << 0.3;
    }
    void toggleMute()
    {
        QFETCH(double, volume);
        QFETCH(double, after);
        PlaybackFixture f;
        f.volume.setVolume(volume);
        f.volume.toggleMute();
        QVERIFY(f.volume.muted());
        QCOMPARE(f.volume.volume(), volume);
        f.volume.toggleMute();
        QVERIFY(!f.volume.muted());
        QCOMPARE(f.volume.volume(), after);
        // Every change is stored.
        VolumeStore again(&f.prefs, {});
        QCOMPARE(again.volume(), after);
        QVERIFY(!again.muted());
    }

    void change()
    {
        PlaybackFixture f;
        f.volume.setVolume(0.95);
        f.volume.setMuted(true);
        // 0.95 + 0.1 stops at 1.0, and raising the volume unmutes.
        f.volume.change(0.1);
        QCOMPARE(f.volume.volume(), 1.0);
        QVERIFY(!f.volume.muted());
        f.volume.setVolume(0.05);
        f.volume.setMuted(true);
        // 0.05 - 0.1 stops at 0.0, and lowering leaves the mute on.
        f.volume.change(-0.1);
        QCOMPARE(f.volume.volume(), 0.0);
        QVERIFY(f.volume.muted());
        // NaN passes through ordinary range comparisons, so it is tested apart: the volume keeps
        // its 0.0.
        f.volume.change(NAN);
        QCOMPARE(f.volume.volume(), 0.0);
    }
};

QTEST_GUILESS_MAIN(TestVolumeStore)
#include "tst_volumestore.moc"
