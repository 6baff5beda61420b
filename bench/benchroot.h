#pragma once

// What the benchmarks' apps share with the program that runs the app alone
// (bench_appchild, which links nothing but the app's own libraries).
#include "approot.h"

#include <QQuickItem>
#include <QTemporaryDir>

// The root's options for a run: every file in `dir`, English, a fixed machine.
inline AppRootOptions benchRootOptions(const QString &panelBase, const QTemporaryDir &dir, LegacySecretStore *legacy)
{
    AppRootOptions o;
    o.app = AppConfig::withPanelBase(panelBase);
    o.dataDir = dir.path();
    o.prefsPath = dir.filePath("prefs.ini");
    o.vaultPath = dir.filePath("vault.dat");
    o.imageCacheDir = dir.filePath("images");
    o.machineId = [] { return QByteArray("bench-machine"); };
    o.legacy = legacy;
    o.preferredLanguages = {"en-US"};
    return o;
}

// The first item below `from` with this object name (only visible ones when asked).
inline QQuickItem *findItem(QQuickItem *from, const QString &name, bool visibleOnly = false)
{
    for (QQuickItem *c : from->childItems()) {
        if (c->objectName() == name && (!visibleOnly || c->isVisible()))
            return c;
        if (QQuickItem *f = findItem(c, name, visibleOnly))
            return f;
    }
    return nullptr;
}
