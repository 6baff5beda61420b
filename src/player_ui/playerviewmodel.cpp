/*
 * Stands between the playback controller and the QML player screen: controller and clock signals
 * come in, are turned into view state, and leave as change signals. The flags for the controls and
 * the next card are cached, so that their signals go out only when a value flips. Most user
 * operations call the controller or the volume store and then restart the hide timer through
 * bump(). start() begins the timers and the guide request; finish() stops playback and the
 * programme tick, and runs again from the destructor.
 */
#include "playerviewmodel.h"

#include "appstate.h"
#include "clock.h"
#include "lang.h"
#include "library.h"
#include "playbackservices.h"
#include "playerformat.h"
#include "playitems.h"
#include "volumestore.h"
#include "xtreamclient.h"

#include <QLocale>
#include <QWindow>
#include <algorithm>
#include <cmath>

PlayerViewModel::PlayerViewModel(PlaybackServices &services, AppState &app, XtreamSession &xtream, Lang &lang,
                                 PlayItem item, PlayerEngine engine, QObject *parent, WindowFinder appWindow)
    : QObject(parent),
      m_services(services),
      m_app(app),
      m_xtream(xtream),
      m_lang(lang),
      m_scheduler(services.scheduler()),
      m_volume(services.volume()),
      m_appWindow(std::move(appWindow)),
      m_ctl(new PlayerController(services, std::move(item), engine, this)),
      m_full(new FullScreenFollower(m_scheduler, this))
{
    connect(m_full, &FullScreenFollower::isFullChanged, this, &PlayerViewModel::isFullChanged);
    connect(m_full, &FullScreenFollower::enteredChanged, this, &PlayerViewModel::enteredFullChanged);
    // Read back from the controller because `item` was moved into it. onItemChanged() compares
    // later ids with this one.
    m_itemId = m_ctl->item().id;
    connect(m_ctl, &PlayerController::stateChanged, this, &PlayerViewModel::updateControlsShown);
    connect(m_ctl, &PlayerController::isPlayingChanged, this, &PlayerViewModel::updateControlsShown);
    connect(m_ctl, &PlayerController::itemChanged, this, &PlayerViewModel::onItemChanged);
    connect(m_ctl, &PlayerController::gravityChanged, this, &PlayerViewModel::aspectNameChanged);
    connect(m_ctl, &PlayerController::sleepFiredChanged, this, [this] {
        if (m_ctl->sleepFired())
            exit();
    });
    connect(m_ctl, &PlayerController::sleepMinutesChanged, this, &PlayerViewModel::sleepIndexChanged);
    connect(m_ctl, &PlayerController::engineChanged, this, &PlayerViewModel::enginesChanged);
    // One signal serves all four, since the titles and the marked rows depend on the lists as well
    // as on the selected indexes.
    for (auto signal : {&PlayerController::audiosChanged, &PlayerController::subsChanged,
                        &PlayerController::audioIndexChanged, &PlayerController::subIndexChanged})
        connect(m_ctl, signal, this, &PlayerViewModel::tracksChanged);
    // The next card follows the clock; the flag is announced only when it flips.
    connect(m_ctl->clock(), &PlaybackClock::timeChanged, this, &PlayerViewModel::updateShowNext);
    connect(m_ctl->clock(), &PlaybackClock::durationChanged, this, &PlayerViewModel::updateShowNext);
    connect(&m_app, &AppState::engineChanged, this, &PlayerViewModel::enginesChanged);
    // Without a library, isFav() answers false and toggleFav() changes nothing.
    if (Library *library = services.library())
        connect(library, &Library::favsChanged, this, &PlayerViewModel::isFavChanged);
    // Labels such as the aspect name and the off entry are looked up when they are read, so a
    // language switch has to make QML read them again.
    connect(&m_lang, &Lang::codeChanged, this, [this] {
        emit aspectNameChanged();
        emit tracksChanged();
        emit enginesChanged();
        emit channelsChanged();
    });
    // The cached flags start with fixed values, so both are brought in line with the controller
    // once, without waiting for its first signal.
    updateControlsShown();
    updateShowNext();
}

