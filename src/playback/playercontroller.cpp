#include "playercontroller.h"
#include "controllertimes.h"

#include "idleengines.h"
#include "library.h"
#include "playbackservices.h"
#include "prefs.h"
#include "volumestore.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 ReconnectDelayMs = 2000;
constexpr qint64 SaveEveryMs = 5000;
// Presses this close to one another are one run of presses.
constexpr qint64 PressRunMs = 1000;
// An end reported this far before a known length is a broken stream, not the end.
constexpr double EarlyEndSecs = 10;
// Two early ends this close are the same end.
constexpr double SameEndSecs = 3;

} // namespace

PlayerController::PlayerController(PlaybackServices &services, PlayItem item, PlayerEngine engine, QObject *parent)
    : QObject(parent)
    , m_services(services)
    , m_scheduler(services.scheduler())
    , m_heartbeat(m_scheduler, [&services] { return services.panel(); }, [this] { return beatReport(); })
    , m_sleep(m_scheduler)
    , m_item(std::move(item))
    , m_engine(engine)
{
    m_services.notePlayerMade();
    m_item.startAt = finiteOr0(m_item.startAt);
    const Prefs &prefs = *services.prefs();
    m_subSize = storedSubSize(prefs);
    m_subStyle = qBound(0, storedSubStyle(prefs), 3);
    m_builtFamily = styleFamily(m_subStyle);

    m_builtArgs = vlcArgs(prefs);
    const EngineFactory &engines = services.engines();
    m_enginesPending = engines.whenReady && !engines.whenReady(this, [this] { enginesReady(); });
    if (m_enginesPending) {
        // The engines' one-time set-up still runs: the player shows its
        // loading state at once and opens the item once they can be made.
        m_platform = std::make_unique<IdlePlatformEngine>();
        m_vlc = std::make_unique<IdleVlcEngine>();
    } else {
        m_platform = engines.platform();
        m_vlc = engines.vlc(m_builtArgs);
    }
    wirePlatform();
    wireVlc();
    connect(&m_sleep, &SleepTimer::minutesChanged, this, &PlayerController::sleepMinutesChanged);
    connect(&m_sleep, &SleepTimer::fired, this, &PlayerController::pauseForSleep);
    connect(&m_sleep, &SleepTimer::firedChanged, this, &PlayerController::sleepFiredChanged);

    m_usingVLC = m_engine == PlayerEngine::Vlc;
    applyVolume();
    load();
    m_heartbeat.start();
    connect(services.volume(), &VolumeStore::changed, this, &PlayerController::applyVolume);
}

PlayerController::~PlayerController()
{
    // Its owners stop it; one that did not still saves the position, silences
    // the engines and ends the heartbeat with its final beat.
    stop();
    m_services.notePlayerGone();
}

// --- published fields

void PlayerController::setState(State s, int attempt)
{
    if (s == State::Playing || s == State::Failed) {
        disarmLoadBound();
        m_dropSeeks = false;
    }
    if (s == State::Playing)
        m_loadPlayed = true;
    if (s != State::Playing)
        stopProgressWatch();
    if (m_state == s && m_stateAttempt == attempt)
        return;
    m_state = s;
    m_stateAttempt = attempt;
    if (s == State::Playing)
        watchVlcProgress();
    emit stateChanged();
}

void PlayerController::setPlaying(bool playing)
{
    if (m_isPlaying == playing)
        return;
    m_isPlaying = playing;
    if (playing)
        watchVlcProgress();
    emit isPlayingChanged();
}

void PlayerController::setCue(const QString &cue)
{
    if (m_cue == cue)
        return;
    m_cue = cue;
    emit cueChanged();
}

void PlayerController::setUsingVLC(bool on)
{
    if (m_usingVLC == on)
        return;
    m_usingVLC = on;
    emit usingVLCChanged();
}

void PlayerController::setGravity(Gravity g)
{
    if (m_gravity != g) {
        m_gravity = g;
        emit gravityChanged();
    }
    applyVLCAspect();
}

int PlayerController::gravityIndex() const
{
    return m_gravity == Gravity::Fit ? 0 : m_gravity == Gravity::Fill ? 1 : 2;
}

void PlayerController::setSubSize(int size)
{
    size = qBound(0, size, 3);
    m_services.prefs()->setInteger(SubSizeKey, size);
    if (m_subSize != size) {
        m_subSize = size;
        emit subSizeChanged();
    }
    vlcStyleChanged();
}

