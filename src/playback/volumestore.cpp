/*
 * Keeps the volume and the mute flag in memory and writes each change through to the preferences.
 * Both are read once, at construction; after that toggling and stepping go through the two
 * setters, which skip an equal value, store a new one and then emit the signal. Icon, label and
 * engine volume are worked out from the two fields at each call.
 */
#include "volumestore.h"

#include "prefs.h"

#include <cmath>

VolumeStore::VolumeStore(Prefs *prefs, std::function<QString()> muteText, QObject *parent)
    : QObject(parent)
    , m_prefs(prefs)
    , m_muteText(std::move(muteText))
{
    m_volume = m_prefs->real(VolumeKey, 1.0);
    m_muted = m_prefs->boolean(MutedKey, false);
}

void VolumeStore::setVolume(double v)
{
    if (v == m_volume)
        return;
    m_volume = v;
    m_prefs->setReal(VolumeKey, v);
    emit changed();
}

void VolumeStore::setMuted(bool m)
{
    if (m == m_muted)
        return;
    m_muted = m;
    m_prefs->setBool(MutedKey, m);
    emit changed();
}

QString VolumeStore::icon() const
{
    // A stored value that is not a number shows as full volume, as the engines get it.
    const double v = std::isnan(m_volume) ? 1.0 : m_volume;
    if (m_muted || v < 0.01)
        return QStringLiteral("speaker.slash.fill");
    if (v < 0.34)
        return QStringLiteral("speaker.wave.1.fill");
    if (v < 0.67)
        return QStringLiteral("speaker.wave.2.fill");
    return QStringLiteral("speaker.wave.3.fill");
}

QString VolumeStore::label() const
{
    // Without a mute text function the muted label is empty, since calling an empty std::function
    // would throw.
    if (m_muted)
        return m_muteText ? m_muteText() : QString();
    // The stored value as it is, limited only so that it converts safely.
    double pct = std::round((std::isnan(m_volume) ? 1.0 : m_volume) * 100);
    // Bounded before the cast, because converting an infinite or too large double to an integer is
    // undefined. A stored 0.756 gives 76 %, and 1.5 gives 150 %.
    pct = qBound(-1e9, pct, 1e9);
    return QString::number(qint64(pct)) + QStringLiteral(" %");
}

void VolumeStore::toggleMute()
{
    if (m_muted) {
        setMuted(false);
        // Unmuting at a volume below 0.05 would be barely audible, so it jumps to half; this emits
        // the signal a second time.
        if (m_volume < 0.05)
            setVolume(0.5);
    } else {
        setMuted(true);
    }
}

void VolumeStore::change(double step)
{
    if (!std::isfinite(step))
        return;
    const double base = std::isfinite(m_volume) ? m_volume : 1.0;
    // From 0.95 a step of 0.1 ends at 1.0; from a stored 1.5 a step of -0.1 also ends at 1.0.
    setVolume(qBound(0.0, base + step, 1.0));
    if (step > 0 && m_muted)
        setMuted(false);
}

double VolumeStore::effectiveVolume() const
{
    return std::isnan(m_volume) ? 1.0 : qBound(0.0, m_volume, 1.0);
}

int VolumeStore::vlcVolume() const
{
    // Rounded, not cut off: 0.29 * 100 is just under 29 as a double and would become 28.
    return m_muted ? 0 : int(std::round(effectiveVolume() * 100));
}
