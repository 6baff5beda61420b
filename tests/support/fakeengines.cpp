/*
 * Stands in for two player engines without playing anything: a command writes its effect into
 * plain fields, and the loading, transport and track-choosing ones also append a line to a text
 * log. No command emits a signal, so listeners hear of a change only when a test calls one of the
 * send methods. Those that carry a new time or state store it before emitting, so a handler that
 * reads the engine back sees the new value.
 */
#include "fakeengines.h"

LoadToken FakePlatformEngine::open(const PlatformOpen &request)
{
    opens << request;
    log << QStringLiteral("open ") + request.url.toString();
    item = true;
    // Stays Waiting until play(), pause() or clear() is called. Duration, tracks and selections
    // carry over from the previous load.
    control = TimeControl::Waiting;
    time = 0;
    // Tokens count up from 1, which leaves 0 free to mean "the latest load" in the send methods.
    return ++lastToken;
}

void FakePlatformEngine::clear()
{
    log << QStringLiteral("clear");
    item = false;
    control = TimeControl::Paused;
}

void FakePlatformEngine::play()
{
    log << QStringLiteral("play");
    control = TimeControl::Playing;
}

void FakePlatformEngine::pause()
{
    log << QStringLiteral("pause");
    control = TimeControl::Paused;
}

void FakePlatformEngine::seek(double secs, bool exact)
{
    // seek(12.5, true) logs "seek 12.5 exact"; with false the line is just "seek 12.5".
    log << QStringLiteral("seek %1%2").arg(secs).arg(exact ? QStringLiteral(" exact") : QString());
    seeks << secs;
    time = secs;
}

void FakePlatformEngine::setVolume(float v, bool m)
{
    volume = v;
    muted = m;
}

void FakePlatformEngine::selectAudible(int index)
{
    log << QStringLiteral("audible %1").arg(index);
    audibleSelected = index;
}

void FakePlatformEngine::selectLegible(int index)
{
    log << QStringLiteral("legible %1").arg(index);
    legibleSelected = index;
}

void FakePlatformEngine::setAudioTrackEnabled(int index, bool enabled)
{
    // An index outside the list changes nothing.
    if (index >= 0 && index < rawTracks.size())
        rawTracks[index].enabled = enabled;
}

void FakePlatformEngine::sendTime(double secs, LoadToken token)
{
    time = secs;
    emit timeReported(token ? token : lastToken, secs);
}

LoadToken FakeVlcEngine::open(const QUrl &url, const VlcMediaOptions &options)
{
    urls << url;
    opens << options;
    log << QStringLiteral("open ") + url.toString();
    current = State::Opening;
    time = 0;
    return ++lastToken;
}

void FakeVlcEngine::play()
{
    log << QStringLiteral("play");
    current = State::Playing;
}

void FakeVlcEngine::pause()
{
    log << QStringLiteral("pause");
    // Pausing while Opening or Stopped is logged but leaves the state alone.
    if (current == State::Playing)
        current = State::Paused;
}

void FakeVlcEngine::stop()
{
    log << QStringLiteral("stop");
    current = State::Stopped;
}

void FakeVlcEngine::setTimeMs(qint64 ms)
{
    log << QStringLiteral("time %1").arg(ms);
    timeSets << ms;
    time = ms;
}

void FakeVlcEngine::setVolume(int percent)
{
    volume = percent;
}

void FakeVlcEngine::setAudioTrack(int id)
{
    log << QStringLiteral("audio %1").arg(id);
    audioCurrent = id;
}

void FakeVlcEngine::setSubtitleTrack(int id)
{
    log << QStringLiteral("sub %1").arg(id);
    subtitleCurrent = id;
}

void FakeVlcEngine::setAspectRatio(const std::optional<QString> &ratio)
{
    aspect = ratio;
}

void FakeVlcEngine::setCropGeometry(const std::optional<QString> &geometry)
{
    crop = geometry;
}

bool FakeVlcEngine::setTextStyle(int relFontSize, int rgb)
{
    fontSize = relFontSize;
    colour = rgb;
    return runtimeStyle;
}

void FakeVlcEngine::sendState(State s, LoadToken token)
{
    current = s;
    emit stateChanged(token ? token : lastToken);
}

void FakeVlcEngine::sendTime(qint64 ms, qint64 lengthMsNow, LoadToken token)
{
    time = ms;
    // Zero keeps the known length: after sendTime(4000, 90000), sendTime(5000) still leaves 90000.
    if (lengthMsNow > 0)
        length = lengthMsNow;
    emit timeChanged(token ? token : lastToken);
}
