#pragma once

#include "platformengine.h"
#include "vlcengine.h"

#include <QTimer>

// Engines that play nothing and report nothing: what a controller holds
// while the real engines cannot be made yet (their one-time set-up still
// runs), so that every command of the player screen is safe meanwhile.
class IdlePlatformEngine : public PlatformEngine
{
public:
    using PlatformEngine::PlatformEngine;
    LoadToken open(const PlatformOpen &) override { return 0; }
    void clear() override {}
    void play() override {}
    void pause() override {}
    TimeControl timeControl() const override { return TimeControl::Paused; }
    void seek(double, bool) override {}
    double currentTime() const override { return 0; }
    bool hasItem() const override { return false; }
    double itemDuration() const override { return NAN; }
    void setVolume(float, bool) override {}
    void setVideoSink(QObject *) override {}
    std::optional<QList<MediaOption>> audibleOptions() const override { return std::nullopt; }
    int selectedAudible() const override { return -1; }
    void selectAudible(int) override {}
    std::optional<QList<MediaOption>> legibleOptions() const override { return std::nullopt; }
    int selectedLegible() const override { return -1; }
    void selectLegible(int) override {}
    QList<RawAudioTrack> audioTracks() const override { return {}; }
    void setAudioTrackEnabled(int, bool) override {}
    std::optional<int> assetAudioTrackCount() const override { return std::nullopt; }
    std::optional<int> assetSubtitleTrackCount() const override { return std::nullopt; }
    std::optional<int> assetTextTrackCount() const override { return std::nullopt; }
    PlatformNetStats netStats() const override { return {}; }
};

class IdleVlcEngine : public VlcEngine
{
public:
    using VlcEngine::VlcEngine;
    LoadToken open(const QUrl &, const VlcMediaOptions &) override { return 0; }
    void play() override {}
    void pause() override {}
    void stop() override {}
    State state() const override { return State::Idle; }
    bool isPlaying() const override { return false; }
    qint64 timeMs() const override { return 0; }
    qint64 lengthMs() const override { return 0; }
    void setTimeMs(qint64) override {}
    bool hasAudioOutput() const override { return false; }
    void setVolume(int) override {}
    QList<VlcTrack> audioTracks() const override { return {}; }
    int audioTrack() const override { return -1; }
    void setAudioTrack(int) override {}
    QList<VlcTrack> subtitleTracks() const override { return {}; }
    int subtitleTrack() const override { return -1; }
    void setSubtitleTrack(int) override {}
    void setAspectRatio(const std::optional<QString> &) override {}
    void setCropGeometry(const std::optional<QString> &) override {}
    bool setTextStyle(int, int) override { return true; }
    void setVideoSink(QObject *) override {}
};

// What a controller gets when the engines' library cannot be opened: every
// load fails, once, as a load of an item that cannot be played does, so the
// player shows its failure and the rest of the program goes on.
class UnavailablePlatformEngine : public IdlePlatformEngine
{
public:
    using IdlePlatformEngine::IdlePlatformEngine;
    LoadToken open(const PlatformOpen &) override
    {
        const LoadToken token = ++m_nextToken;
        m_token = token;
        QTimer::singleShot(0, this, [this, token] {
            if (m_token == token)
                emit statusChanged(token, Status::Failed);
        });
        return token;
    }
    void clear() override { m_token = 0; }

private:
    LoadToken m_token = 0;
    LoadToken m_nextToken = 0;
};

class UnavailableVlcEngine : public IdleVlcEngine
{
public:
    using IdleVlcEngine::IdleVlcEngine;
    LoadToken open(const QUrl &, const VlcMediaOptions &) override
    {
        const LoadToken token = ++m_nextToken;
        m_token = token;
        QTimer::singleShot(0, this, [this, token] {
            if (m_token == token)
                emit stateChanged(token);
        });
        return token;
    }
    void stop() override { m_token = 0; }
    State state() const override { return State::Error; }

private:
    LoadToken m_token = 0;
    LoadToken m_nextToken = 0;
};
