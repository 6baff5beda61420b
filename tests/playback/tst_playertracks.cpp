/*
 * Checks how codes and raw track names become readable names, and how the player controller lists,
 * picks and stores tracks. The naming functions are fed from data tables in both interface
 * languages. The controller tests instead fill the fixture's preferences and engine track lists,
 * send a ready or playing event, then compare the lists, the index and what was written back to
 * the engine or the preferences. Each of them builds its own fixture, so no selection or stored
 * language carries over from one test to the next.
 */
#include "languages.h"
#include "playbackfixture.h"

#include <QtTest>

class TestPlayerTracks : public QObject
{
    Q_OBJECT

    static QList<RawAudioTrack> raw(const QStringList &codes, int enabled = 0)
    {
        QList<RawAudioTrack> out;
        // One entry at most is on, the one at position `enabled`: raw({"eng", "spa"}, 1) gives eng
        // off and spa on. An index outside the list would leave them all off.
        for (int i = 0; i < codes.size(); ++i)
            out << RawAudioTrack{codes.at(i), i == enabled};
        return out;
    }

private slots:
    void langName_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("english");
        QTest::addColumn<QString>("spanish");
        QTest::newRow("spa") << "spa" << "Spanish" << "Español";
        // The region is dropped for the name: the same result as for spa.
        QTest::newRow("es-419") << "es-419" << "Spanish" << "Español";
        // Upper case on purpose: the lookup must not depend on the case of the code.
        QTest::newRow("eng") << "ENG" << "English" << "Inglés";
        QTest::newRow("pt-br") << "pt-br" << "Portuguese" << "Portugués";
        QTest::newRow("ger") << "ger" << "German" << "Alemán";
        QTest::newRow("rus") << "rus" << "Russian" << "Ruso";
        QTest::newRow("nld, not in the short table") << "nld" << "Dutch" << "Holandés, Flamenco";
        // The standard code for an undetermined language counts as having no name, just like an
        // empty or unknown code.
        QTest::newRow("und") << "und" << "" << "";
        QTest::newRow("empty") << "" << "" << "";
        QTest::newRow("unknown") << "qqq" << "" << "";
    }
    void langName()
    {
        QFETCH(QString, code);
        QFETCH(QString, english);
        QFETCH(QString, spanish);
        // The leading :: is needed because the slot of the same name hides the free function. A
        // missing name is compared as an empty string, so the rows without a name expect "".
        QCOMPARE(::langName(code, true).value_or(QString()), english);
        QCOMPARE(::langName(code, false).value_or(QString()), spanish);
    }

    void sameLanguage()
    {
        // Two-letter and three-letter codes of one language match, though the texts differ.
        QVERIFY(::sameLanguage("es", "spa", false));
        QVERIFY(::sameLanguage("es-419", "spa", true));
        QVERIFY(!::sameLanguage("es", "en", true));
        QVERIFY(!::sameLanguage("qqq", "qqq", true)); // no name, no match
        // Equal texts are not enough: two tracks without a code must not pass for the same
        // language.
        QVERIFY(!::sameLanguage("", "", true));
    }

    void cleanNames_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("english");
        QTest::addColumn<QStringList>("spanish");
        QTest::newRow("bracketed languages")
            << QStringList{"Track 1 - [English]", "Track 2 - [English]"}
            << QStringList{"English", "English 2"} << QStringList{"Inglés", "Inglés 2"};
        // Text before the brackets that is more than a track number is kept, and the bracketed
        // language is dropped.
        QTest::newRow("a named prefix wins") << QStringList{"Stereo - [Spanish]"} << QStringList{"Stereo"}
                                             << QStringList{"Stereo"};
        QTest::newRow("only a track number") << QStringList{"a", "b", "Track 3"}
                                             << QStringList{"a", "b", "Track 3"} << QStringList{"a", "b", "Pista 3"};
        // Repeats are counted per name here, not by position: "fr" is fourth in the list but the
        // second French, so it becomes "French 2".
        QTest::newRow("codes and names") << QStringList{"eng", "spa", "Pista 2: fre", "fr"}
                                         << QStringList{"English", "Spanish", "French", "French 2"}
                                         << QStringList{"Inglés", "Español", "Francés", "Francés 2"};
        // A language written in its own tongue is not translated. Only the interface's own
        // language gets its proper spelling, so "español" gains its capital in Spanish and stays
        // as it is in English.
        QTest::newRow("interface language names") << QStringList{"español", "Deutsch"}
                                                  << QStringList{"español", "Deutsch"}
                                                  << QStringList{"Español", "Deutsch"};
        // With nothing usable left, the name comes from the position in the list: "Track 9 [ ]" is
        // second and becomes "Track 2", its own 9 being ignored.
        QTest::newRow("empty brackets") << QStringList{"[]", "Track 9 [ ]"} << QStringList{"Track 1", "Track 2"}
                                        << QStringList{"Pista 1", "Pista 2"};
    }
    void cleanNames()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, english);
        QFETCH(QStringList, spanish);
        QCOMPARE(::cleanNames(names, true), english);
        QCOMPARE(::cleanNames(names, false), spanish);
    }

    // Raw audio names in the interface language; repeats get their position.
    void rawAudioNames_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("es") << "es" << QStringList{"spa", "eng"} << QStringList{"Español", "Inglés"};
        QTest::newRow("en") << "en" << QStringList{"spa", "eng"} << QStringList{"Spanish", "English"};
        // Unlike cleanNames, a repeat takes its place in the list: the second Spanish track is
        // third, hence "Español 3" and not "Español 2".
        QTest::newRow("repeat") << "es" << QStringList{"spa", "eng", "spa"}
                                << QStringList{"Español", "Inglés", "Español 3"};
        // Tracks without a language name fall back to "Audio" and their position, counted from 1.
        QTest::newRow("unnamed") << "es" << QStringList{"und", ""} << QStringList{"Audio 1", "Audio 2"};
    }
    void rawAudioNames()
    {
        QFETCH(QString, language);
        QFETCH(QStringList, codes);
        QFETCH(QStringList, names);
        PlaybackFixture f;
        f.language = language;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().rawTracks = raw(codes);
        // The tracks must be filled in before this, since the names are compared right after it
        // with no waiting.
        f.platform().sendReady();
        QCOMPARE(c->audios(), names);
        QCOMPARE(c->audioIndex(), 0);
    }

    // A stored spa picks the es-419 track; choosing an und track stores nothing.
    void storedAudioLanguage()
    {
        PlaybackFixture f;
        f.prefs.setString("lum.audioLang", "spa");
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        // The engine starts with eng on, so index 1 below can only come from the stored language.
        f.platform().rawTracks = raw({"eng", "es-419", "und"});
        f.platform().sendReady();
        QCOMPARE(c->audioIndex(), 1);
        // The pick also reaches the engine: es-419 is switched on and eng off, so a single track
        // sounds.
        QCOMPARE(f.platform().rawTracks, raw({"eng", "es-419", "und"}, 1));
        c->selectAudio(2);
        QCOMPARE(c->audioIndex(), 2);
        QCOMPARE(f.platform().rawTracks, raw({"eng", "es-419", "und"}, 2));
        QCOMPARE(f.prefs.string("lum.audioLang", ""), QStringLiteral("spa"));
        c->selectAudio(0);
        QCOMPARE(f.prefs.string("lum.audioLang", ""), QStringLiteral("eng"));
        c->selectAudio(7); // outside the list: nothing
        QCOMPARE(c->audioIndex(), 0);
    }

    // keepOneAudio corrects drifting tracks three times after a choice, no more.
    void keepOneAudio()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().rawTracks = raw({"eng", "spa"});
        f.platform().sendReady();
        // Every turn switches spa on beside the chosen eng and sends a time tick. The ticks 1 to 3
        // use up the corrections, so at tick 4 spa is left on.
        for (int i = 0; i < 4; ++i) {
            f.platform().rawTracks[1].enabled = true;
            f.platform().sendTime(i + 1);
        }
        QVERIFY(f.platform().rawTracks[1].enabled); // the fourth drift stays
        // Choosing the track that is already current still counts as a choice: it switches spa off
        // at once, without waiting for a tick.
        c->selectAudio(0);
        QVERIFY(!f.platform().rawTracks[1].enabled);
    }

    // Forced-only subtitles are left out when a full option of their language
    // exists; a stored tag selects exactly, else the current selection counts.
    void subtitleOptions()
    {
        PlaybackFixture f;
        // Differs from the "en" offered below, so it selects nothing and the engine's current
        // option decides.
        f.prefs.setString("lum.subLang", "en-US");
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        f.platform().legible = QList<MediaOption>{{"English", "en", false}, {"English forced", "en", true},
                                                  {"French forced", "fr", true}};
        // Engine positions and shown positions differ: option 2 is "French forced", which becomes
        // 1 in the list once "English forced" is left out. It stays itself because there is no
        // full French option.
        f.platform().legibleSelected = 2;
        f.platform().sendReady();
        QCOMPARE(c->subs(), QStringList({"English", "French forced"}));
        QCOMPARE(c->subIndex(), 1);
        c->selectSub(0);
        QCOMPARE(f.platform().legibleSelected, 0);
        QCOMPARE(f.prefs.string("lum.subLang", ""), QStringLiteral("en"));
        // -1 means no subtitles: the engine is switched off and the stored tag is removed rather
        // than kept as "en".
        c->selectSub(-1);
        QCOMPARE(f.platform().legibleSelected, -1);
        QVERIFY(!f.prefs.contains("lum.subLang"));
        QCOMPARE(c->subIndex(), -1);
    }

    // The desktop player shows fewer choices than the stream has tracks.
    void moreInVLC()
    {
        PlaybackFixture f;
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Apple);
        // Two text tracks in the stream against one option offered: that difference is what
        // moreInVLC reports.
        f.platform().assetText = 2;
        f.platform().legible = QList<MediaOption>{{"English", "en", false}};
        f.platform().sendReady();
        QVERIFY(c->moreInVLC());
        c->setEngine(PlayerEngine::Vlc);
        QVERIFY(!c->moreInVLC()); // every load starts the track state afresh
    }

    // libVLC: disabled entries are left out; the current ids give the positions.
    void vlcTracks()
    {
        PlaybackFixture f;
        f.language = "en";
        auto c = f.make(PlaybackFixture::movie(), PlayerEngine::Vlc);
        f.vlc().audio = {{-1, "Disable"}, {1, "Track 1 - [English]"}, {2, "Track 2 - [Spanish]"}};
        // This is a track id, not a position: id 2 is second once "Disable" is left out, so
        // audioIndex is 1.
        f.vlc().audioCurrent = 2;
        f.vlc().subtitles = {{-1, "Disable"}, {4, "Track 1 - [English]"}};
        // No subtitle track has id 9, so the index must come out as -1.
        f.vlc().subtitleCurrent = 9;
        f.vlc().sendState(VlcEngine::State::Playing);
        QCOMPARE(c->audios(), QStringList({"English", "Spanish"}));
        QCOMPARE(c->audioIndex(), 1);
        QCOMPARE(c->subs(), QStringList({"English"}));
        QCOMPARE(c->subIndex(), -1);
        // The position is turned back into the engine's id: position 0 is id 4.
        c->selectSub(0);
        QCOMPARE(f.vlc().subtitleCurrent, 4);
        // A position outside the list turns subtitles off, whereas selectAudio leaves the current
        // track alone in that case.
        c->selectSub(5);
        QCOMPARE(f.vlc().subtitleCurrent, -1);
        QCOMPARE(c->subIndex(), -1);
        f.vlc().subtitles << VlcTrack{6, "French"};
        // Tracks can turn up during play; the list must be read again on this event, without a new
        // load.
        f.vlc().sendTrackAdded();
        QCOMPARE(c->subs(), QStringList({"English", "French"}));
    }
};

QTEST_GUILESS_MAIN(TestPlayerTracks)
#include "tst_playertracks.moc"
