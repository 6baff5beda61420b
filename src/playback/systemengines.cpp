#include "gstplatformengine.h"
#include "libvlcengine.h"
#include "playbackservices.h"

// GStreamer for the desktop's own player, libVLC for the other engine.
EngineFactory EngineFactory::system()
{
    EngineFactory f;
    f.platform = [] { return std::make_unique<GstPlatformEngine>(); };
    f.vlc = [](const QStringList &args) { return std::make_unique<LibVlcEngine>(args); };
    return f;
}