PlayerViewModel::~PlayerViewModel()
{
    // The controller is a child and is deleted only in the QObject base destructor, so it still
    // exists here and can be stopped.
    finish();
}

QString PlayerViewModel::t(const char *key) const
{
    return m_lang.t(QString::fromLatin1(key));
}

// ---- view state ---------------------------------------------------------------

void PlayerViewModel::setUi(bool ui)
{
    if (m_ui == ui)
        return;
    m_ui = ui;
    emit uiChanged();
    updateControlsShown();
}

void PlayerViewModel::setPanel(int panel)
{
    // Numbers outside the enum are dropped, so toggle(7) leaves the open panel as it is.
    if (panel < None || panel > Chans || panel == m_panel)
        return;
    m_panel = panel;
    emit panelChanged();
    // A subtitle look that libVLC cannot change while it plays is applied
    // once the user has left the subtitle panel.
    if (panel != Subs && m_ctl->styleRebuildPending() && m_ctl->usingVLC() && !m_ctl->isStopped()) {
        // Cleared before the rebuild, so that a panel change arriving during it does not start a
        // second one.
        m_ctl->setStyleRebuildPending(false);
        m_ctl->rebuildVLC();
    }
}

void PlayerViewModel::setScrub(std::optional<double> scrub)
{
    // An empty optional differs from one holding 0, so a drag to the very start is still
    // announced.
    if (m_scrub == scrub)
        return;
    m_scrub = scrub;
    emit scrubChanged();
}

void PlayerViewModel::setNextDismissed(bool dismissed)
{
    if (m_nextDismissed == dismissed)
        return;
    m_nextDismissed = dismissed;
    emit nextDismissedChanged();
    updateShowNext();
}

void PlayerViewModel::setEpg(QList<EpgEntry> epg)
{
    if (m_epg == epg)
        return;
    m_epg = std::move(epg);
    emit epgChanged();
    // Replaces the tick of the old list; with an empty list the ticking ends.
    updateProgramme();
}

void PlayerViewModel::updateProgramme()
{
    // Cancelling first keeps at most one tick pending, however often the programme changes.
    m_scheduler->cancel(m_programmeTask);
    m_programmeTask = 0;
    const double progress = programmeFraction();
    if (progress != m_programmeProgress) {
        m_programmeProgress = progress;
        emit programmeProgressChanged();
    }
    // An empty list or a finished player ends the chain. The fraction was settled above, so an
    // emptied list has already brought the bar to 0.
    if (m_epg.isEmpty() || m_finished)
        return;
    m_programmeTask = m_scheduler->after(kProgrammeTickMs, this, [this] {
        m_programmeTask = 0;
        updateProgramme();
    });
}

void PlayerViewModel::setToast(const QString &toast)
{
    if (m_toast == toast)
        return;
    m_toast = toast;
    emit toastChanged();
}

bool PlayerViewModel::controlsShown() const
{
    // Hiding needs three things at once: `ui` off, the state Playing, and isPlaying() true. During
    // a pause the controls therefore stay even with `ui` off.
    return m_ui || m_ctl->state() != PlayerController::State::Playing || !m_ctl->isPlaying();
}

void PlayerViewModel::updateControlsShown()
{
    const bool shown = controlsShown();
    if (shown == m_controlsShown)
        return;
    m_controlsShown = shown;
    emit controlsShownChanged();
}

double PlayerViewModel::left() const
{
    return m_ctl->clock()->duration() - m_ctl->clock()->time();
}

bool PlayerViewModel::showNextFor(bool live, bool hasNext, double duration, double left, bool dismissed)
{
    // With a duration of 1500, the card shows from time 1480 on, when 20 seconds are left; at 1479
    // it does not yet. Items of 60 seconds or less never show it, nor does a time at or past the
    // end. NaN fails the comparisons and gives false.
    return !live && hasNext && duration > 60 && left > 0 && left <= 20 && !dismissed;
}

