#include "approot.h"

#include "heaptrim.h"
#include "introglow.h"
#include "qrcode.h"
#include "secretservicestore.h"
#include "storage.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QStorageInfo>
#include <QThreadPool>
#include <cstdio>
#include <type_traits>
#include <utility>

AppRootOptions AppRootOptions::fromSystem()
{
    AppRootOptions o;
    o.dataDir = Storage::dir();
    o.vaultPath = LocalVault::defaultFilePath();
    return o;
}

namespace {
LegacySecretStore *legacyStore(const AppRootOptions &o, std::unique_ptr<LegacySecretStore> &own)
{
    if (o.legacy)
        return o.legacy;
    own = std::make_unique<SecretServiceStore>();
    return own.get();
}

LinkOpener *linkOpener(const AppRootOptions &o, std::unique_ptr<LinkOpener> &own)
{
    if (o.links)
        return o.links;
    own = std::make_unique<LinkOpener>();
    return own.get();
}
} // namespace

AppRoot::AppRoot(AppRootOptions options)
    : m_options(std::move(options)),
      m_legacy(legacyStore(m_options, m_ownLegacy)),
      m_links(linkOpener(m_options, m_ownLinks)),
      m_prefs(m_options.prefsPath),
      m_vault(m_options.vaultPath, m_options.app.vaultLabel, m_options.app.vaultFallback, m_options.machineId,
              m_options.clock),
      m_keychain(m_vault, m_legacy),
      m_imageFactory(m_options.imageCacheDir)
{
    Clock *clock = m_options.clock;
    m_accounts = std::make_unique<AccountStore>(m_prefs, m_vault, m_legacy, m_options.dataDir, clock);
    m_remote = std::make_unique<RemoteConfig>(&m_configNam, m_options.app, m_options.dataDir, clock);
    m_xtream = std::make_unique<XtreamSession>(&m_xtreamNam, m_options.app.userAgent(), clock);
    m_content = std::make_unique<ContentStore>(m_xtream.get(), &m_prefs, m_options.dataDir, clock);
    m_library = std::make_unique<Library>(&m_prefs);
    m_panel = std::make_unique<PanelAPI>(&m_panelNam, m_options.app, &m_prefs, &m_keychain, clock);
    m_lang = m_options.preferredLanguages.isEmpty()
                 ? std::make_unique<Lang>(m_prefs)
                 : std::make_unique<Lang>(m_prefs, m_options.preferredLanguages, clock);
    m_app = std::make_unique<AppState>(
        AppState::Services{&m_prefs, m_remote.get(), m_accounts.get(), &m_keychain, m_content.get(),
                           m_library.get(), m_panel.get(), m_xtream.get(), m_lang.get(), clock},
        m_options.app);
    // Playback sits below the texts: the language and the muted label come in as functions.
    Lang *lang = m_lang.get();
    m_volume = std::make_unique<VolumeStore>(&m_prefs, [lang] { return lang->t(QStringLiteral("pl.mute")); });
    m_playback = std::make_unique<PlaybackServices>(PlaybackServices::Deps{
        &m_prefs, m_library.get(), m_panel.get(), clock, m_options.scheduler ? m_options.scheduler : &m_timers, m_volume.get(), m_options.engines,
        m_options.app.userAgent(), [lang] { return lang->code(); }});
    m_viewModels = std::make_unique<ViewModels>(*this);

    // Every store's writes, so that a full disk is told once and not ignored.
    const auto watch = [this](auto *store, const char *name) {
        QObject::connect(store, &std::remove_pointer_t<decltype(store)>::saveResult, &m_saves,
                         [this, name](bool saved) { m_saves.report(QString::fromLatin1(name), saved); });
    };
    watch(&m_prefs, "prefs");
    watch(m_accounts.get(), "vault");
    watch(m_remote.get(), "config");
    watch(m_content.get(), "catalogs");
    // What a failed save left in memory goes out once there may be room again.
    m_saves.setRetry(QStringLiteral("prefs"), [this] { m_prefs.sync(); });
    m_saves.setRetry(QStringLiteral("vault"), [this] { m_saves.report(QStringLiteral("vault"), m_vault.writePending()); });
    m_saves.setRetry(QStringLiteral("config"), [this] { m_remote->writePendingCopy(); });
    m_saves.setRetry(QStringLiteral("catalogs"), [this] { m_content->writePendingSaves(); },
                     [this] { m_content->writePendingSavesNow(); });
    // The room may have come back just before the end, with no save or pace
    // left to notice it.
    if (QCoreApplication *app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, &m_saves, [this] {
            const QStringList unwritten = writeWaitingSaves();
            if (unwritten.isEmpty() || std::exchange(m_toldUnwritten, true))
                return;
            // What was lost, by kind only: no name, address or password.
            static const QHash<QString, QString> kinds{
                {QStringLiteral("prefs"), QStringLiteral("preferences, favourites and resume points")},
                {QStringLiteral("vault"), QStringLiteral("saved passwords")},
                {QStringLiteral("config"), QStringLiteral("the operator's configuration")},
                {QStringLiteral("catalogs"), QStringLiteral("downloaded catalogs")},
            };
            QStringList lost;
            for (const QString &store : unwritten)
                lost << kinds.value(store, store);
            fprintf(stderr, "Lumora: could not be written to disk, lost: %s\n",
                    qPrintable(lost.join(QStringLiteral("; "))));
        });
    m_saves.setRetryPace(&scheduler(), SaveRetryMs, [dir = m_options.dataDir] {
        QStorageInfo disk(dir);
        return disk.isValid() && disk.isReady() ? disk.bytesAvailable() : qint64(-1);
    });
    QObject::connect(m_accounts.get(), &AccountStore::catalogsDeleted, m_content.get(),
                     &ContentStore::forgetPendingSaves);
    releaseHeapAfterScreens();
}

