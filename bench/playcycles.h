#pragma once

#include <QString>

// Open/close cycles of the player over the real engines (RSS, open files,
// threads after the 5th and the last cycle), and the first play of a new
// profile (tap to player). See playcycles.cpp.
int runPlayCycles(const QString &mediaDir, int cycles);
int runFirstPlay(const QString &program, const QString &mediaDir);
int runFirstPlayChild(const QString &mediaDir, int mode);