void PlayerViewModel::updateShowNext()
{
    const PlayItem &item = m_ctl->item();
    const bool show = showNextFor(item.isLive, item.hasNext(), m_ctl->clock()->duration(), left(), m_nextDismissed);
    if (show == m_showNext)
        return;
    m_showNext = show;
    emit showNextChanged();
}

QString PlayerViewModel::countdownOf(double left) const
{
    // Seconds are cut, not rounded: 12.9 reads 12s. The cap comes before the cast because
    // converting a double too large for qint64 is undefined. NaN, infinity and negative values
    // read 0s.
    const qint64 whole = std::isfinite(left) && left > 0 ? qint64(std::min(left, 1e9)) : 0;
    return t("pl.nextIn") + QLatin1Char(' ') + QString::number(whole) + QLatin1Char('s');
}

QString PlayerViewModel::aspectName() const
{
    switch (m_ctl->gravityIndex()) {
    case 0:
        return t("pl.fit");
    case 1:
        return t("pl.fill");
    default:
        return t("pl.stretch");
    }
}

bool PlayerViewModel::isFav() const
{
    const Library *library = m_services.library();
    return library && library->favs().contains(m_ctl->item().key);
}

void PlayerViewModel::onItemChanged()
{
    if (m_ctl->item().id == m_itemId)
        return; // the same item with a rewritten resume position
    m_itemId = m_ctl->item().id;
    // A dismissal counts for one item only. This call refreshes the card only if the flag was set,
    // hence the separate update after it: the new item may differ in being live or having a next
    // one.
    setNextDismissed(false);
    updateShowNext();
    emit isFavChanged();
    emit channelsChanged();
    loadEPG();
}

// ---- timers and toasts --------------------------------------------------------

void PlayerViewModel::cancelHide()
{
    m_scheduler->cancel(m_hideTask);
    m_hideTask = 0;
}

void PlayerViewModel::bump()
{
    // The pending timer is replaced, so the 4000 ms count from the latest action. A timer that
    // finds a panel, a pause or a drag does not start itself again; the next bump() does.
    cancelHide();
    m_hideTask = m_scheduler->after(kHideMs, this, [this] {
        m_hideTask = 0;
        // Read when the timer fires: a panel, a pause or a drag keeps the controls.
        if (m_panel == None && m_ctl->isPlaying() && !m_scrub)
            setUi(false);
    });
}

void PlayerViewModel::say(const QString &text)
{
    setToast(text);
    // Never cancelled: an older timer leaves a newer text alone.
    m_scheduler->after(kToastMs, this, [this, text] {
        if (m_toast == text)
            setToast(QString());
    });
}

void PlayerViewModel::sayVol()
{
    // The store is read here, so volumeStep() and toggleMute() change it first and the toast tells
    // the new level.
    say(volumeToast(m_volume->muted(), t("pl.mute"), t("pl.vol"), m_volume->label()));
    bump();
}

// ---- operations ---------------------------------------------------------------

void PlayerViewModel::start()
{
    bump();
    loadEPG();
    m_full->watch(m_appWindow ? m_appWindow() : nullptr);
    if (m_services.openFull()) {
        // Cleared when taken, so the request acts for one start() only. A window that is already
        // full is left alone, as toggling would undo it.
        m_services.setOpenFull(false);
        if (!m_full->isFull())
            m_scheduler->after(kFullStartMs, this, [this] { toggleFull(); });
    }
}

void PlayerViewModel::finish()
{
    // Never reset, so updateProgramme() schedules nothing from here on, even if a guide answer is
    // still under way.
    m_finished = true;
    m_ctl->stop();
    cancelHide();
    m_scheduler->cancel(m_programmeTask);
    m_programmeTask = 0;
}

void PlayerViewModel::toggle(int panel)
{
    // Choosing the open panel closes it. The timer restarts in that case too, because one that
    // fired under the open panel has hidden nothing.
    setPanel(m_panel == panel ? None : panel);
    bump();
}

