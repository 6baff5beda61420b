#include "gstplatformengine.h"
#include "libvlcengine.h"
#include "playbackservices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>
#include <vector>

#pragma push_macro("signals")
#undef signals
#include <gst/gst.h>
#pragma pop_macro("signals")
#include <vlc/vlc.h>

namespace {

// The engines' one-time set-up: not started, running on a worker, or done.
// Players asked for while it runs wait for it off the window's thread.
struct SetUp
{
    QMutex lock;
    bool running = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> waiting;
};

SetUp &setUp()
{
    static SetUp s;
    return s;
}

// On the main thread, once the set-up has finished.
void runWaiting()
{
    decltype(SetUp::waiting) waiting;
    {
        QMutexLocker lock(&setUp().lock);
        waiting.swap(setUp().waiting);
    }
    for (auto &[context, ready] : waiting)
        if (context)
            ready();
}

bool whenSetUp(QObject *context, std::function<void()> ready)
{
    QMutexLocker lock(&setUp().lock);
    if (!setUp().running)
        return true;
    setUp().waiting.emplace_back(context, std::move(ready));
    return false;
}

} // namespace

// GStreamer for the desktop's own player, libVLC for the other engine.
EngineFactory EngineFactory::system()
{
    EngineFactory f;
    f.platform = [] { return std::make_unique<GstPlatformEngine>(); };
    f.vlc = [](const QStringList &args) { return std::make_unique<LibVlcEngine>(args); };
    f.whenReady = whenSetUp;
    return f;
}

// GStreamer's first start in a new profile scans every plugin (seconds); libVLC
// reads its plugin cache. Both happen here, once, on a worker thread: a player
// asked for meanwhile shows at once and makes its engines when this is done.
void EngineFactory::prepareSystem()
{
    {
        static bool started = false;
        if (started)
            return;
        started = true;
        QMutexLocker lock(&setUp().lock);
        setUp().running = true;
    }
    QThreadPool::globalInstance()->start([] {
        if (!gst_is_initialized())
            gst_init(nullptr, nullptr);
        if (GstElement *playbin = gst_element_factory_make("playbin", nullptr))
            gst_object_unref(playbin);
        if (libvlc_instance_t *vlc = LibVlcEngine::newInstance({}))
            libvlc_release(vlc);
        {
            QMutexLocker lock(&setUp().lock);
            setUp().running = false;
        }
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, runWaiting, Qt::QueuedConnection);
    });
}
