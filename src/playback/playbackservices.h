#pragma once

#include "platformengine.h"
#include "vlcengine.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class Clock;
class EngineModule;
class Library;
class PanelAPI;
class Prefs;
class Scheduler;
class VolumeStore;

// Makes the engines of a controller: one desktop player for its whole life,
// and a libVLC player for the given player options (again after a rebuild).
struct EngineFactory
{
    std::function<std::unique_ptr<PlatformEngine>()> platform;
    std::function<std::unique_ptr<VlcEngine>(const QStringList &vlcArgs)> vlc;
    // Whether the engines can be made now without waiting. Null: always.
    // False while their one-time set-up still runs; `ready` then runs on the
    // main thread once it has finished (unless `context` is gone by then).
    std::function<bool(QObject *context, std::function<void()> ready)> whenReady;

    // The GStreamer and libVLC engines, from the engines' library
    // (EngineModule::instance()).
    static EngineFactory system();
    // The engines of what `module` returns when a player makes them; where it
    // returns null, engines whose every load fails.
    static EngineFactory fromModule(std::function<EngineModule *()> module,
                                    std::function<bool(QObject *, std::function<void()>)> whenReady = {});
    // Starts their one-time set-up in the background (once per process): the
    // library is opened there, off the window's thread.
    static void prepareSystem();
    // Whether that set-up has been started: until it has, nothing of the
    // engines' library is mapped.
    static bool systemPrepareStarted();
};

// What every player controller works with, built once by the composition root.
class PlaybackServices : public QObject
{
    Q_OBJECT
    // Set just before a player is opened from the live preview: the next
    // player screen shown puts the window into full screen, and clears it.
    Q_PROPERTY(bool openFull READ openFull WRITE setOpenFull NOTIFY openFullChanged)
public:
    struct Deps
    {
        Prefs *prefs = nullptr;
        Library *library = nullptr;
        PanelAPI *panel = nullptr;
        Clock *clock = nullptr;
        Scheduler *scheduler = nullptr;
        VolumeStore *volume = nullptr;
        EngineFactory engines;
        QByteArray userAgent;
        // The interface language code ("en" or "es"): track names follow it.
        std::function<QString()> languageCode;
        // How long one load may take to start playing: a load that has
        // neither played nor failed by then counts as failed.
        qint64 loadBoundMs = DefaultLoadBoundMs;
    };
    static constexpr qint64 DefaultLoadBoundMs = 12000;

    explicit PlaybackServices(Deps deps, QObject *parent = nullptr);

    Prefs *prefs() const { return m_deps.prefs; }
    Library *library() const { return m_deps.library; }
    PanelAPI *panel() const { return m_deps.panel; }
    Clock *clock() const { return m_deps.clock; }
    Scheduler *scheduler() const { return m_deps.scheduler; }
    VolumeStore *volume() const { return m_deps.volume; }
    const EngineFactory &engines() const { return m_deps.engines; }
    QByteArray userAgent() const { return m_deps.userAgent; }
    qint64 loadBoundMs() const { return m_deps.loadBoundMs; }
    // Track names in English when the interface is English, in Spanish otherwise.
    bool english() const;

    bool openFull() const { return m_openFull; }
    void setOpenFull(bool open)
    {
        if (m_openFull == open)
            return;
        m_openFull = open;
        emit openFullChanged();
    }

    // Called by each player as it is made, and as it goes, its engines with it.
    void notePlayerMade() { ++m_livePlayers; }
    void notePlayerGone()
    {
        m_livePlayers = qMax(0, m_livePlayers - 1);
        emit playerGone();
    }
    // The players that exist now (a section's live preview is one).
    int livePlayers() const { return m_livePlayers; }

signals:
    void openFullChanged();
    // A player was destroyed: the megabytes of its frames and buffers are
    // free now, or soon (a libVLC player is released on a thread of its own).
    void playerGone();

private:
    Deps m_deps;
    bool m_openFull = false;
    int m_livePlayers = 0;
};
