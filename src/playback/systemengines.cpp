#include "playbackservices.h"

// The real engines (GStreamer for the desktop player, libVLC) are made here.
// Until they are wired in, no controller can be built from this factory.
EngineFactory EngineFactory::system()
{
    return EngineFactory{};
}
