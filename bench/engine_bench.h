#pragma once

#include <QString>

// The engines' figures against their bare libraries (needs a Qt application
// object and the media folder). Returns a process exit code.
// `only`: "first", "cpu" or "memory" runs that part alone.
int runEngineBench(const QString &mediaDir, int runs = 10, const QString &only = {});
