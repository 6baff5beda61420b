#include "gstplatformengine.h"
#include "libvlcengine.h"
#include "playbackservices.h"

#include <QThreadPool>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")
#include <vlc/vlc.h>

// GStreamer for the desktop's own player, libVLC for the other engine.
EngineFactory EngineFactory::system()
{
    EngineFactory f;
    f.platform = [] { return std::make_unique<GstPlatformEngine>(); };
    f.vlc = [](const QStringList &args) { return std::make_unique<LibVlcEngine>(args); };
    return f;
}

// GStreamer's first start in a new profile scans every plugin (seconds); libVLC
// reads its plugin cache. Both happen here, once, on a worker thread, so the
// first play neither waits for them nor holds the window up.
void EngineFactory::prepareSystem()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QThreadPool::globalInstance()->start([] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        if (GstElement *playbin = gst_element_factory_make("playbin", nullptr))
            gst_object_unref(playbin);
        if (libvlc_instance_t *vlc = LibVlcEngine::newInstance({}))
            libvlc_release(vlc);
    });
}