void PlayerController::setSubStyle(int style)
{
    style = qBound(0, style, 3);
    m_services.prefs()->setInteger(SubStyleKey, style);
    if (m_subStyle != style) {
        m_subStyle = style;
        emit subStyleChanged();
    }
    vlcStyleChanged();
}

void PlayerController::setStyleRebuildPending(bool pending)
{
    if (m_styleRebuildPending == pending)
        return;
    m_styleRebuildPending = pending;
    emit styleRebuildPendingChanged();
}

QUrl PlayerController::currentURL() const
{
    return m_usingAlt && m_item.altURL ? *m_item.altURL : m_item.url;
}

// --- loading and the remedies

void PlayerController::load()
{
    if (m_stopped)
        return;
    ++m_loadSerial;
    setState(m_retries == 0 ? State::Loading : State::Retrying, m_retries);
    if (m_retries == 0) {
        m_loadAtMs = m_services.clock()->nowMs();
        m_startMs = 0;
    }
    m_didSeek = false;
    m_savedFinished = false;
    m_atEnd = false;
    m_restarting = false;
    // Choices carried to a new load hold for that load only (and for its
    // reconnects, until it plays): a later load starts from its own.
    if (!m_carryChoices && m_loadPlayed) {
        m_pendingAudio.reset();
        m_pendingSub.reset();
    }
    m_carryChoices = false;
    m_loadPlayed = false;
    clearTracks();
    if (m_enginesPending) // opened, without a bound, once the engines come
        return;
    // libVLC refused for the session: the system player plays instead.
    if (m_usingVLC && m_vlc->refusedForSession())
        setUsingVLC(false);
    if (m_usingVLC)
        loadVLC();
    else
        loadApple();
    armLoadBound();
}

// An engine may neither play nor fail a stream that has gone (libVLC keeps
// reconnecting by itself, a source retries): past the bound, the load has failed.
void PlayerController::armLoadBound()
{
    disarmLoadBound();
    const quint64 serial = m_loadSerial;
    m_loadBoundTask = m_scheduler->after(m_services.loadBoundMs(), this, [this, serial] {
        m_loadBoundTask = 0;
        if (serial != m_loadSerial || m_stopped || m_state == State::Playing || m_state == State::Failed)
            return;
        // The engine is silenced first, so a late answer of the abandoned
        // load does not count.
        if (m_usingVLC)
            stopVlc();
        else
            releasePlatform();
        loadFailed();
    });
}

void PlayerController::disarmLoadBound()
{
    if (m_loadBoundTask)
        m_scheduler->cancel(m_loadBoundTask);
    m_loadBoundTask = 0;
}

// The active engine could not open the current address (it reported an
// error, or the load's bound passed): the alternate address, the switch to
// libVLC or a reconnect.
void PlayerController::loadFailed()
{
    if (m_usingVLC) {
        if (m_item.isLive && !m_usingAlt && m_item.altURL) {
            m_usingAlt = true;
            load();
        } else {
            ++m_cuts;
            lost();
        }
        return;
    }
    onPlatformStatus(0, PlatformEngine::Status::Failed);
}

void PlayerController::lost()
{
    if (m_state == State::Failed || m_stopped)
        return;
    // One load is one try: more bad news from the load that already has its
    // reconnect coming changes nothing.
    if (m_reconnectFor == m_loadSerial)
        return;
    disarmLoadBound();
    if (m_retries > 4) {
        setState(State::Failed);
        return;
    }
    ++m_retries;
    setState(State::Retrying, m_retries);
    const double p = m_item.isLive ? 0 : m_clock.time();
    const quint64 serial = m_loadSerial;
    m_reconnectFor = serial;
    m_scheduler->after(ReconnectDelayMs, this, [this, p, serial] {
        // Anything that loaded meanwhile (another item, another engine, the
        // retry button) has made this reconnect stale.
        if (serial != m_loadSerial || m_stopped)
            return;
        if (!m_item.isLive && std::isfinite(p) && p > 5)
            m_item.startAt = p;
        load();
    });
}

