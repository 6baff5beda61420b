// The audio and subtitle track lists of a PlayerController, on both engines.
#include "playercontroller.h"

#include "languages.h"
#include "playbackservices.h"
#include "prefs.h"

// Like the setters below, it stores the value before it emits, so a handler reads the new one, and
// stays silent when nothing changed.
void PlayerController::setAudios(const QStringList &names)
{
    if (m_audios == names)
        return;
    m_audios = names;
    emit audiosChanged();
}

void PlayerController::setSubs(const QStringList &names)
{
    if (m_subs == names)
        return;
    m_subs = names;
    emit subsChanged();
}

void PlayerController::setAudioIndex(int i)
{
    if (m_audioIndex == i)
        return;
    m_audioIndex = i;
    emit audioIndexChanged();
}

void PlayerController::setSubIndex(int i)
{
    if (m_subIndex == i)
        return;
    m_subIndex = i;
    emit subIndexChanged();
}

void PlayerController::setMoreInVLC(bool more)
{
    if (m_moreInVLC == more)
        return;
    m_moreInVLC = more;
    emit moreInVLCChanged();
}

// Back to the state before any track is known: audio row 0, subtitles off (-1). Clearing m_rawMode
// is what lets setupOneAudio() build its list anew for the next load.
void PlayerController::clearTracks()
{
    setAudios({});
    setSubs({});
    m_audioGroup.reset();
    m_subOpts.clear();
    m_subOptIndex.clear();
    m_hasSubGroup = false;
    m_rawMode = false;
    m_rawCodes.clear();
    m_fixTries = 0;
    setMoreInVLC(false);
    setCue(QString());
    m_vlcAudioIdx.clear();
    m_vlcSubIdx.clear();
    setAudioIndex(0);
    setSubIndex(-1);
}

// --- the desktop player

void PlayerController::loadTracks()
{
    if (m_usingVLC || m_stopped || !m_platform->hasItem())
        return;
    if (!m_item.isLive)
        setMoreInVLC(appleMissesTracks());
    if (!m_rawMode) {
        if (const std::optional<QList<MediaOption>> group = m_platform->audibleOptions()) {
            // Kept because setupOneAudio() takes names and the selected language from it.
            m_audioGroup = *group;
            QStringList names;
            for (const MediaOption &o : *group)
                names << o.displayName;
            setAudios(names);
            const int sel = m_platform->selectedAudible();
            if (sel >= 0 && sel < group->size())
                setAudioIndex(sel);
        }
        // With two or more raw tracks this replaces the list just set and turns raw mode on, so
        // later calls skip this block.
        setupOneAudio();
    }
    const std::optional<QList<MediaOption>> legible = m_platform->legibleOptions();
    if (!legible)
        return;
    m_hasSubGroup = true;
    m_subOpts.clear();
    m_subOptIndex.clear();
    QStringList names;
    const bool english = m_services.english();
    for (int i = 0; i < legible->size(); ++i) {
        const MediaOption &o = legible->at(i);
        // A forced-only option is left out when a full one has the same language. From "en", "en"
        // forced and "fr" forced, the list keeps the first and the third, and m_subOptIndex
        // becomes 0, 2.
        if (o.forcedOnly) {
            const bool shadowed = std::any_of(legible->cbegin(), legible->cend(), [&](const MediaOption &other) {
                return !other.forcedOnly && other.languageTag == o.languageTag;
            });
            if (shadowed)
                continue;
        }
        m_subOpts << o;
        m_subOptIndex << i;
        // An option the player gives no name is named by its language, in
        // the interface's language, or else by its position.
        QString name = o.displayName;
        if (name.isEmpty())
            name = langName(o.languageTag, english).value_or(trackNumberName(i + 1, english));
        names << name;
    }
    setSubs(names);
    const std::optional<QString> stored = m_services.prefs()->string(SubLangKey);
    // The stored language goes before the engine's own selection. No nudge here, as this is not a
    // pick by the viewer.
    if (stored) {
        for (int i = 0; i < m_subOpts.size(); ++i) {
            if (m_subOpts.at(i).languageTag == *stored) {
                selectSub(i, false);
                return;
            }
        }
    }
    // The engine counts in group positions, the list in rows. If its selection is none or was left
    // out, the index stays as it is.
    const int pos = m_subOptIndex.indexOf(m_platform->selectedLegible());
    if (pos >= 0)
        setSubIndex(pos);
}

