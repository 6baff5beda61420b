/*
 * Stores a slider's value as the volume and ends a mute.
 */
#include "volumeinput.h"

#include "volumestore.h"

#include <algorithm>
#include <cmath>

void VolumeInput::set(VolumeStore *store, double value)
{
    // std::clamp would let a NaN through.
    if (!store || !std::isfinite(value))
        return;
    value = std::clamp(value, 0.0, 1.0);
    store->setVolume(value);
    if (store->muted() && value > 0.01)
        store->setMuted(false);
}
