#pragma once

// The app's QML modules, linked in statically: importing them registers their
// types with the engine. Included once, in the file that holds a program's
// main() (the app, its tests and benchmarks that build the whole window).
#include <QtQml/qqmlextensionplugin.h>

Q_IMPORT_QML_PLUGIN(LumoraPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_BrowserPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlaybackPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_PlayerUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_AccountsUiPlugin)
Q_IMPORT_QML_PLUGIN(Lumora_HomePlugin)
