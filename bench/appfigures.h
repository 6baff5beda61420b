#pragma once

// The app's start and memory beside an empty Qt Quick window (appfigures.cpp;
// the app runs in bench_appchild).
int appFigures(int rounds);
