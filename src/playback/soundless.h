#pragma once

// Whether this machine has a sound device the engines can open. Without one,
// libVLC asks for it again with every block of sound (tens of times a second)
// and GStreamer with every play, and each time the system's sound library
// writes its failure to stderr. The first failure of either engine stands for
// the session: the engines play on without asking for a device again.
namespace Soundless {
// Any thread: no sound device could be opened this session.
bool known();
// Any thread: an engine could open no sound device. Says so on stderr the
// first time; returns whether this was the first time.
bool note();
} // namespace Soundless