void PlayerViewModel::zap(int step)
{
    const PlayItem &item = m_ctl->item();
    const qsizetype count = item.channels.size();
    if (count == 0)
        return;
    const auto it = std::find_if(item.channels.cbegin(), item.channels.cend(),
                                 [&](const LiveChannel &c) { return c.id == item.streamId; });
    // A channel missing from its own list has no neighbours, so the step is ignored.
    if (it == item.channels.cend())
        return;
    const qsizetype i = it - item.channels.cbegin();
    // The second modulo brings negative steps round: with 5 channels, index 0 and step -1 give (-1
    // + 5) % 5 = 4, the last one. From index 4, step 1 gives 0.
    const qsizetype next = ((i + step) % count + count) % count;
    playChannel(item.channels.at(next));
    bump();
}

void PlayerViewModel::playChannel(const LiveChannel &channel)
{
    const std::optional<Session> &session = m_app.session();
    if (!session)
        return;
    const XtreamClient client{session->server, session->creds, &m_xtream};
    // The current list goes along into the new item, so that zap() and the channel panel still
    // have it after the switch.
    const std::optional<PlayItem> next = PlayItems::live(client, channel, m_ctl->item().channels, t("pl.channel"));
    // Without an address the present channel plays on.
    if (!next)
        return;
    // `channel` may refer into the item that is being replaced here, so it must not be read after
    // this call.
    m_ctl->play(*next);
}

void PlayerViewModel::playNext()
{
    m_ctl->playNext();
}

void PlayerViewModel::exit()
{
    m_ctl->stop();
    m_full->leaveEntered();
    // Kept last, because the host may remove the player while it handles the signal.
    emit closeRequested();
}

void PlayerViewModel::loadEPG()
{
    // The old guide goes first, so the previous channel's programme is not shown while the request
    // runs or when none is made.
    setEpg({});
    const PlayItem &item = m_ctl->item();
    if (!item.isLive || item.streamId < 1 || !m_app.session())
        return;
    // The returned task is not kept: a QCoro coroutine starts at once and runs on after its task
    // object is dropped.
    fetchEpg(item.streamId);
}

QCoro::Task<void> PlayerViewModel::fetchEpg(qint64 streamId)
{
    // The view model can be deleted during the wait, so this guard is tested before any member is
    // touched again.
    QPointer<PlayerViewModel> self(this);
    // Copied because the session may change during the wait. The dereference relies on loadEPG()
    // having found a session.
    const Session session = *m_app.session();
    const XtreamClient client{session.server, session.creds, &m_xtream};
    QCoro::Task<QList<EpgEntry>> request = client.shortEPG(streamId);
    QList<EpgEntry> answer = co_await std::move(request);
    // An answer for a channel the user has left meanwhile is dropped.
    if (self && self->m_ctl->item().streamId == streamId)
        self->setEpg(std::move(answer));
}

void PlayerViewModel::toggleFull()
{
    QWindow *window = m_appWindow ? m_appWindow() : nullptr;
    if (!window)
        return;
    // Watched again because the window may have been missing in start() or be another one now.
    m_full->watch(window);
    m_full->toggle();
    bump();
}

void PlayerViewModel::tap()
{
    // With a panel open, a click only closes it and leaves `ui` alone. Otherwise `ui` flips, and
    // the timer is needed only when it was switched on.
    if (m_panel != None) {
        setPanel(None);
        return;
    }
    setUi(!m_ui);
    if (m_ui)
        bump();
}

void PlayerViewModel::pointerMoved()
{
    setUi(true);
    bump();
}

void PlayerViewModel::pointerAt(double x, double y)
{
    const QPointF at(x, y);
    // The stored position starts empty, so the first report counts as a move wherever it is.
    if (m_pointer == at)
        return;
    m_pointer = at;
    pointerMoved();
}

void PlayerViewModel::cycleAspect()
{
    m_ctl->cycleGravity();
    say(aspectName());
    bump();
}

void PlayerViewModel::seekBy(double delta)
{
    // The range is not cut here: at 5 seconds a delta of -10 passes -5 to seek().
    m_ctl->seek(m_ctl->clock()->time() + delta);
}

