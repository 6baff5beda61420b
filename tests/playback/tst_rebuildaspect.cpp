// A rebuilt libVLC player shows the picture as the aspect choice says, not
// as a new player would by default.
#include "playbackfixture.h"

#include <QTest>

// Gives a libVLC controller a view size and a gravity, rebuilds its player, and reads back the
// aspect and crop that the fixture's engine was given.
class TestRebuildAspect : public QObject
{
    Q_OBJECT
private slots:
    void rebuiltPlayerKeepsTheAspect_data()
    {
        QTest::addColumn<int>("gravity");
        QTest::addColumn<QString>("aspect");
        QTest::addColumn<QString>("crop");
        // For a 1280x720 view, fill expects the ratio as a crop and stretch as an aspect; the
        // other string stays empty.
        QTest::newRow("fill") << int(PlayerController::Gravity::Fill) << QString() << "1280:720";
        QTest::newRow("stretch") << int(PlayerController::Gravity::Stretch) << "1280:720" << QString();
    }
    void rebuiltPlayerKeepsTheAspect()
    {
        QFETCH(int, gravity);
        QFETCH(QString, aspect);
        QFETCH(QString, crop);
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        c->setViewSize(1280, 720);
        c->setGravity(PlayerController::Gravity(gravity));
        c->rebuildVLC();
        QCOMPARE(f.engines.vlcMade, 2);
        // An aspect that was never set counts as empty here.
        QCOMPARE(f.vlc().aspect.value_or(QString()), aspect);
        QCOMPARE(f.vlc().crop.value_or(QString()), crop);
        c->stop();
    }
};

QTEST_GUILESS_MAIN(TestRebuildAspect)
#include "tst_rebuildaspect.moc"
