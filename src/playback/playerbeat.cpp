// What the heartbeat reports, the sleep timer's effect, the volume and
// libVLC's look of a PlayerController.
#include "playercontroller.h"

#include "panelapi.h"
#include "playbackservices.h"
#include "prefs.h"
#include "volumestore.h"

#include <QPointer>
#include <algorithm>
#include <cmath>

namespace {

// A whole number of kbit/s from bits per second; 0 for anything unusable.
qint64 kbit(double bitsPerSec)
{
    if (!std::isfinite(bitsPerSec) || bitsPerSec <= 0)
        return 0;
    // The cap keeps the cast within qint64. The fraction is dropped: 2500900 bit/s gives 2500, and
    // 999 gives 0.
    return qint64(qMin(bitsPerSec / 1000, 1e15));
}

// libVLC divides the picture height by this number, so size 0 (20) is the smallest text and size 3
// (8) the largest.
int relFontSize(int size)
{
    static constexpr int sizes[] = {20, 16, 12, 8};
    return sizes[qBound(0, size, 3)];
}

int textColour(int style)
{
    return style == 1 ? 0xFFE14D : 0xFFFFFF;
}

} // namespace

// --- heartbeat

std::optional<PlayerHeartbeat::Report> PlayerController::beatReport()
{
    if (m_stopped || m_state != State::Playing)
        return std::nullopt;
    PlayerHeartbeat::Report report{playingObject(), netObject()};
    // The count goes into the report before it is reset, so each cut is reported once. Cuts made
    // while no report is due add up for the next one.
    report.net.insert(QStringLiteral("cuts"), m_cuts);
    m_cuts = 0;
    return report;
}

QString PlayerController::clockText(double secs)
{
    if (!std::isfinite(secs) || secs <= 0)
        return QStringLiteral("0:00");
    // Capped so the cast stays in range. 75 s reads as 1:15 and 3725 s as 1:02:05.
    const qint64 s = qint64(qMin(secs, 9.0e15));
    if (s < 3600)
        return QString::asprintf("%d:%02d", int((s % 3600) / 60), int(s % 60));
    return QString::asprintf("%lld:%02d:%02d", s / 3600, int((s % 3600) / 60), int(s % 60));
}

QJsonObject PlayerController::playingObject() const
{
    QString progress;
    if (!m_item.isLive && m_clock.duration() > 0)
        progress = clockText(m_clock.time()) + QStringLiteral(" de ") + clockText(m_clock.duration());
    QString title = m_item.title;
    QString sub = progress;
    const QString kind = m_item.isLive ? QStringLiteral("live")
                         : m_item.isEpisode() ? QStringLiteral("episode")
                                              : QStringLiteral("movie");
    // An episode's subtitle starts with the name to show as title; the rest goes before the
    // progress. "Show · S1 E2" at 75 s of 3725 gives the title "Show" and the sub "S1 E2 · 1:15 de
    // 1:02:05".
    if (!m_item.isLive && m_item.isEpisode()) {
        const QString sep = QStringLiteral(" · ");
        QStringList parts = m_item.subtitle.split(sep);
        if (!parts.isEmpty() && !parts.first().isEmpty())
            title = parts.first();
        // Splitting an empty subtitle still yields one empty part, so there is a first part to
        // remove.
        parts.removeFirst();
        parts.append(progress);
        // Drops the empty progress of an item of unknown length, which would leave a trailing
        // separator.
        parts.removeAll(QString());
        sub = parts.join(sep);
    }
    return QJsonObject{{QStringLiteral("title"), title}, {QStringLiteral("kind"), kind}, {QStringLiteral("sub"), sub}};
}

// Whole seconds held past t: -1 when the player lists no ranges, 0 when t lies in none of them.
// With a range from 10 to 30, t = 9.6 gives 20, since a position up to half a second before the
// start still counts.
int PlayerController::bufferedAhead(const QList<TimeRange> &ranges, double t)
{
    if (ranges.isEmpty())
        return -1;
    if (!std::isfinite(t))
        return 0;
    for (const TimeRange &r : ranges) {
        const double end = r.start + r.duration;
        if (std::isfinite(end) && r.start - 0.5 <= t && t <= end)
            return int(qMin(end - t, double(std::numeric_limits<int>::max())));
    }
    return 0;
}