void PlayerViewModel::skip(double delta)
{
    seekBy(delta);
    bump();
}

void PlayerViewModel::togglePlay()
{
    m_ctl->togglePlay();
}

void PlayerViewModel::volumeStep(double step)
{
    m_volume->change(step);
    sayVol();
}

void PlayerViewModel::toggleMute()
{
    m_volume->toggleMute();
    sayVol();
}

void PlayerViewModel::toggleFav()
{
    if (Library *library = m_services.library())
        library->toggleFav(m_ctl->item().key);
    bump();
}

void PlayerViewModel::scrubStart()
{
    // No value is set until the first scrubTo(), so the check in the hide timer would not yet see
    // the drag.
    cancelHide();
}

void PlayerViewModel::scrubTo(double secs)
{
    // NaN and infinity are dropped, so scrubEnd() passes on a finite target.
    if (std::isfinite(secs))
        setScrub(secs);
}

void PlayerViewModel::scrubEnd()
{
    // A press that brought no value seeks nowhere, and the timer stays cancelled until the next
    // bump().
    if (!m_scrub) {
        cancelHide();
        return;
    }
    const double target = *m_scrub;
    // The seek is asked for before the drag value is cleared, so the slider does not return to the
    // clock ahead of it.
    m_ctl->seek(target);
    setScrub(std::nullopt);
    bump();
}

void PlayerViewModel::retry()
{
    m_ctl->retry();
}

void PlayerViewModel::openSpeedTest()
{
    m_app.setSpeedTest(true);
}

// ---- live programme -------------------------------------------------------------

QVariantList PlayerViewModel::epgForQml() const
{
    QVariantList list;
    for (const EpgEntry &e : m_epg)
        list.append(QVariantMap{{QStringLiteral("title"), e.title},
                                {QStringLiteral("start"), e.start},
                                {QStringLiteral("end"), e.end}});
    return list;
}

QString PlayerViewModel::programmeTitle() const
{
    // The first entry counts as the current programme, here as in programmeTimes() and
    // programmeFraction().
    return m_epg.isEmpty() ? QString() : m_epg.first().title;
}

QString PlayerViewModel::programmeTimes() const
{
    if (m_epg.isEmpty())
        return {};
    // The times follow the system's locale and time zone, not the language chosen in m_lang.
    const QLocale locale = QLocale::system();
    const EpgEntry &e = m_epg.first();
    return locale.toString(e.start.toLocalTime(), QStringLiteral("HH:mm")) + QStringLiteral(" – ")
        + locale.toString(e.end.toLocalTime(), QStringLiteral("HH:mm"));
}

double PlayerViewModel::fractionOf(const QDateTime &start, const QDateTime &end, qint64 nowMs)
{
    if (!start.isValid() || !end.isValid())
        return 0;
    // The span is at least one second, so equal or reversed times do not divide by zero or turn
    // the sign. From 20:00 to 21:00, the time 20:15 gives 900000 / 3600000 = 0.25; times outside
    // the programme give 0 or 1.
    const double span = std::max<double>(double(end.toMSecsSinceEpoch() - start.toMSecsSinceEpoch()), 1000.0);
    const double p = double(nowMs - start.toMSecsSinceEpoch()) / span;
    return std::clamp(p, 0.0, 1.0);
}

double PlayerViewModel::programmeFraction() const
{
    if (m_epg.isEmpty())
        return 0;
    const Clock *clock = m_services.clock() ? m_services.clock() : Clock::system();
    return fractionOf(m_epg.first().start, m_epg.first().end, clock->nowMs());
}

// ---- side panels ------------------------------------------------------------------

static const QString kMark = QStringLiteral("\u2713 ");

QString PlayerViewModel::audioTitle() const
{
    const QStringList audios = m_ctl->audios();
    // Must come before the clamp: with no tracks its upper bound would be -1, below the lower one,
    // which std::clamp does not allow.
    if (audios.isEmpty())
        return {};
    return audios.at(std::clamp(m_ctl->audioIndex(), 0, int(audios.size()) - 1));
}

