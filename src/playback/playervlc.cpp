// The libVLC side of a PlayerController: its events, its loads and the watch
// over a stream it plays.
#include "playercontroller.h"
#include "controllertimes.h"

#include "playbackservices.h"
#include "prefs.h"

void PlayerController::wireVlc()
{
    VlcEngine *v = m_vlc.get();
    auto current = [this](LoadToken t) { return !m_stopped && t != 0 && t == m_vlcToken && m_usingVLC; };
    connect(v, &VlcEngine::stateChanged, this, [this, current](LoadToken t) {
        if (current(t))
            vlcStateChanged();
    });
    connect(v, &VlcEngine::timeChanged, this, [this, current](LoadToken t) {
        if (current(t))
            vlcTimeChanged();
    });
    connect(v, &VlcEngine::trackAdded, this, [this, current](LoadToken t) {
        if (current(t))
            loadVLCTracks();
    });
}

// libVLC can stop moving on a stream it plays without ever reporting an end
// or an error: a live HLS whose server goes away while it restarts its demuxer
// at a discontinuity, or whose next segment never comes, waits forever, and
// the picture stands still. A playing stream that has not moved on for as long
// as a load may take to start has been lost.
void PlayerController::watchVlcProgress()
{
    stopProgressWatch();
    if (!m_usingVLC || m_state != State::Playing || m_stopped)
        return;
    m_progressMark = m_vlc->progressMark();
    m_progressTask = m_scheduler->after(m_services.loadBoundMs(), this, [this] { checkVlcProgress(); });
}

void PlayerController::stopProgressWatch()
{
    if (m_progressTask)
        m_scheduler->cancel(m_progressTask);
    m_progressTask = 0;
}

void PlayerController::checkVlcProgress()
{
    m_progressTask = 0;
    // Paused, hidden, lost or gone: nothing to watch until it plays again.
    if (m_stopped || !m_usingVLC || m_vlcToken == 0 || m_state != State::Playing || !m_isPlaying
        || m_vlc->state() == VlcEngine::State::Paused)
        return;
    // A movie at its end stands still and has had the end's answer; a seek
    // can start it again, so the watch goes on.
    if (m_vlc->state() == VlcEngine::State::Ended) {
        watchVlcProgress();
        return;
    }
    if (m_vlc->progressMark() != m_progressMark) {
        watchVlcProgress();
        return;
    }
    // Silenced first, so that a late word of the stream that stood still does not count.
    stopVlc();
    ++m_cuts;
    lost();
}

void PlayerController::loadVLC()
{
    releasePlatform();
    // A look chosen while the other engine played, or one the running player
    // could not take, needs a player made with it.
    if (vlcArgs(*m_services.prefs()) != m_builtArgs) {
        m_builtFamily = styleFamily(storedSubStyle(*m_services.prefs()));
        newVlcPlayer();
        setStyleRebuildPending(false);
    }
    VlcMediaOptions o;
    o.networkCachingMs = m_item.isLive ? 1500 : 3000;
    o.userAgent = m_services.userAgent();
    o.httpReconnect = true;
    if (!m_item.isLive && m_item.startAt > 5) {
        o.startTime = qMin(m_item.startAt, double(std::numeric_limits<qint32>::max()) / 1000);
        m_didSeek = true;
    }
    o.audioTrack = m_pendingAudio;
    m_vlcPauseAsked = false;
    m_vlcToken = m_vlc->open(currentURL(), o);
    applyVolume();
}

void PlayerController::stopVlc()
{
    // A stop the controller asks for is not an end of the stream: the events
    // of the stopped load no longer count.
    m_vlc->stop();
    m_vlcToken = 0;
}

void PlayerController::vlcPlay()
{
    m_vlcPauseAsked = false;
    m_vlc->play();
}

void PlayerController::vlcPause()
{
    m_vlcPauseAsked = true;
    m_vlc->pause();
}

bool PlayerController::resumeSeekVlc()
{
    if (m_didSeek || !(m_item.startAt > 5))
        return false;
    m_didSeek = true;
    m_vlc->setTimeMs(vlcMs(m_item.startAt));
    return true;
}

void PlayerController::vlcStateChanged()
{
    switch (m_vlc->state()) {
    case VlcEngine::State::Stopped:
    case VlcEngine::State::Ended:
        if (m_state == State::Playing)
            ended();
        break;
    case VlcEngine::State::Error:
        // Silenced first: the rest of the failed load's word (libVLC stops
        // after an error) is not a second failure.
        stopVlc();
        if (m_vlc->refusedForSession()) {
            load(); // on the system player: not a loss of the stream
            break;
        }
        loadFailed();
        break;
    case VlcEngine::State::Playing:
        markStarted();
        applyVolume();
        if (m_state != State::Playing) {
            m_retries = 0;
            setState(State::Playing);
            resumeSeekVlc();
            loadVLCTracks();
        }
        // Word of an older play, come after a pause was asked: the pause holds.
        if (m_vlcPauseAsked) {
            m_vlc->pause();
            break;
        }
        setPlaying(true);
        break;
    case VlcEngine::State::Paused:
        // Word of an older pause, come after a play was asked: the play holds.
        if (!m_vlcPauseAsked) {
            m_vlc->play();
            break;
        }
        setPlaying(false);
        break;
    default:
        break;
    }
}

void PlayerController::vlcTimeChanged()
{
    const double t = double(m_vlc->timeMs()) / 1000;
    m_clock.setTime(t);
    const qint64 len = m_vlc->lengthMs();
    if (len > 0)
        m_clock.setDuration(double(len) / 1000);
    if (m_state != State::Playing) {
        setState(State::Playing);
        m_retries = 0;
        if (resumeSeekVlc())
            return;
    }
    periodicSave(t);
}