QJsonObject PlayerController::netObject() const
{
    // These values stand while libVLC plays or there is no item: no rates, and -1 for an unknown
    // buffer.
    qint64 kbps = 0;
    qint64 need = 0;
    int buf = -1;
    if (!m_usingVLC && m_platform->hasItem()) {
        const PlatformNetStats n = m_platform->netStats();
        if (n.hasLogEvent) {
            kbps = kbit(n.observedBitrate);
            need = kbit(n.indicatedBitrate);
            // kbit() turns an unknown (NaN) rate into 0, so each missing figure falls through to
            // the next source.
            if (need < 1)
                need = kbit(n.averageVideoBitrate);
            // Last resort, the mean rate so far: 15000000 bytes over 60 s is 2000 kbit/s.
            if (need < 1 && n.bytesTransferred > 0 && std::isfinite(n.watchedSecs) && n.watchedSecs > 5)
                need = kbit(n.bytesTransferred * 8 / n.watchedSecs);
        }
        buf = bufferedAhead(n.loadedRanges, m_platform->currentTime());
    }
    return QJsonObject{{QStringLiteral("kbps"), kbps},
                       {QStringLiteral("need"), need},
                       {QStringLiteral("buf"), buf},
                       {QStringLiteral("start"), m_startMs}};
}

void PlayerController::markStarted()
{
    // The first start counts until load() resets it. A reconnect keeps the first try's m_loadAtMs,
    // so the time measured includes failed tries.
    if (m_startMs != 0 || !m_loadAtMs)
        return;
    m_startMs = qMax<qint64>(0, m_services.clock()->nowMs() - *m_loadAtMs);
}

// --- sleep timer

void PlayerController::setSleepMinutes(int minutes)
{
    m_sleep.setMinutes(minutes);
}

void PlayerController::pauseForSleep()
{
    // Both engines are paused, whichever one is playing.
    m_platform->pause();
    vlcPause();
}

// --- volume

void PlayerController::applyVolume()
{
    const VolumeStore *store = m_services.volume();
    m_platform->setVolume(float(store->effectiveVolume()), store->muted());
    if (m_vlc->hasAudioOutput())
        m_vlc->setVolume(store->vlcVolume());
}

// --- libVLC's look

int PlayerController::storedSubSize(const Prefs &prefs)
{
    // Clamped while still 64 bits wide, so a huge stored number cannot wrap into a valid size.
    return int(std::clamp<qint64>(prefs.integer(SubSizeKey, 1), 0, 3));
}

// The limits lie one step outside 0 to 3, so a stored 9 becomes 4 and stays classic instead of
// turning into style 3.
int PlayerController::storedSubStyle(const Prefs &prefs)
{
    // Any value other than 1, 2 and 3 reads as the classic look.
    return int(std::clamp<qint64>(prefs.integer(SubStyleKey, 0), -1, 4));
}

QStringList PlayerController::vlcArgs(const Prefs &prefs)
{
    const int size = storedSubSize(prefs);
    const int style = storedSubStyle(prefs);
    QStringList args{QStringLiteral("--freetype-rel-fontsize=%1").arg(relFontSize(size)),
                     QStringLiteral("--freetype-color=%1").arg(textColour(style)),
                     QStringLiteral("--freetype-bold")};
    // Style 2 is a translucent box without outline, style 3 a thick outline. The others share one
    // look, where only style 1's colour differs.
    if (style == 2)
        args << QStringLiteral("--freetype-background-opacity=190") << QStringLiteral("--freetype-background-color=0")
             << QStringLiteral("--freetype-outline-thickness=0");
    else if (style == 3)
        args << QStringLiteral("--freetype-outline-thickness=6") << QStringLiteral("--freetype-outline-color=0")
             << QStringLiteral("--freetype-background-opacity=0");
    else
        args << QStringLiteral("--freetype-outline-thickness=2") << QStringLiteral("--freetype-shadow-opacity=180")
             << QStringLiteral("--freetype-background-opacity=0");
    return args;
}

