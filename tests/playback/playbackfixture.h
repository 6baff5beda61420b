/*
 * Builds a full set of playback services that a test drives by hand, with no real engine and no
 * real time. The constructor hands the services the addresses of the fixture's own members, and
 * make() builds a controller over them. The test then advances the scheduler and reaches the
 * engines through platform() and vlc().
 */
#pragma once

#include "fakeengines.h"
#include "library.h"
#include "playbackservices.h"
#include "playercontroller.h"
#include "prefs.h"
#include "scheduler.h"
#include "volumestore.h"

#include <QTemporaryDir>
#include <memory>

// The services of a controller over fake engines, a manual clock and scheduler
// and preferences in a temporary folder.
struct PlaybackFixture
{
    explicit PlaybackFixture(PanelAPI *panel = nullptr)
        : prefs(dir.filePath(QStringLiteral("prefs.ini")))
        , library(&prefs)
        , scheduler(&clock)
        , volume(&prefs, [] { return QStringLiteral("Silencio"); })
    {
        library.attach(QStringLiteral("s1_demo"));
        // The lambda reads `language` at each call, so a test can change the field after
        // construction.
        services = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
            &prefs, &library, panel, &clock, &scheduler, &volume, engines.factory(), "Lumora/9.9",
            [this] { return language; }});
    }

    std::unique_ptr<PlayerController> make(const PlayItem &item, PlayerEngine engine = PlayerEngine::Auto)
    {
        return std::make_unique<PlayerController>(*services, item, engine);
    }

    FakePlatformEngine &platform() { return *engines.platform; }
    FakeVlcEngine &vlc() { return *engines.vlc; }

    static PlayItem movie(double startAt = 0)
    {
        PlayItem i;
        i.url = QUrl(QStringLiteral("http://127.0.0.1:1/movie/u/p/7.mp4"));
        i.title = QStringLiteral("Movie");
        i.key = QStringLiteral("movies:7");
        i.startAt = startAt;
        return i;
    }
    static PlayItem live(bool withAlt = false)
    {
        PlayItem i;
        i.url = QUrl(QStringLiteral("http://127.0.0.1:1/live/u/p/3.m3u8"));
        if (withAlt)
            i.altURL = QUrl(QStringLiteral("http://127.0.0.1:1/live/u/p/3.ts"));
        i.title = QStringLiteral("Channel");
        i.key = QStringLiteral("live:3");
        i.isLive = true;
        i.streamId = 3;
        return i;
    }

    // Members are built from top to bottom, so `dir` exists before `prefs` takes a path in it, and
    // `clock` before `scheduler`. `services` stands last to be destroyed first, while what it
    // points to still lives.
    QTemporaryDir dir;
    Prefs prefs;
    Library library;
    ManualClock clock;
    ManualScheduler scheduler;
    VolumeStore volume;
    FakeEngines engines;
    QString language = QStringLiteral("es");
    std::unique_ptr<PlaybackServices> services;
};
