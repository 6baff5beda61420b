#pragma once

#include "accountstore.h"
#include "appconfig.h"
#include "appstate.h"
#include "cappednetwork.h"
#include "contentstore.h"
#include "keychain.h"
#include "lang.h"
#include "library.h"
#include "linkopener.h"
#include "localvault.h"
#include "panelapi.h"
#include "playbackservices.h"
#include "prefs.h"
#include "savestatus.h"
#include "remoteconfig.h"
#include "remoteimages.h"
#include "scheduler.h"
#include "viewmodels.h"
#include "volumestore.h"
#include "xtreamsession.h"

#include <QNetworkAccessManager>
#include <memory>

class QQmlEngine;
class LegacySecretStore;

// The composition root: builds every service once, in dependency order, and
// hands them to QML. main() builds it from the system; tests build it over a
// temporary folder and a loopback operator.
struct AppRootOptions
{
    AppConfig app = AppConfig::fromBuild();
    QString dataDir;         // catalogs and the configuration cache
    QString prefsPath;       // empty: the platform's preferences file
    QString vaultPath;       // empty: the vault lives in memory for the run
    LocalVault::MachineIdSource machineId = &LocalVault::systemMachineId;
    LegacySecretStore *legacy = nullptr; // not owned; null: the desktop's secret store
    Clock *clock = Clock::system();
    Scheduler *scheduler = nullptr;      // not owned; null: the root's own QTimer scheduler
    EngineFactory engines = EngineFactory::system(); // tests hand in fake engines
    QStringList preferredLanguages;      // empty: the system's
    QString imageCacheDir;               // empty: the platform's cache folder + "/images"
    LinkOpener *links = nullptr;         // not owned; null: the system's open-link facility

    static AppRootOptions fromSystem();
};

class AppRoot
{
public:
    explicit AppRoot(AppRootOptions options);
    ~AppRoot();

    // How often writes that failed are tried again while the data folder may
    // have room again.
    static constexpr qint64 SaveRetryMs = 20000;

    // Tries every write that waits for room once more, now: when the window
    // closes and when the program quits (then what is still not written is
    // said once on stderr). Returns the stores still not written.
    QStringList writeWaitingSaves();

    // Makes the services reachable from every QML file: app, lang, content,
    // library, remote, accounts, playback, volume, saves, and the view-model factory
    // viewModels; gives the engine the network managers its pictures load with
    // and the "qr" image provider.
    void expose(QQmlEngine *engine);

    AppState &app() { return *m_app; }
    Lang &lang() { return *m_lang; }
    RemoteConfig &remote() { return *m_remote; }
    ContentStore &content() { return *m_content; }
    AccountStore &accounts() { return *m_accounts; }
    Prefs &prefs() { return m_prefs; }
    SaveStatus &saves() { return m_saves; }
    LocalVault &vault() { return m_vault; }
    Keychain &keychain() { return m_keychain; }
    Library &library() { return *m_library; }
    PanelAPI &panel() { return *m_panel; }
    XtreamSession &xtream() { return *m_xtream; }
    ViewModels &viewModels() { return *m_viewModels; }
    VolumeStore &volume() { return *m_volume; }
    PlaybackServices &playback() { return *m_playback; }
    LinkOpener &links() { return *m_links; }
    Clock *clock() const { return m_options.clock; }
    // The options' scheduler, or the root's own timers.
    Scheduler &scheduler() { return m_options.scheduler ? *m_options.scheduler : m_timers; }
    const AppRootOptions &options() const { return m_options; }

private:
    void releaseHeapAfterScreens();

    AppRootOptions m_options;
    std::unique_ptr<LegacySecretStore> m_ownLegacy;
    std::unique_ptr<LinkOpener> m_ownLinks;
    LinkOpener *m_links; // the options' opener, or m_ownLinks
    LegacySecretStore *m_legacy; // the options' store, or m_ownLegacy
    // Before everything that schedules on it: the save status's pace and the
    // players' waits must not outlive it.
    TimerScheduler m_timers;
    SaveStatus m_saves;
    Prefs m_prefs;
    LocalVault m_vault;
    Keychain m_keychain;
    // One network manager per service, so no service's requests queue behind another's.
    // Each caps what one answer may hold.
    CappedNetworkAccessManager m_configNam;
    CappedNetworkAccessManager m_xtreamNam;
    CappedNetworkAccessManager m_panelNam;
    std::unique_ptr<AccountStore> m_accounts;
    std::unique_ptr<RemoteConfig> m_remote;
    std::unique_ptr<XtreamSession> m_xtream;
    std::unique_ptr<ContentStore> m_content;
    std::unique_ptr<Library> m_library;
    std::unique_ptr<PanelAPI> m_panel;
    std::unique_ptr<Lang> m_lang;
    std::unique_ptr<AppState> m_app;
    std::unique_ptr<VolumeStore> m_volume;
    std::unique_ptr<PlaybackServices> m_playback;
    std::unique_ptr<ViewModels> m_viewModels;
    ImageNetworkFactory m_imageFactory;
    Scheduler::Handle m_heapRelease = 0;
    bool m_speedTestOpen = false;
    bool m_webPagesToRelease = false;
    bool m_toldUnwritten = false;
};
