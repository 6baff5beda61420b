#include "appstart.h"

#include "fonts.h"
#include "introglow.h"
#include "playbackservices.h"
#include "speedtestmodel.h"
#include "textureatlas.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

// Loads the GL driver on a thread of its own while this thread reads the
// window's file: the first context of the process loads it, the longest step
// of the start, and the QML loader needs this thread now and then. The
// context goes at once: a context holds some 3 MB of the driver's, and the
// web view shares the window's own (shareWindowContext).
void loadGlDriver()
{
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    context.create();
}

// The window's GL context becomes the one the web engine shares its pictures
// through (the application object would make a context of its own for that
// when asked to, Qt::AA_ShareOpenGLContexts). Handed over on this thread once
// the scene graph is up, long before the connection test can open; taken back
// as the context goes, after which nothing may share it.
void shareWindowContext(QQuickWindow *window, QObject *guiThreadObject)
{
    QObject::connect(
        window, &QQuickWindow::sceneGraphInitialized, guiThreadObject,
        [window, guiThreadObject] {
            auto *context = static_cast<QOpenGLContext *>(
                window->rendererInterface()->getResource(window, QSGRendererInterface::OpenGLContextResource));
            if (!context)
                return;
            QObject::connect(
                context, &QOpenGLContext::aboutToBeDestroyed, context,
                [context] {
                    if (qt_gl_global_share_context() == context)
                        qt_gl_set_global_share_context(nullptr);
                },
                Qt::DirectConnection);
            QMetaObject::invokeMethod(
                guiThreadObject,
                [context = QPointer<QOpenGLContext>(context)] {
                    if (context && !qt_gl_global_share_context())
                        qt_gl_set_global_share_context(context);
                },
                Qt::QueuedConnection);
        },
        Qt::DirectConnection);
}

} // namespace

void AppStart::prepareProcess()
{
    SpeedTestModel::prepareGraphicsApi();
    SpeedTestModel::prepareHelperProcesses();
}

AppStart::AppStart(std::function<AppRootOptions()> options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
    limitTextureAtlas();
    QGuiApplication::setApplicationName(QStringLiteral("Lumora"));
    QGuiApplication::setOrganizationName(QStringLiteral("Lumora"));
    QQuickStyle::setStyle(QStringLiteral("Basic"));
}

AppStart::~AppStart()
{
    waitForGlDriver();
    disconnect(m_firstFrame);
    delete m_window;
    m_engine.reset();
    m_root.reset();
}

bool AppStart::start()
{
    // The window waits for the GL driver without holding this thread: the
    // QML loader's thread asks it to set up the plugins it loads meanwhile.
    m_glDriverLoaded = qt_gl_global_share_context() || m_glDriver.valid();
    if (!m_glDriverLoaded)
        m_glDriver = std::async(std::launch::async, [this] {
            loadGlDriver();
            QMetaObject::invokeMethod(
                this,
                [this] {
                    m_glDriverLoaded = true;
                    if (!maybeCreateWindow())
                        QCoreApplication::exit(1);
                },
                Qt::QueuedConnection);
        });
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The program writes no log: QML's warnings would name picture addresses.
    m_engine->setOutputWarningsToStandardError(false);
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    // The window draws the intro's glow before the services exist.
    m_engine->addImageProvider(QStringLiteral("introglow"), new IntroGlowProvider);
    m_component = new QQmlComponent(m_engine.get(), QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")),
                                    QQmlComponent::Asynchronous, m_engine.get());
    // The window's content is read and compiled on the QML loader's thread
    // (the plugins of its imports loaded with it) right after the window's
    // own file, while the GL driver loads, the first frame is drawn and the
    // services are built; the window's loader then finds it compiled.
    m_contentFile = new QQmlComponent(m_engine.get(), QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/WindowContent.qml")),
                                      QQmlComponent::Asynchronous, m_engine.get());
    if (!m_component->isLoading())
        return maybeCreateWindow();
    connect(m_component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading && !maybeCreateWindow())
            QCoreApplication::exit(1);
    });
    return true;
}

void AppStart::waitForGlDriver()
{
    if (m_glDriver.valid())
        m_glDriver.get();
}

bool AppStart::maybeCreateWindow()
{
    if (m_window || !m_glDriverLoaded || m_component->isLoading())
        return true;
    return createWindow();
}

bool AppStart::createWindow()
{
    // The window's context is made by the render thread once it shows.
    waitForGlDriver();
    // The program ends then: it says why rather than vanish without a word.
    const auto cannotOpen = [] {
        fprintf(stderr, "Lumora: the window could not be opened; Lumora ends\n");
        return false;
    };
    if (!m_component->isReady())
        return cannotOpen();
    // The window without its content: the content needs the services.
    QObject *made = m_component->createWithInitialProperties({{QStringLiteral("contentHeld"), true}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        delete made;
        return cannotOpen();
    }
    if (!qt_gl_global_share_context())
        shareWindowContext(m_window, this);
    // Said by the render thread once the frame is on screen.
    m_firstFrame = connect(m_window, &QQuickWindow::frameSwapped, this, &AppStart::firstFrameShown,
                           Qt::QueuedConnection);
    emit windowShown();
    return true;
}

void AppStart::firstFrameShown()
{
    if (m_glowAsked)
        return;
    m_glowAsked = true;
    disconnect(m_firstFrame);
    emit firstFrame();
    // The next frame shows the intro's glow. The rest is built on this thread
    // right after that frame's sync, while the render thread draws it (or a
    // moment later, should the window not be drawn again, hidden at once).
    m_glowSynced = connect(m_window, &QQuickWindow::afterSynchronizing, this, &AppStart::fill, Qt::QueuedConnection);
    QTimer::singleShot(250, this, &AppStart::fill);
    m_window->setProperty("introGlow", true);
}

void AppStart::fill()
{
    if (m_root)
        return;
    disconnect(m_glowSynced);
    registerFonts();
    // The services live as long as the application; QML reaches them through the root.
    m_root = std::make_unique<AppRoot>(m_options());
    AppRoot *root = m_root.get();
    // Closing the window during the intro tears the intro down; that must not sign anyone in.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [root] { root->app().setClosing(); });
    // What waits for room is tried once more as the window closes (and again at the quit).
    connect(m_window, &QWindow::visibleChanged, this, [root](bool visible) {
        if (!visible)
            root->writeWaitingSaves();
    });
    m_root->expose(m_engine.get());
    emit servicesBuilt();
    m_window->setProperty("contentHeld", false);
    // The engines' set-up (their library, GStreamer, libVLC: megabytes that
    // stay) starts when a section first opens, where every player is opened
    // from, so that the first play rarely waits for it; the intro, the login
    // and home never need it.
    AppState *app = &root->app();
    m_enginesAtSection = connect(app, &AppState::routeChanged, this, [this, app] {
        if (app->route().kind != Route::Kind::Section)
            return;
        disconnect(m_enginesAtSection);
        EngineFactory::prepareSystem();
    });
    emit started();
}