namespace {

void releaseWindowCaches()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return;
    for (QWindow *w : QGuiApplication::topLevelWindows())
        if (auto *window = qobject_cast<QQuickWindow *>(w); window && window->isExposed())
            window->releaseResources(); // waits for the window's render thread
}

} // namespace

void AppRoot::releaseHeapAfterScreens()
{
    // A screen that goes (a section's grid with its pictures and passes, the
    // connection test's web view) frees tens of megabytes that the allocator
    // would keep: once it has faded out and gone, they go back to the system.
    // So do the frames and buffers of a player that closed: the allocator
    // keeps what a 1080p film freed between blocks still in use, and fifty
    // plays left hundreds of megabytes resident that were no longer used.
    // What the windows' renderers keep for later frames goes too: the programs,
    // pipelines and buffers of the screens that went (the intro's, compiled for
    // it alone), and the pictures no item shows any more (a section's posters). The screen on show makes again what
    // it draws with at its next frame, one slower frame, so not while a player
    // shows pictures.
    // The web engine stays in the process once the connection test has run:
    // its idle code (some 60 MB of a library that nothing else uses) goes back
    // to the system as well, and is read back from the file if the test opens again.
    const auto later = [this] {
        scheduler().cancel(m_heapRelease);
        m_heapRelease = scheduler().after(2000, m_app.get(), [this] {
            m_heapRelease = 0;
            const bool web = std::exchange(m_webPagesToRelease, false) && !m_app->speedTest();
            if (m_playback->livePlayers() == 0)
                releaseWindowCaches();
            QThreadPool::globalInstance()->start([web] {
                releaseFreeHeap();
                if (web)
                    releaseLibraryPages(QStringLiteral("libQt6WebEngine"));
            });
        });
    };
    QObject::connect(m_app.get(), &AppState::routeChanged, m_app.get(), later);
    QObject::connect(m_playback.get(), &PlaybackServices::playerGone, m_app.get(), later);
    QObject::connect(m_app.get(), &AppState::dialogsChanged, m_app.get(), [this, later] {
        const bool open = m_app->speedTest();
        if (m_speedTestOpen && !open) {
            m_webPagesToRelease = true;
            later();
        }
        m_speedTestOpen = open;
    });
}

AppRoot::~AppRoot() = default;

QStringList AppRoot::writeWaitingSaves()
{
    QStringList unwritten = m_saves.retryNow();
    // A change whose write is still queued goes now: the event loop may not run it.
    if (!unwritten.contains(QStringLiteral("prefs")) && !m_prefs.sync())
        unwritten << QStringLiteral("prefs");
    // A catalog's write still under way may yet fail, after the event loop
    // that would take in its outcome has ended: the store waits for it.
    if (!unwritten.contains(QStringLiteral("catalogs")) && !m_content->writePendingSavesNow())
        unwritten << QStringLiteral("catalogs");
    unwritten.sort();
    return unwritten;
}

void AppRoot::expose(QQmlEngine *engine)
{
    QQmlContext *ctx = engine->rootContext();
    ctx->setContextProperty(QStringLiteral("app"), m_app.get());
    ctx->setContextProperty(QStringLiteral("lang"), m_lang.get());
    ctx->setContextProperty(QStringLiteral("content"), m_content.get());
    ctx->setContextProperty(QStringLiteral("library"), m_library.get());
    ctx->setContextProperty(QStringLiteral("remote"), m_remote.get());
    ctx->setContextProperty(QStringLiteral("accounts"), m_accounts.get());
    ctx->setContextProperty(QStringLiteral("playback"), m_playback.get());
    ctx->setContextProperty(QStringLiteral("volume"), m_volume.get());
    ctx->setContextProperty(QStringLiteral("viewModels"), m_viewModels.get());
    ctx->setContextProperty(QStringLiteral("saves"), &m_saves);
    engine->setNetworkAccessManagerFactory(&m_imageFactory);
    engine->addImageProvider(QStringLiteral("qr"), new QrImageProvider);
    if (!engine->imageProvider(QStringLiteral("introglow"))) // the start gives it earlier
        engine->addImageProvider(QStringLiteral("introglow"), new IntroGlowProvider);
}
