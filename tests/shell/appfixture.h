#pragma once

#include "approot.h"
#include "memorysecretstore.h"
#include "sampleoperator.h"

#include <QTemporaryDir>
#include <functional>

// Links the app would hand to the system, kept for the test to read.
struct RecordedLinks : LinkOpener
{
    QList<QUrl> opened;
    void open(const QUrl &url) override { opened.append(url); }
};

// The application's own composition root against an in-process sample
// operator (its speed-test page included), in a temporary data folder, with
// its services at hand. Links are recorded, not opened.
struct AppFixture
{
    static SampleOperatorOptions operatorOptions()
    {
        SampleOperatorOptions o;
        o.panelKey = AppConfig::fromBuild().panelKey;
        return o;
    }

    AppRootOptions rootOptions(const std::function<void(AppRootOptions &)> &adjust)
    {
        AppRootOptions o;
        o.app = AppConfig::withPanelBase(op.panelBase());
        o.dataDir = dir.path();
        o.prefsPath = dir.filePath("prefs.ini");
        o.vaultPath = dir.filePath("vault.dat");
        o.machineId = [] { return QByteArray("test-machine"); };
        o.legacy = &legacy;
        o.preferredLanguages = {"en-US"};
        o.app.speedTestURL = op.speedTestUrl();
        o.links = &links;
        o.clock = clock;
        if (adjust)
            adjust(o);
        return o;
    }

    // `adjust` changes the root's options before it is built (a test's engines, scheduler).
    explicit AppFixture(Clock *fixtureClock = Clock::system(),
                        const std::function<void(AppRootOptions &)> &adjust = {})
        : AppFixture(operatorOptions(), fixtureClock, adjust)
    {
    }

    // An operator of these options (a hostile one, say).
    AppFixture(SampleOperatorOptions operatorOpts, Clock *fixtureClock,
               const std::function<void(AppRootOptions &)> &adjust = {})
        : clock(fixtureClock),
          op(std::move(operatorOpts)),
          started(op.start()),
          root(rootOptions(adjust)),
          appConfig(root.options().app),
          prefs(root.prefs()),
          vault(root.vault()),
          keychain(root.keychain()),
          accounts(root.accounts()),
          remote(root.remote()),
          content(root.content()),
          library(root.library()),
          panel(root.panel()),
          app(root.app())
    {
        root.xtream().setTimeouts(3000, 10000);
    }

    QString dataDir() const { return dir.path(); }

    explicit AppFixture(const std::function<void(AppRootOptions &)> &adjust) : AppFixture(Clock::system(), adjust) {}

    Clock *clock;
    QTemporaryDir dir;
    SampleOperator op;
    RecordedLinks links;
    bool started;
    MemorySecretStore legacy;
    AppRoot root;
    AppConfig appConfig;
    Prefs &prefs;
    LocalVault &vault;
    Keychain &keychain;
    AccountStore &accounts;
    RemoteConfig &remote;
    ContentStore &content;
    Library &library;
    PanelAPI &panel;
    AppState &app;
};
