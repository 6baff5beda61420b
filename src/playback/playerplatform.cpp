// The desktop player's side of a PlayerController: its events and its loads.
#include "playercontroller.h"

#include "playbackservices.h"

#include <cmath>

namespace {

// A stall this long after a seek is the seek's, not a cut.
constexpr qint64 StallAfterSeekMs = 4000;

} // namespace

void PlayerController::wirePlatform()
{
    PlatformEngine *p = m_platform.get();
    // The common filter of the handlers below: an event counts only if it carries the token of the
    // current load. Token 0 means no load, so events that arrive after releasePlatform() are
    // dropped, as are those of a load that a newer one has replaced.
    auto current = [this](LoadToken t) { return !m_stopped && t != 0 && t == m_platformToken && !m_usingVLC; };
    connect(p, &PlatformEngine::statusChanged, this, [this, current](LoadToken t, PlatformEngine::Status s) {
        if (current(t))
            onPlatformStatus(t, s);
    });
    connect(p, &PlatformEngine::timeControlChanged, this, [this, current](LoadToken t, PlatformEngine::TimeControl c) {
        if (current(t))
            onPlatformTimeControl(t, c);
    });
    connect(p, &PlatformEngine::timeReported, this, [this, current](LoadToken t, double secs) {
        if (current(t))
            tick(secs);
    });
    connect(p, &PlatformEngine::stalled, this, [this, current](LoadToken t) {
        if (current(t))
            onStall(false);
    });
    connect(p, &PlatformEngine::failedToPlayToEnd, this, [this, current](LoadToken t) {
        if (current(t))
            onStall(true);
    });
    connect(p, &PlatformEngine::playedToEnd, this, [this, current](LoadToken t) {
        if (current(t))
            ended();
    });
    connect(p, &PlatformEngine::legibleOutput, this, [this, current](LoadToken t, const QStringList &strings) {
        if (current(t))
            onLegible(strings);
    });
    connect(p, &PlatformEngine::tracksChanged, this, [this, current](LoadToken t) {
        if (current(t))
            loadTracks();
    });
}

void PlayerController::loadApple()
{
    stopVlc();
    PlatformOpen req;
    req.url = currentURL();
    req.userAgent = m_services.userAgent();
    req.forwardBufferSecs = m_item.isLive ? 4 : 8;
    req.isLive = m_item.isLive;
    m_platformToken = m_platform->open(req);
}

void PlayerController::releasePlatform()
{
    m_platform->clear();
    m_platformToken = 0;
}

void PlayerController::onPlatformStatus(LoadToken, PlatformEngine::Status status)
{
    // A failure tries the remedies in order: the alternate address for a live item, then libVLC if
    // the engine choice is automatic and libVLC has not been refused for the session, and lost()
    // last.
    switch (status) {
    case PlatformEngine::Status::Failed:
        if (m_item.isLive && !m_usingAlt && m_item.altURL) {
            // Set before load(), so that a failure of the alternate address moves on to the next
            // remedy.
            m_usingAlt = true;
            load();
        } else if (m_engine == PlayerEngine::Auto && !m_vlc->refusedForSession()) {
            switchToVLC();
        } else {
            lost();
        }
        break;
    case PlatformEngine::Status::ReadyToPlay:
        if (m_platform->hasItem() && !m_rawMode)
            setupOneAudio();
        // The flag keeps a repeated ready status from seeking again. A saved position of 5 s or
        // less is ignored and the item plays from its start.
        if (!m_didSeek && m_item.startAt > 5) {
            m_didSeek = true;
            m_seekAtMs = m_services.clock()->nowMs();
            m_platform->seek(m_item.startAt, false);
        }
        m_retries = 0;
        markStarted();
        setState(State::Playing);
        if (!m_atEnd) // sent to its end while it opened again
            m_platform->play();
        loadTracks();
        break;
    case PlatformEngine::Status::Unknown:
        break;
    }
}

void PlayerController::onPlatformTimeControl(LoadToken, PlatformEngine::TimeControl control)
{
    setPlaying(control != PlatformEngine::TimeControl::Paused);
}

void PlayerController::tick(double secs)
{
    // A time that is not finite must reach neither the clock nor the saved progress.
    if (!std::isfinite(secs))
        return;
    keepOneAudio();
    m_clock.setTime(secs);
    // Without a finite duration above 0 the clock keeps the one it has.
    const double d = m_platform->itemDuration();
    if (m_platform->hasItem() && std::isfinite(d) && d > 0)
        m_clock.setDuration(d);
    periodicSave(secs);
}

void PlayerController::onStall(bool failedToEnd)
{
    // With a seek at 10000 ms, a stall at 14000 does not count as a cut and one at 14001 does.
    // Before the first seek m_seekAtMs lies so far back that a stall counts, yet the subtraction
    // cannot overflow.
    if (!failedToEnd && m_services.clock()->nowMs() - m_seekAtMs > StallAfterSeekMs)
        ++m_cuts;
    // A plain stall of an on-demand item is left to the engine; a live one goes to lost() at once.
    if (failedToEnd || m_item.isLive)
        lost();
}

void PlayerController::onLegible(const QStringList &strings)
{
    const QString text = strings.join(QLatin1Char('\n')).trimmed();
    // Text that still arrives with subtitles off clears the cue instead of showing.
    setCue(m_subIndex >= 0 ? text : QString());
}
