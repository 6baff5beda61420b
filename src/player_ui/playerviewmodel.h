#pragma once

#include "contentrecords.h"
#include "fullscreen.h"
#include "playercontroller.h"
#include "playitem.h"
#include "scheduler.h"

#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcorotask.h>
#include <QtQml/qqmlregistration.h>

class AppState;
class Lang;
class PlaybackServices;
class VolumeStore;
class XtreamSession;
class QWindow;

// The full-window player's state and rules: it owns the screen's
// PlayerController (made once, when the view model is made), keeps the view
// state (controls wanted, open side panel, slider drag, toast, the live
// programme, full screen) and runs the timers through the Scheduler. The QML
// screen draws it and forwards every click and key to it.
class PlayerViewModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the view-model factory")
    Q_PROPERTY(PlayerController *ctl READ ctl CONSTANT)
    Q_PROPERTY(PlaybackClock *clock READ clock CONSTANT)
    Q_PROPERTY(bool ui READ ui NOTIFY uiChanged)
    Q_PROPERTY(int panel READ panel WRITE setPanel NOTIFY panelChanged)
    Q_PROPERTY(QVariant scrub READ scrubForQml NOTIFY scrubChanged)
    Q_PROPERTY(bool nextDismissed READ nextDismissed WRITE setNextDismissed NOTIFY nextDismissedChanged)
    Q_PROPERTY(QVariantList epg READ epgForQml NOTIFY epgChanged)
    Q_PROPERTY(QString programmeTitle READ programmeTitle NOTIFY epgChanged)
    Q_PROPERTY(QString programmeTimes READ programmeTimes NOTIFY epgChanged)
    // How much of the current programme has run, 0...1; follows the clock.
    Q_PROPERTY(double programmeProgress READ programmeProgress NOTIFY programmeProgressChanged)
    Q_PROPERTY(QString toast READ toast NOTIFY toastChanged)
    Q_PROPERTY(bool isFull READ isFull NOTIFY isFullChanged)
    Q_PROPERTY(bool enteredFull READ enteredFull NOTIFY enteredFullChanged)
    // The controls are drawn: always but while video plays with `ui` off.
    Q_PROPERTY(bool controlsShown READ controlsShown NOTIFY controlsShownChanged)
    // Announced only when the value flips, so clock ticks reach no binding through it.
    Q_PROPERTY(bool showNext READ showNext NOTIFY showNextChanged)
    Q_PROPERTY(QString aspectName READ aspectName NOTIFY aspectNameChanged)
    Q_PROPERTY(bool isFav READ isFav NOTIFY isFavChanged)
    // Side panels
    Q_PROPERTY(QString audioTitle READ audioTitle NOTIFY tracksChanged)
    Q_PROPERTY(QStringList audioEntries READ audioEntries NOTIFY tracksChanged)
    Q_PROPERTY(QString subTitle READ subTitle NOTIFY tracksChanged)
    Q_PROPERTY(QStringList subEntries READ subEntries NOTIFY tracksChanged)
    Q_PROPERTY(QStringList engineRows READ engineRows NOTIFY enginesChanged)
    Q_PROPERTY(int engineSelected READ engineSelected NOTIFY enginesChanged)
    Q_PROPERTY(int sleepIndex READ sleepIndex NOTIFY sleepIndexChanged)
    Q_PROPERTY(QStringList channelRows READ channelRows NOTIFY channelsChanged)
    Q_PROPERTY(int channelIndex READ channelIndex NOTIFY channelsChanged)