bool PlayerController::appleMissesTracks() const
{
    const int audio = m_platform->assetAudioTrackCount().value_or(0);
    const std::optional<QList<MediaOption>> audible = m_platform->audibleOptions();
    // In raw mode the list comes from the raw tracks themselves, so the size of the audible group
    // no longer matters. An unknown track count is taken as 0 and so never reports anything
    // missing.
    if (!m_rawMode && audio > 1 && (!audible || audible->size() < audio))
        return true;
    const int subs = m_platform->assetSubtitleTrackCount().value_or(0) + m_platform->assetTextTrackCount().value_or(0);
    const std::optional<QList<MediaOption>> legible = m_platform->legibleOptions();
    // One subtitle track and two text tracks against two options gives 2 < 3: some are missing.
    return (legible ? int(legible->size()) : 0) < subs;
}

// Switches to raw mode, where the engine's audio tracks are enabled one by one instead of through
// the audible group. The track to start with is chosen by rising priority: the first enabled one,
// the one in the selected option's language, the one in the stored language. With fewer than two
// tracks nothing changes.
void PlayerController::setupOneAudio()
{
    const QList<RawAudioTrack> tracks = m_platform->audioTracks();
    if (tracks.size() < 2)
        return;
    const bool english = m_services.english();
    QStringList codes;
    QStringList names;
    for (int i = 0; i < tracks.size(); ++i) {
        const QString code = tracks.at(i).languageCode;
        codes << code;
        QString name;
        // The group's names are used only if both lists are equally long, since they are matched
        // by position.
        if (const std::optional<QString> n = langName(code, english))
            name = *n;
        else if (m_audioGroup && m_audioGroup->size() == tracks.size())
            name = m_audioGroup->at(i).displayName;
        else
            name = QStringLiteral("Audio %1").arg(i + 1);
        // The number is the track's position, not a count of repeats: English, French, English
        // gives "English 3" for the last.
        if (names.contains(name))
            name += QLatin1Char(' ') + QString::number(i + 1);
        names << name;
    }
    int start = 0;
    for (int i = 0; i < tracks.size(); ++i) {
        if (tracks.at(i).enabled) {
            start = i;
            break;
        }
    }
    if (m_audioGroup) {
        const int sel = m_platform->selectedAudible();
        const QString tag = sel >= 0 && sel < m_audioGroup->size() ? m_audioGroup->at(sel).languageTag : QString();
        if (!tag.isEmpty()) {
            for (int i = 0; i < codes.size(); ++i) {
                if (sameLanguage(codes.at(i), tag, english)) {
                    start = i;
                    break;
                }
            }
        }
    }
    int preferred = start;
    if (const std::optional<QString> stored = m_services.prefs()->string(AudioLangKey)) {
        for (int i = 0; i < codes.size(); ++i) {
            if (sameLanguage(codes.at(i), *stored, english)) {
                preferred = i;
                break;
            }
        }
    }
    m_rawMode = true;
    m_rawCodes = codes;
    // Dropped only now, because the names and the selection above were read from it.
    m_audioGroup.reset();
    setAudios(names);
    enableRaw(preferred, false);
}

// Enables one track and disables the others. Resetting m_fixTries gives keepOneAudio() a fresh set
// of corrections for the new choice; a nudge seeks to the current position.
void PlayerController::enableRaw(int index, bool nudge)
{
    for (int i = 0; i < m_rawCodes.size(); ++i)
        m_platform->setAudioTrackEnabled(i, i == index);
    setAudioIndex(index);
    m_fixTries = 0;
    if (nudge)
        m_platform->seek(m_platform->currentTime(), true);
}

void PlayerController::keepOneAudio()
{
    // At most three passes that correct something follow each choice, so a player that keeps
    // changing its tracks back is not fought on every tick.
    if (m_usingVLC || !m_rawMode || m_fixTries > 2)
        return;
    const QList<RawAudioTrack> tracks = m_platform->audioTracks();
    bool changed = false;
    for (int i = 0; i < tracks.size(); ++i) {
        // Rows and raw tracks share their order, so the shown index is also the track to keep.
        const bool want = i == m_audioIndex;
        if (tracks.at(i).enabled != want) {
            m_platform->setAudioTrackEnabled(i, want);
            changed = true;
        }
    }
    if (changed)
        ++m_fixTries;
}

