#pragma once

#include <QtGlobal>

// Every open of an engine returns a fresh token (never 0) and every event the
// engine reports for that load carries it. The controller keeps the token of
// the load it is waiting for and drops events of any other: this is how the
// events of an item it has switched away from, stopped or replaced stop
// reaching it.
using LoadToken = quint64;
