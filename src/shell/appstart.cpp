#include "appstart.h"

#include "fonts.h"
#include "playbackservices.h"
#include "speedtestmodel.h"
#include "textureatlas.h"

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QThread>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace {

QOpenGLContext *ownSharedContext = nullptr;

void deleteSharedContext()
{
    if (qt_gl_global_share_context() == ownSharedContext)
        qt_gl_set_global_share_context(nullptr);
    delete ownSharedContext;
    ownSharedContext = nullptr;
}

// The GL context every window's context and the web view's share, as the
// application object makes it when asked to (Qt::AA_ShareOpenGLContexts), but
// made on a thread of its own while this thread reads the window's file: the
// first context of the process loads the GL driver, the longest step of the
// start, and the QML loader needs this thread now and then. It must be there
// before the window shows: a window's context joins the sharing only when it
// is made. Deleted as the application object's would be: after the web
// engine's own end, before the window system goes.
QOpenGLContext *makeContextOn(QThread *owner)
{
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    // Kept even when it fails (no OpenGL here), as the application object's
    // is: the web engine then makes no late one of its own.
    context->create();
    context->moveToThread(owner);
    return context;
}

void shareContext(QOpenGLContext *context)
{
    ownSharedContext = context;
    qt_gl_set_global_share_context(context);
    qAddPostRoutine(deleteSharedContext);
    // Qt::AA_ShareOpenGLContexts is not set: the scene graph and the web
    // engine take the context above, and setting the flag now prints a warning.
}

} // namespace

void AppStart::prepareProcess()
{
    SpeedTestModel::prepareGraphicsApi();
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
    takeSharedContext();
    disconnect(m_firstFrame);
    delete m_window;
    m_engine.reset();
    m_root.reset();
}

bool AppStart::start()
{
    if (!qt_gl_global_share_context() && !m_sharedContext.valid())
        m_sharedContext = std::async(std::launch::async, makeContextOn, QThread::currentThread());
    m_engine = std::make_unique<QQmlApplicationEngine>();
    // The program writes no log: QML's warnings would name picture addresses.
    m_engine->setOutputWarningsToStandardError(false);
    m_engine->addImportPath(QStringLiteral("qrc:/"));
    m_component = new QQmlComponent(m_engine.get(), QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")),
                                    QQmlComponent::Asynchronous, m_engine.get());
    if (!m_component->isLoading())
        return createWindow();
    connect(m_component, &QQmlComponent::statusChanged, this, [this](QQmlComponent::Status status) {
        if (status != QQmlComponent::Loading && !m_window && !createWindow())
            QCoreApplication::exit(1);
    });
    return true;
}

void AppStart::takeSharedContext()
{
    if (m_sharedContext.valid())
        shareContext(m_sharedContext.get());
}

bool AppStart::createWindow()
{
    takeSharedContext();
    if (!m_component->isReady())
        return false;
    // The window without its content: the content needs the services.
    QObject *made = m_component->createWithInitialProperties({{QStringLiteral("contentHeld"), true}});
    m_window = qobject_cast<QQuickWindow *>(made);
    if (!m_window) {
        delete made;
        return false;
    }
    // Said by the render thread once the frame is on screen; the rest is built
    // on this thread right after.
    m_firstFrame = connect(m_window, &QQuickWindow::frameSwapped, this, &AppStart::fill, Qt::QueuedConnection);
    emit windowShown();
    return true;
}

void AppStart::fill()
{
    if (m_root)
        return;
    disconnect(m_firstFrame);
    emit firstFrame();
    registerFonts();
    // The services live as long as the application; QML reaches them through the root.
    m_root = std::make_unique<AppRoot>(m_options());
    AppRoot *root = m_root.get();
    // Closing the window during the intro tears the intro down; that must not sign anyone in.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [root] { root->app().setClosing(); });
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