// An index outside the list is ignored on both engines, unlike in selectSub(), where it means off.
void PlayerController::selectAudio(int index)
{
    // The subscriber's own pick wins over one carried from an earlier load.
    m_pendingAudio.reset();
    if (m_usingVLC) {
        if (index >= 0 && index < m_vlcAudioIdx.size()) {
            m_vlc->setAudioTrack(m_vlcAudioIdx.at(index));
            setAudioIndex(index);
        }
        return;
    }
    if (!m_rawMode) {
        if (m_platform->hasItem() && m_audioGroup && index >= 0 && index < m_audioGroup->size()) {
            m_platform->selectAudible(index);
            setAudioIndex(index);
            m_platform->seek(m_platform->currentTime(), true);
        }
        return;
    }
    if (index < 0 || index >= m_rawCodes.size())
        return;
    enableRaw(index, true);
    const QString code = m_rawCodes.at(index);
    // "und" is the standard code for an undetermined language; neither it nor an empty code
    // replaces the stored preference.
    if (!code.isEmpty() && code != QLatin1String("und"))
        m_services.prefs()->setString(AudioLangKey, code);
}

// Any index outside the list, such as -1, turns the subtitles off.
void PlayerController::selectSub(int index, bool nudge)
{
    m_pendingSub.reset();
    if (m_usingVLC) {
        if (index >= 0 && index < m_vlcSubIdx.size()) {
            m_vlc->setSubtitleTrack(m_vlcSubIdx.at(index));
            setSubIndex(index);
        } else {
            m_vlc->setSubtitleTrack(-1);
            setSubIndex(-1);
        }
        return;
    }
    // At the end the item has gone from the engine, but its lists stay: a
    // choice made there is stored for the load that starts it again.
    if (!m_hasSubGroup || (!m_platform->hasItem() && !m_atEnd))
        return;
    Prefs *prefs = m_services.prefs();
    if (index >= 0 && index < m_subOpts.size()) {
        // The row is turned into its group position, as the list may have left out forced options.
        m_platform->selectLegible(m_subOptIndex.at(index));
        setSubIndex(index);
        keepOneAudio();
        const QString tag = m_subOpts.at(index).languageTag;
        // A choice without a language cannot be found again by tag, so the old preference is
        // removed rather than left to win on the next load.
        if (tag.isEmpty())
            prefs->remove(SubLangKey);
        else
            prefs->setString(SubLangKey, tag);
        if (nudge && m_state == State::Playing)
            m_platform->seek(m_platform->currentTime(), true);
    } else {
        m_platform->selectLegible(-1);
        setSubIndex(-1);
        setCue(QString());
        keepOneAudio();
        // Otherwise loadTracks() would find the stored language and turn the subtitles on again.
        prefs->remove(SubLangKey);
    }
}

// --- libVLC

void PlayerController::loadVLCTracks()
{
    const bool english = m_services.english();
    auto read = [&](const QList<VlcTrack> &tracks, QList<int> &ids) {
        QStringList names;
        ids.clear();
        for (const VlcTrack &t : tracks) {
            // Negative ids are not real tracks: libVLC lists its "disable" entry as -1. Ids and
            // names skip it together, so a row points at the same track in both.
            if (t.id < 0)
                continue;
            ids << t.id;
            names << t.name;
        }
        return cleanNames(names, english);
    };
    setAudios(read(m_vlc->audioTracks(), m_vlcAudioIdx));
    // An unknown audio track falls back to row 0, while for subtitles the -1 is kept and means
    // off.
    setAudioIndex(qMax(0, int(m_vlcAudioIdx.indexOf(m_vlc->audioTrack()))));
    setSubs(read(m_vlc->subtitleTracks(), m_vlcSubIdx));
    setSubIndex(int(m_vlcSubIdx.indexOf(m_vlc->subtitleTrack())));
    // A choice waits until its list is as long as when it was made.
    if (m_pendingAudio && m_vlcAudioIdx.size() >= qMax<qsizetype>(1, m_pendingAudioOf)
        && *m_pendingAudio < m_vlcAudioIdx.size()) {
        // Row 2 chosen in a list of three waits while libVLC lists one or two tracks and is
        // applied at the third. The choice is cleared even if that row already plays, so it cannot
        // override a later pick.
        const int want = *m_pendingAudio;
        m_pendingAudio.reset();
        if (want >= 0 && want != m_audioIndex)
            selectAudio(want);
    }
    // A carried -1 passes the last test too, so subtitles that were off are turned off again once
    // enough tracks are listed, at least one.
    if (m_pendingSub && m_vlcSubIdx.size() >= qMax<qsizetype>(1, m_pendingSubOf) && *m_pendingSub < m_vlcSubIdx.size()) {
        const int want = *m_pendingSub;
        m_pendingSub.reset();
        if (want != m_subIndex)
            selectSub(want, true);
    }
}