void PlayerController::vlcStyleChanged()
{
    if (!m_usingVLC || m_stopped)
        return;
    const Prefs &prefs = *m_services.prefs();
    const int size = storedSubSize(prefs);
    const int style = storedSubStyle(prefs);
    // A player that cannot take the size or colour while it runs shows them
    // only once it is made again.
    const bool restyled = m_vlc->setTextStyle(relFontSize(size), textColour(style));
    // If the running player took size and colour, only a change of family needs a rebuild;
    // otherwise any difference from the arguments it was made with does. Going back to the built
    // look clears the flag.
    setStyleRebuildPending(restyled ? styleFamily(style) != m_builtFamily : vlcArgs(prefs) != m_builtArgs);
}

void PlayerController::rebuildVLC()
{
    if (m_stopped)
        return;
    m_builtFamily = styleFamily(storedSubStyle(*m_services.prefs()));
    const double t = m_clock.time();
    newVlcPlayer();
    m_retries = 0;
    // The new player goes on where the old one was, with its tracks.
    if (!m_item.isLive && t > 1) {
        // restartAt() carries the track choices itself; the other branch, for live items and the
        // first second, has to do it before load().
        restartAt(t);
    } else {
        carryChoices();
        load();
    }
}

void PlayerController::newVlcPlayer()
{
    if (m_enginesPending) // the player made once the set-up is done takes the stored look
        return;
    // Disconnected first, so nothing the old player emits while stopping reaches this controller.
    m_vlc->disconnect(this);
    stopVlc();
    // Not deleted here: this may run inside one of the old player's own signals.
    m_vlc.release()->deleteLater();
    // m_vlc is null from the release above until the factory returns, so nothing in between may
    // use it.
    m_builtArgs = vlcArgs(*m_services.prefs());
    m_vlc = m_services.engines().vlc(m_builtArgs);
    wireVlc();
    if (m_videoSink)
        m_vlc->setVideoSink(m_videoSink);
    // The new player starts without the aspect or crop of the old one.
    applyVLCAspect();
}

void PlayerController::enginesReady()
{
    // A controller stopped during the wait keeps its idle engines and opens nothing.
    if (!m_enginesPending || m_stopped)
        return;
    // Cleared before load() below, which returns early while this is set.
    m_enginesPending = false;
    m_platform = m_services.engines().platform();
    m_builtArgs = vlcArgs(*m_services.prefs());
    m_vlc = m_services.engines().vlc(m_builtArgs);
    wirePlatform();
    wireVlc();
    // What the screen set while it waited.
    m_platform->setVideoSink(m_videoSink);
    m_vlc->setVideoSink(m_videoSink);
    applyVLCAspect();
    applyVolume();
    // Last, so the item opens on engines already wired and given their sink and volume.
    load();
}

void PlayerController::setVideoSink(QObject *sink)
{
    // Kept because engines made later, in newVlcPlayer() or enginesReady(), are given it too.
    m_videoSink = sink;
    m_platform->setVideoSink(sink);
    m_vlc->setVideoSink(sink);
    applyVLCAspect();
}

void PlayerController::setViewSize(double width, double height)
{
    const QSizeF size(width, height);
    if (size == m_viewSize)
        return;
    m_viewSize = size;
    applyVLCAspect();
}

void PlayerController::applyVLCAspect()
{
    if (!m_usingVLC)
        return;
    std::optional<QString> ratio;
    const double w = std::round(m_viewSize.width());
    const double h = std::round(m_viewSize.height());
    // An empty or unusable view leaves no ratio, and then Fill and Stretch act like Fit. A view of
    // 1279.6 by 720 gives "1280:720".
    if (std::isfinite(w) && std::isfinite(h) && w >= 1 && h >= 1 && w < 1e9 && h < 1e9)
        ratio = QStringLiteral("%1:%2").arg(qint64(w)).arg(qint64(h));
    // libVLC keeps aspect and crop separately, so each case also clears the one it does not use; a
    // leftover from the previous gravity would combine with the new one.
    switch (m_gravity) {
    case Gravity::Fill:
        m_vlc->setAspectRatio(std::nullopt);
        m_vlc->setCropGeometry(ratio);
        break;
    case Gravity::Stretch:
        m_vlc->setCropGeometry(std::nullopt);
        m_vlc->setAspectRatio(ratio);
        break;
    case Gravity::Fit:
        m_vlc->setAspectRatio(std::nullopt);
        m_vlc->setCropGeometry(std::nullopt);
        break;
    }
}