void PlayerController::ended()
{
    if (m_item.isLive) {
        lost();
        return;
    }
    const double d = m_clock.duration();
    const double t = m_clock.time();
    if (d > 0 && t < d - EarlyEndSecs) {
        // A download cut short reports an end too: reconnect where it stopped.
        // The same end again after a reconnect is where the file really ends
        // (its stated length is too long).
        const bool again = m_earlyEndAt && std::abs(t - *m_earlyEndAt) <= SameEndSecs;
        if (!again) {
            m_earlyEndAt = t;
            lost();
            return;
        }
    }
    m_earlyEndAt.reset();
    saveProgress(m_clock.time(), true);
    // The end cancels whatever was under way: a reconnect waiting or a
    // load's bound would start the item again where it was.
    ++m_loadSerial;
    disarmLoadBound();
    stopProgressWatch();
    m_restarting = false;
    if (m_item.next) {
        if (std::optional<PlayItem> next = m_item.next()) {
            play(*next);
            // Seeks still coming for the item that ended are not for this one.
            m_dropSeeks = true;
            return;
        }
    }
    // Nothing plays at the end, whatever the engine last said: the engine
    // lets the item go (no picture from the middle, no more time from it),
    // the clock shows the whole length and the button offers Play, which
    // starts the item again.
    m_atEnd = true;
    m_retries = 0;
    if (m_usingVLC)
        stopVlc();
    else
        releasePlatform();
    if (m_clock.duration() > 0)
        m_clock.setTime(m_clock.duration());
    setCue(QString());
    setState(State::Playing);
    setPlaying(false);
}

void PlayerController::carryChoices()
{
    // The tracks on screen come back on the new load: libVLC's by their
    // places in its lists (the platform player's by the stored languages).
    // While a load is still under way its lists are empty: the choices it
    // carries stay.
    if (m_usingVLC) {
        if (!m_vlcAudioIdx.isEmpty()) {
            m_pendingAudio = m_audioIndex;
            m_pendingAudioOf = m_vlcAudioIdx.size();
        }
        if (!m_vlcSubIdx.isEmpty()) {
            m_pendingSub = m_subIndex;
            m_pendingSubOf = m_vlcSubIdx.size();
        }
    }
    m_carryChoices = true;
}

void PlayerController::restartAt(double secs)
{
    carryChoices();
    m_item.startAt = secs;
    setPlaying(true);
    load();
    m_restarting = true;
    m_clock.setTime(secs);
}

void PlayerController::switchToVLC()
{
    releasePlatform();
    setUsingVLC(true);
    m_usingAlt = false;
    load();
}

void PlayerController::setEngine(PlayerEngine engine)
{
    if (m_engine != engine) {
        m_engine = engine;
        emit engineChanged();
    }
    const bool vlc = engine == PlayerEngine::Vlc;
    if (vlc == m_usingVLC)
        return;
    if (!m_item.isLive && m_clock.time() > 5)
        m_item.startAt = m_clock.time();
    releasePlatform();
    stopVlc();
    setUsingVLC(vlc);
    m_usingAlt = false;
    m_retries = 0;
    load();
}

void PlayerController::retry()
{
    if (m_stopped)
        return;
    m_retries = 0;
    setState(State::Loading);
    load();
}

// --- progress

void PlayerController::saveProgress(double position, bool finished)
{
    if (m_item.isLive || !std::isfinite(position) || m_clock.duration() <= 0)
        return;
    // An item saved as finished keeps that until it is played again.
    if (m_savedFinished)
        return;
    if (finished)
        position = m_clock.duration();
    m_services.library()->setProgress(m_item.key, position, m_clock.duration());
    m_savedFinished = finished;
}

void PlayerController::periodicSave(double position)
{
    const qint64 now = m_services.clock()->nowMs();
    if (m_lastSaveMs && now - *m_lastSaveMs <= SaveEveryMs)
        return;
    m_lastSaveMs = now;
    saveProgress(position, false);
}

// --- transport

void PlayerController::togglePlay()
{
    if (m_stopped)
        return;
    if (m_atEnd) {
        // An ended player cannot move on: Play starts the item again.
        restartAt(0);
        return;
    }
    if (m_usingVLC) {
        if (m_vlcToken == 0) {
            // The controller stopped libVLC (a live channel while hidden):
            // playing again opens the channel afresh.
            m_retries = 0;
            setPlaying(true);
            load();
        } else if (m_vlc->isPlaying()) {
            vlcPause();
            setPlaying(false);
        } else {
            vlcPlay();
            setPlaying(true);
        }
        return;
    }
    if (m_platform->timeControl() == PlatformEngine::TimeControl::Playing) {
        m_platform->pause();
        setPlaying(false);
    } else {
        m_platform->play();
        setPlaying(true);
    }
}