public:
    enum Panel { None = 0, Subs = 1, More = 2, Chans = 3 };
    Q_ENUM(Panel)

    using WindowFinder = std::function<QWindow *()>;

    PlayerViewModel(PlaybackServices &services, AppState &app, XtreamSession &xtream, Lang &lang,
                    PlayItem item, PlayerEngine engine, QObject *parent = nullptr,
                    WindowFinder appWindow = &FullScreen::appWindow);
    // Stops the controller (when the screen did not) and the timers.
    ~PlayerViewModel() override;

    PlayerController *ctl() const { return m_ctl; }
    PlaybackClock *clock() const { return m_ctl->clock(); }
    bool ui() const { return m_ui; }
    int panel() const { return m_panel; }
    void setPanel(int panel);
    std::optional<double> scrub() const { return m_scrub; }
    QVariant scrubForQml() const { return m_scrub ? QVariant(*m_scrub) : QVariant(); }
    bool nextDismissed() const { return m_nextDismissed; }
    void setNextDismissed(bool dismissed);
    const QList<EpgEntry> &epg() const { return m_epg; }
    QVariantList epgForQml() const;
    QString programmeTitle() const;
    QString programmeTimes() const;
    double programmeProgress() const { return m_programmeProgress; }
    QString toast() const { return m_toast; }
    bool isFull() const { return m_full->isFull(); }
    bool enteredFull() const { return m_full->entered(); }
    bool controlsShown() const;
    bool showNext() const { return m_showNext; }
    // Seconds left of the current item (duration minus time, not clamped).
    Q_INVOKABLE double left() const;
    QString aspectName() const;
    bool isFav() const;

    QString audioTitle() const;
    QStringList audioEntries() const;
    QString subTitle() const;
    QStringList subEntries() const;
    QStringList engineRows() const;
    int engineSelected() const;
    int sleepIndex() const;
    QStringList channelRows() const;
    int channelIndex() const;

    // ---- operations --------------------------------------------------------
    // The screen came on screen: the hide timer, the programme, full screen.
    Q_INVOKABLE void start();
    // The screen went away: stops the controller and the hide timer.
    Q_INVOKABLE void finish();
    Q_INVOKABLE void bump();
    Q_INVOKABLE void say(const QString &text);
    Q_INVOKABLE void sayVol();
    Q_INVOKABLE void toggle(int panel);
    Q_INVOKABLE void zap(int step);
    void playChannel(const LiveChannel &channel);
    Q_INVOKABLE void playNext();
    Q_INVOKABLE void exit();
    Q_INVOKABLE void loadEPG();
    Q_INVOKABLE void toggleFull();
    // A click on the video; a pointer move over the player.
    Q_INVOKABLE void tap();
    Q_INVOKABLE void pointerMoved();
    // A hover report at a position: a move when the position is new (the
    // window repeats reports at a resting pointer as the picture changes).
    Q_INVOKABLE void pointerAt(double x, double y);
    // The aspect pill: the next picture fit, toasted.
    Q_INVOKABLE void cycleAspect();
    // Seeks by `delta` seconds from the clock's time (keys); skip() also restarts the timer (buttons).
    Q_INVOKABLE void seekBy(double delta);
    Q_INVOKABLE void skip(double delta);
    Q_INVOKABLE void togglePlay();
    Q_INVOKABLE void volumeStep(double step);
    Q_INVOKABLE void toggleMute();
    Q_INVOKABLE void toggleFav();
    // The position slider: drag start, each value, drag end.
    Q_INVOKABLE void scrubStart();
    Q_INVOKABLE void scrubTo(double secs);
    Q_INVOKABLE void scrubEnd();
    // The failure card: try again, and the connection test.
    Q_INVOKABLE void retry();
    Q_INVOKABLE void openSpeedTest();
    // Side panels
    Q_INVOKABLE void chooseEngine(int row);
    Q_INVOKABLE void continueInVLC();
    Q_INVOKABLE void chooseSleep(int index);
    Q_INVOKABLE void chooseChannel(int index);
    // The countdown of the next-episode card, in whole seconds: of the
    // clock's seconds left now, or of `left` seconds (the card passes the
    // values it follows, so its text changes with them).
    QString nextCountdown() const { return countdownOf(left()); }
    Q_INVOKABLE QString countdownOf(double left) const;
    // Fraction of the current programme that has run, 0...1.
    Q_INVOKABLE double programmeFraction() const;

    // ---- rules, public for the tests -----------------------------------------
    static bool showNextFor(bool live, bool hasNext, double duration, double left, bool dismissed);
    static double fractionOf(const QDateTime &start, const QDateTime &end, qint64 nowMs);
    static int sleepIndexOf(int minutes);
    static constexpr int kSleepMinutes[] = {0, 30, 60, 90};
    static constexpr qint64 kHideMs = 4000;
    static constexpr qint64 kToastMs = 2000;
    static constexpr qint64 kFullStartMs = 150;
    // How often the programme bar is brought up to the clock.
    static constexpr qint64 kProgrammeTickMs = 10000;

signals:
    // Asks the host to remove the player (only exit() does).
    void closeRequested();
    void uiChanged();
    void panelChanged();
    void scrubChanged();
    void nextDismissedChanged();
    void epgChanged();
    void programmeProgressChanged();
    void toastChanged();
    void isFullChanged();
    void enteredFullChanged();
    void controlsShownChanged();
    void showNextChanged();
    void aspectNameChanged();
    void isFavChanged();
    void tracksChanged();
    void enginesChanged();
    void sleepIndexChanged();
    void channelsChanged();

private:
    QString t(const char *key) const;
    void setUi(bool ui);
    void setScrub(std::optional<double> scrub);
    void setEpg(QList<EpgEntry> epg);
    void setToast(const QString &toast);
    void updateControlsShown();
    void updateShowNext();
    void onItemChanged();
    void cancelHide();
    // Brings the programme bar up to the clock and, while there is a
    // programme, keeps doing so every kProgrammeTickMs.
    void updateProgramme();
    QCoro::Task<void> fetchEpg(qint64 streamId);

    PlaybackServices &m_services;
    AppState &m_app;
    XtreamSession &m_xtream;
    Lang &m_lang;
    Scheduler *m_scheduler;
    VolumeStore *m_volume;
    WindowFinder m_appWindow;
    PlayerController *m_ctl; // a child: made once, lives as long as this
    FullScreenFollower *m_full; // a child

    bool m_ui = true;
    int m_panel = None;
    Scheduler::Handle m_hideTask = 0;
    std::optional<double> m_scrub;
    bool m_nextDismissed = false;
    QList<EpgEntry> m_epg;
    double m_programmeProgress = 0;
    Scheduler::Handle m_programmeTask = 0;
    bool m_finished = false;
    QString m_toast;
    bool m_controlsShown = true;
    bool m_showNext = false;
    QUuid m_itemId;
    std::optional<QPointF> m_pointer;
};
