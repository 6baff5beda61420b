#include "speedtestmodel.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QQuickWindow>
#include <QWebChannel>
#include <unistd.h>

SpeedTestChannel::SpeedTestChannel(SpeedTestModel *target) : QObject(target), m_target(target) {}

void SpeedTestChannel::post(const QJsonValue &body)
{
    if (m_target)
        m_target->receive(body);
}

SpeedTestModel::SpeedTestModel(QUrl pageUrl, bool webAvailable, QObject *parent)
    : QObject(parent), m_pageUrl(std::move(pageUrl)), m_channel(new SpeedTestChannel(this)),
      m_webAvailable(webAvailable)
{
    m_loadLimit.setSingleShot(true);
    m_loadLimit.setInterval(LoadLimitMs);
    connect(&m_loadLimit, &QTimer::timeout, this, [this] {
        emit stopRequested();
        navigationFailed();
    });
}

QString SpeedTestModel::phaseName() const
{
    switch (m_phase) {
    case Done: return QStringLiteral("done");
    case Loading: return QStringLiteral("loading");
    case Testing: return QStringLiteral("testing");
    case Error: return QStringLiteral("error");
    }
    return {};
}

QString SpeedTestModel::serverLabel() const
{
    return m_autoServer ? QString() : SpeedTest::preferredLabel();
}

QString SpeedTestModel::pageScript()
{
    // qwebchannel.js comes with Qt WebChannel's resources (naming one of its
    // classes keeps the library, and so its resources, linked); the page script with ours.
    Q_UNUSED(QWebChannel::staticMetaObject.className());
    QString script;
    for (const char *path : {":/qtwebchannel/qwebchannel.js", ":/Lumora/AccountsUi/speedtest-page.js"}) {
        QFile f(QString::fromLatin1(path));
        if (f.open(QIODevice::ReadOnly))
            script += QString::fromUtf8(f.readAll()) + QLatin1Char('\n');
    }
    return script;
}

void SpeedTestModel::setPhase(Phase p)
{
    if (m_phase == p && p != Done)
        return;
    m_phase = p;
    emit phaseChanged();
}

void SpeedTestModel::setAutoServer(bool on)
{
    if (m_autoServer == on)
        return;
    m_autoServer = on;
    emit autoServerChanged();
}

void SpeedTestModel::prepareProcess()
{
    // What the web engine needs of the process, set here so that its libraries
    // load only with the connection test's screen: a GL context shared with
    // the windows (made by the application object) and a scene graph on OpenGL.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    prepareGraphicsApi();
    prepareHelperProcesses();
}

QByteArray SpeedTestModel::helperProcessFlags(const QByteArray &userFlags)
{
    static const QByteArray flag = QByteArrayLiteral("--no-unsandboxed-zygote");
    const QByteArray trimmed = userFlags.trimmed();
    if (trimmed.split(' ').contains(flag))
        return trimmed;
    return trimmed.isEmpty() ? flag : trimmed + ' ' + flag;
}

void SpeedTestModel::prepareHelperProcesses()
{
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", helperProcessFlags(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")));
}

void SpeedTestModel::prepareGraphicsApi()
{
    const auto api = QQuickWindow::graphicsApi();
    if (api != QSGRendererInterface::OpenGL && api != QSGRendererInterface::Vulkan)
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
}

bool SpeedTestModel::webViewCanRun()
{
    return geteuid() != 0 || qEnvironmentVariable("QTWEBENGINE_DISABLE_SANDBOX") == QLatin1String("1");
}

QString SpeedTestModel::errorKey() const
{
    return m_webAvailable ? QStringLiteral("sp.errMsg") : QStringLiteral("sp.errRoot");
}

void SpeedTestModel::start()
{
    if (!m_webAvailable) {
        setPhase(Error);
        return;
    }
    setPhase(Loading);
    setAutoServer(false);
    m_loadLimit.start();
    emit loadRequested();
}

void SpeedTestModel::receive(const QJsonValue &body)
{
    if (!body.isArray())
        return;
    const QJsonArray a = body.toArray();
    if (a.size() != 2 || !a.at(0).isString())
        return;
    handle(a.at(0).toString(), a.at(1).isString() ? a.at(1).toString() : QString());
}

void SpeedTestModel::handle(const QString &key, const QString &value)
{
    if (key == QLatin1String("state")) {
        if (value == QLatin1String("testing") && m_phase == Loading)
            setPhase(Testing);
    } else if (key == QLatin1String("server")) {
        setAutoServer(value == QLatin1String("auto"));
    } else if (key == QLatin1String("error")) {
        setPhase(Error);
    } else if (key == QLatin1String("result")) {
        if (const auto r = SpeedTest::parseResult(value)) {
            m_result = *r;
            setPhase(Done);
        } else {
            setPhase(Error);
        }
    }
}

void SpeedTestModel::navigationFailed()
{
    m_loadLimit.stop();
    setPhase(Error);
}

void SpeedTestModel::loadStatus(int status, int errorDomain)
{
    switch (status) {
    case LoadStarted:
        return;
    case LoadStopped:
    case LoadSucceeded:
        m_loadLimit.stop();
        return;
    case LoadFailed:
        m_loadLimit.stop();
        // An error page the server sent (a status code) arrived normally; only a
        // page that could not be reached at all fails the run.
        if (errorDomain != HttpStatusCodeDomain)
            navigationFailed();
        return;
    }
}

bool SpeedTestModel::allowNavigation(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

QString SpeedTestModel::verdict() const
{
    return m_phase == Done ? SpeedTest::lvName(SpeedTest::overall(m_result)) : QString();
}

QString SpeedTestModel::messageKey() const
{
    return m_phase == Done ? SpeedTest::messageKey(m_result) : QString();
}

QString SpeedTestModel::tipKey() const
{
    return m_phase == Done ? SpeedTest::tipKey(m_result) : QString();
}

QVariantList SpeedTestModel::lines() const
{
    if (m_phase != Done)
        return {};
    using namespace SpeedTest;
    const Result &r = m_result;
    return {
        QVariantMap{{"label", "sp.down"}, {"value", downText(r.down)}, {"level", lvName(downLevel(r.down))}},
        QVariantMap{{"label", "sp.ping"}, {"value", msText(r.ping)}, {"level", lvName(pingLevel(r.ping))}},
        QVariantMap{{"label", "sp.jit"}, {"value", msText(r.jitter)}, {"level", lvName(jitterLevel(r.jitter))}},
    };
}