void PlayerController::seek(double secs)
{
    if (m_stopped)
        return;
    const qint64 now = m_services.clock()->nowMs();
    // Presses that went on past the end of the item before are not for the
    // one that followed it: neither before its first picture, nor while they
    // come one right after another.
    if (m_dropSeeks || (m_pressRunAtMs && now - *m_pressRunAtMs <= PressRunMs)) {
        if (m_pressRunAtMs)
            m_pressRunAtMs = now;
        return;
    }
    m_pressRunAtMs.reset();
    m_seekAtMs = now;
    double target = std::isnan(secs) ? 0 : secs;
    if (m_clock.duration() > 0)
        target = qMin(target, m_clock.duration());
    // An infinity that no known length limited becomes 0.
    if (!std::isfinite(target) || target < 0)
        target = 0;
    const double d = m_clock.duration();
    if (!m_item.isLive && d > 0 && target >= d) {
        // To the end or past it: the item has ended. The engine is not sent
        // there: what it reports of an end reached that way is not to be
        // relied on, and the next item plays at once.
        if (m_atEnd)
            return;
        m_clock.setTime(d);
        if (m_state == State::Playing || m_restarting) {
            ended();
            if (m_dropSeeks) // the next item came: further presses of this run are not for it
                m_pressRunAtMs = now;
            return;
        }
    }
    m_clock.setTime(target);
    if (!m_item.isLive && (m_atEnd || m_state == State::Retrying || (m_restarting && m_state != State::Playing))) {
        // At the end, while the item opens again from there, or while a
        // reconnect waits: a load from the target, so the last of several
        // quick seeks is where it plays.
        restartAt(target);
        return;
    }
    m_savedFinished = false;
    if (m_usingVLC)
        m_vlc->setTimeMs(vlcMs(target));
    else
        m_platform->seek(target, true);
}

void PlayerController::cycleGravity()
{
    setGravity(m_gravity == Gravity::Fit ? Gravity::Fill : m_gravity == Gravity::Fill ? Gravity::Stretch : Gravity::Fit);
}

void PlayerController::onHidden()
{
    if (m_stopped)
        return;
    // libVLC resumes a moment after play() returns: what the subscriber last
    // asked for decides, not whether the engine has caught up yet.
    m_resumeOnReturn = m_usingVLC ? (m_vlcToken != 0 && m_isPlaying)
                                  : m_platform->timeControl() != PlatformEngine::TimeControl::Paused;
    saveProgress(m_clock.time(), false);
    if (m_usingVLC) {
        if (m_item.isLive)
            stopVlc();
        else
            vlcPause();
    }
    m_platform->pause();
    setPlaying(false);
}

void PlayerController::onShown()
{
    if (m_stopped || !m_resumeOnReturn)
        return;
    m_resumeOnReturn = false;
    setPlaying(true);
    if (m_item.isLive) {
        m_retries = 0;
        setState(State::Loading);
        load();
    } else if (m_usingVLC) {
        vlcPlay();
    } else {
        m_platform->play();
    }
}

void PlayerController::play(const PlayItem &item)
{
    if (m_stopped)
        return;
    saveProgress(m_clock.time(), false);
    m_item = item;
    m_item.startAt = finiteOr0(m_item.startAt);
    emit itemChanged();
    m_retries = 0;
    m_usingAlt = false;
    m_earlyEndAt.reset();
    m_dropSeeks = false;
    m_pressRunAtMs.reset();
    // Track choices waiting for a load of the item that went do not carry over.
    m_pendingAudio.reset();
    m_pendingSub.reset();
    m_clock.setTime(0);
    m_clock.setDuration(0);
    m_cuts = 0;
    setUsingVLC(m_engine == PlayerEngine::Vlc);
    load();
    m_heartbeat.start();
}

bool PlayerController::playNext()
{
    if (m_stopped || !m_item.next)
        return false;
    std::optional<PlayItem> next = m_item.next();
    if (!next)
        return false;
    play(*next);
    return true;
}

void PlayerController::stop()
{
    if (m_stopped)
        return;
    saveProgress(m_clock.time(), false);
    m_stopped = true;
    emit stoppedChanged();
    m_heartbeat.finish();
    m_sleep.stop();
    disarmLoadBound();
    stopProgressWatch();
    releasePlatform();
    stopVlc();
}
