// The entry of liblumora_engines.so: the GStreamer and libVLC engines for the
// program that opens it (EngineModule::open()).
#include "enginemodule.h"
#include "gstplatformengine.h"
#include "libvlcengine.h"
#include "websourcesonly.h"

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")
#include <vlc/vlc.h>

namespace {

class Engines final : public EngineModule
{
public:
    void prepare() override
    {
        // The platform engine's constructor makes the same check, so whichever runs first starts
        // GStreamer and the other skips it.
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        readWebSourcesOnly();
        // Made only to be dropped: creating one loads playbin's plugin now, instead of when the
        // first engine is built. Null, when the plugin is missing, is passed over.
        if (GstElement *playbin = gst_element_factory_make("playbin", nullptr))
            gst_object_unref(playbin);
        if (libvlc_instance_t *vlc = LibVlcEngine::newInstance({}))
            libvlc_release(vlc);
    }

    std::unique_ptr<PlatformEngine> platform(AudioTap audioTap) override
    {
        // No QObject parent: the returned pointer is the sole owner, and a parent destroyed first
        // would delete the engine as well.
        return std::make_unique<GstPlatformEngine>(nullptr, std::move(audioTap));
    }

    std::unique_ptr<VlcEngine> vlc(const QStringList &args, AudioTap audioTap, VlcChroma chroma) override
    {
        return std::make_unique<LibVlcEngine>(args, nullptr, std::move(audioTap), chroma);
    }

    QStringList vlcBaseArgs() const override { return LibVlcEngine::baseArgs(); }

    bool waitForVlcReleases(int timeoutMs) override { return LibVlcEngine::waitForReleases(timeoutMs); }
};

} // namespace

extern "C" Q_DECL_EXPORT EngineModule *lumoraEngineModule(int interfaceVersion)
{
    // Never destroyed: engines made from it may outlive every static object.
    static Engines *engines = new Engines;
    // The version compiled into the library is compared with the caller's: built with 2 and asked
    // for 1, it returns null, which open() reports as another build.
    return interfaceVersion == EngineModule::InterfaceVersion ? engines : nullptr;
}
