/*
 * One atomic flag holds the answer for all threads; its exchange() lets exactly one note() see
 * false, so the message is written once.
 */
#include "soundless.h"

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_soundless{false};
}

namespace Soundless {

bool known() { return g_soundless.load(); }

bool note()
{
    if (g_soundless.exchange(true))
        return false;
    std::fputs("lumora: no sound device could be opened; players go on without sound\n", stderr);
    return true;
}

} // namespace Soundless