QStringList PlayerViewModel::audioEntries() const
{
    QStringList entries = m_ctl->audios();
    for (int i = 0; i < entries.size(); ++i)
        if (i == m_ctl->audioIndex())
            entries[i].prepend(kMark);
    return entries;
}

QString PlayerViewModel::subTitle() const
{
    const QStringList subs = m_ctl->subs();
    const int i = m_ctl->subIndex();
    // An index outside the list reads as off, where audioTitle() would fall back to the nearest
    // track.
    return i >= 0 && i < subs.size() ? subs.at(i) : t("pl.off");
}

QStringList PlayerViewModel::subEntries() const
{
    // The off entry first, then the tracks: entry i is track i - 1.
    QStringList entries{(m_ctl->subIndex() < 0 ? kMark : QString()) + t("pl.off")};
    const QStringList subs = m_ctl->subs();
    for (int i = 0; i < subs.size(); ++i)
        entries.append((i == m_ctl->subIndex() ? kMark : QString()) + subs.at(i));
    return entries;
}

QStringList PlayerViewModel::engineRows() const
{
    // The rows must stand in the order of the enum's numbers, since chooseEngine() casts a row to
    // PlayerEngine and engineSelected() returns the enum value as a row.
    return {m_app.engineTitle(int(PlayerEngine::Auto)) + QLatin1Char(' ') + t("pl.recommended"),
            m_app.engineTitle(int(PlayerEngine::Apple)), m_app.engineTitle(int(PlayerEngine::Vlc))};
}

int PlayerViewModel::engineSelected() const
{
    // The stored preference, not what this controller happens to use.
    return int(engineFromRaw(m_app.engineRaw()));
}

void PlayerViewModel::chooseEngine(int row)
{
    if (row < 0 || row > 2)
        return;
    // Two steps: this one stores the preference that engineSelected() reads, the next switches the
    // running controller.
    m_app.setEngineRaw(row);
    m_ctl->setEngine(PlayerEngine(row));
    say(t("home.player") + QStringLiteral(": ") + m_app.engineTitle(row));
}

void PlayerViewModel::continueInVLC()
{
    // This player only; the stored preference stays.
    m_ctl->setEngine(PlayerEngine::Vlc);
    say(t("pl.toVLC"));
}

int PlayerViewModel::sleepIndexOf(int minutes)
{
    // 60 minutes give index 2; a value not in the table, such as 45, gives 0. The bound 4 and the
    // 3 in chooseSleep() go with the table's length.
    for (int i = 0; i < 4; ++i)
        if (kSleepMinutes[i] == minutes)
            return i;
    return 0;
}

int PlayerViewModel::sleepIndex() const
{
    return sleepIndexOf(m_ctl->sleepMinutes());
}

void PlayerViewModel::chooseSleep(int index)
{
    if (index < 0 || index > 3)
        return;
    m_ctl->setSleepMinutes(kSleepMinutes[index]);
}

QStringList PlayerViewModel::channelRows() const
{
    QStringList rows;
    // A number below 1 is left out: channel 7 shows its number, two spaces and its name, channel 0
    // only its name. No channel is skipped, so a row is also the index for chooseChannel().
    for (const LiveChannel &c : m_ctl->item().channels)
        rows.append(c.num >= 1 ? QString::number(c.num) + QStringLiteral("  ") + c.name.toString() : c.name.toString());
    return rows;
}

int PlayerViewModel::channelIndex() const
{
    const PlayItem &item = m_ctl->item();
    for (int i = 0; i < item.channels.size(); ++i)
        if (item.channels.at(i).id == item.streamId)
            return i;
    // No row is current, as for an item without channels.
    return -1;
}

void PlayerViewModel::chooseChannel(int index)
{
    const PlayItem &item = m_ctl->item();
    if (index < 0 || index >= item.channels.size())
        return;
    playChannel(item.channels.at(index));
    setPanel(None);
}
