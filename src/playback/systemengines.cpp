#include "enginemodule.h"
#include "idleengines.h"
#include "playbackservices.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QThreadPool>
#include <atomic>
#include <vector>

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

std::atomic_bool &prepareStarted()
{
    static std::atomic_bool started{false};
    return started;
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
    // A player asked for before anything started the set-up starts it: the
    // library is never opened on the window's thread.
    EngineFactory::prepareSystem();
    QMutexLocker lock(&setUp().lock);
    if (!setUp().running)
        return true;
    setUp().waiting.emplace_back(context, std::move(ready));
    return false;
}

} // namespace

EngineFactory EngineFactory::system()
{
    return fromModule(&EngineModule::instance, whenSetUp);
}

EngineFactory EngineFactory::fromModule(std::function<EngineModule *()> module,
                                        std::function<bool(QObject *, std::function<void()>)> whenReady)
{
    EngineFactory f;
    f.platform = [module]() -> std::unique_ptr<PlatformEngine> {
        if (EngineModule *m = module())
            return m->platform();
        return std::make_unique<UnavailablePlatformEngine>();
    };
    f.vlc = [module](const QStringList &args) -> std::unique_ptr<VlcEngine> {
        if (EngineModule *m = module())
            return m->vlc(args);
        return std::make_unique<UnavailableVlcEngine>();
    };
    f.whenReady = std::move(whenReady);
    return f;
}

// Opening the engines' library maps GStreamer, libVLC and what they load;
// GStreamer's first start in a new profile scans every plugin (seconds);
// libVLC reads its plugin cache. All of it happens here, once, on a worker
// thread: a player asked for meanwhile shows at once and makes its engines
// when this is done.
void EngineFactory::prepareSystem()
{
    {
        if (prepareStarted().exchange(true))
            return;
        QMutexLocker lock(&setUp().lock);
        setUp().running = true;
    }
    QThreadPool::globalInstance()->start([] {
        if (EngineModule *module = EngineModule::instance())
            module->prepare();
        {
            QMutexLocker lock(&setUp().lock);
            setUp().running = false;
        }
        if (QCoreApplication *app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, runWaiting, Qt::QueuedConnection);
    });
}

bool EngineFactory::systemPrepareStarted()
{
    return prepareStarted();
}
