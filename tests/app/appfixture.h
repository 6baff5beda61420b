/*
 * Wires the application's services together around a sample operator that runs inside the test
 * process. Members are constructed in the order they are declared, whatever the initializer list
 * says, so a service must be declared after those it is built from. Destruction runs in reverse:
 * the AppState goes first, and the temporary folder outlives the services that keep files in it.
 */
#pragma once

#include "accountstore.h"
#include "appstate.h"
#include "clock.h"
#include "contentstore.h"
#include "keychain.h"
#include "lang.h"
#include "library.h"
#include "localvault.h"
#include "memorysecretstore.h"
#include "panelapi.h"
#include "prefs.h"
#include "remoteconfig.h"
#include "sampleoperator.h"
#include "xtreamsession.h"

#include <QNetworkAccessManager>
#include <QTemporaryDir>

// The whole service graph of the application against an in-process sample
// operator, in a temporary data folder: what main.cpp builds, for tests.
struct AppFixture
{
    static SampleOperatorOptions operatorOptions()
    {
        SampleOperatorOptions o;
        // Gives the operator the same panel key as this build, so that both sides work with one
        // key.
        o.panelKey = AppConfig::fromBuild().panelKey;
        return o;
    }

    AppFixture()
        : op(operatorOptions()),
          started(op.start()),
          appConfig(AppConfig::withPanelBase(op.panelBase())),
          prefs(dataDir() + "/prefs.ini"),
          vault(dataDir() + "/vault.dat", appConfig.vaultLabel, appConfig.vaultFallback,
                [] { return QByteArray("test-machine"); }),
          keychain(vault, &legacy),
          accounts(prefs, vault, &legacy, dataDir(), Clock::system()),
          remote(&nam, appConfig, dataDir(), Clock::system()),
          xtream(&nam, appConfig.userAgent(), Clock::system()),
          content(&xtream, &prefs, dataDir(), Clock::system()),
          library(&prefs),
          panel(&nam, appConfig, &prefs, &keychain, Clock::system()),
          lang(prefs, QStringList{"en-US"}, Clock::system()),
          app(AppState::Services{&prefs, &remote, &accounts, &keychain, &content, &library, &panel, &xtream,
                                 &lang, Clock::system()},
              appConfig)
    {
        xtream.setTimeouts(3000, 10000);
    }

    QString dataDir() const { return dir.path(); }

    QTemporaryDir dir;
    SampleOperator op;
    // Declared between op and appConfig on purpose of order: op.start() has to run before
    // op.panelBase() is read. Tests check this flag before using the rest.
    bool started;
    AppConfig appConfig;
    Prefs prefs;
    LocalVault vault;
    MemorySecretStore legacy;
    Keychain keychain;
    AccountStore accounts;
    QNetworkAccessManager nam;
    RemoteConfig remote;
    XtreamSession xtream;
    ContentStore content;
    Library library;
    PanelAPI panel;
    Lang lang;
    AppState app;
};
