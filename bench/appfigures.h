#pragma once

#include <QStringList>

// The app's start and memory beside an empty Qt Quick window (appfigures.cpp).
int appFigures(int rounds);
// The child process's side: `args` as appFigures() passes them after
// "--app-child"; `preMainMs` from the process's start to main().
int appChild(const QStringList &args, double preMainMs);
