#pragma once

#include <QtGlobal>
#include <functional>

// Where an engine sends its decoded sound instead of the sound card:
// interleaved 16-bit samples, called on the engine's own thread. Headless
// programs (tests, benchmarks) use it to hear what plays.
using AudioTap = std::function<void(const qint16 *samples, int frames, int channels, int rate)>;
