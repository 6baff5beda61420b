#pragma once

// The application against the sample operator in the benchmarks: the operator
// on a thread of its own, as a remote server would serve, every server with
// the largest catalog made beforehand (the figures are the program's, not the
// operator's making of 33 MB); the root's files in a temporary folder.
#include "approot.h"
#include "benchroot.h"
#include "sampleoperator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QThread>
#include <unistd.h>

class BenchOperator
{
public:
    // With a media folder, its servers stream the sample media.
    explicit BenchOperator(CatalogSize size = CatalogSize::large(), const QString &mediaDir = {})
    {
        m_thread.start();
        m_home.moveToThread(&m_thread);
        QMetaObject::invokeMethod(
            &m_home,
            [this, size, mediaDir] {
                SampleOperatorOptions o;
                o.panelKey = AppConfig::fromBuild().panelKey;
                o.mediaDir = mediaDir;
                m_op = new SampleOperator(o);
                m_started = m_op->start();
                for (IptvServer *s : m_op->iptvServers()) {
                    s->setCatalogSize(size);
                    s->catalog();
                }
            },
            Qt::BlockingQueuedConnection);
    }
    ~BenchOperator()
    {
        QMetaObject::invokeMethod(&m_home, [this] { delete m_op; }, Qt::BlockingQueuedConnection);
        m_thread.quit();
        m_thread.wait();
    }
    bool started() const { return m_started; }
    // The id of the thread it serves from: its work is the operator's, not the app's.
    int threadId()
    {
        int tid = 0;
        QMetaObject::invokeMethod(&m_home, [&tid] { tid = int(::gettid()); }, Qt::BlockingQueuedConnection);
        return tid;
    }
    QString panelBase() const { return m_op->panelBase(); }
    QUrl speedTestUrl() const { return m_op->speedTestUrl(); }
    // The configuration it publishes from now on has no promotions.
    void dropPromotions()
    {
        QMetaObject::invokeMethod(
            &m_home,
            [this] {
                QJsonObject c = m_op->config();
                c.insert(QStringLiteral("promos"), QJsonArray());
                m_op->setConfig(c);
            },
            Qt::BlockingQueuedConnection);
    }

private:
    QThread m_thread;
    QObject m_home;
    SampleOperator *m_op = nullptr;
    bool m_started = false;
};

// The app's own window in `engine`, over the services of `root`, at 1280x800;
// null when it could not be made.
inline QQuickWindow *loadAppWindow(QQmlApplicationEngine &engine, AppRoot &root)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    engine.setOutputWarningsToStandardError(false);
    root.expose(&engine);
    engine.load(QUrl(QStringLiteral("qrc:/Lumora/Shell/qml/Main.qml")));
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (window)
        window->resize(1280, 800);
    return window;
}
