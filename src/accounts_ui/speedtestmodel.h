#pragma once

#include "speedtest.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QVariantList>

class Lang;
class SpeedTestModel;

// The one object the page script reaches, under the name "lumora": it offers
// `post` and nothing else, and drops the messages once the model is gone.
class SpeedTestChannel : public QObject
{
    Q_OBJECT
public:
    explicit SpeedTestChannel(SpeedTestModel *target);
    // A message of the page script: [key, value].
    Q_INVOKABLE void post(const QJsonValue &body);

private:
    QPointer<SpeedTestModel> m_target;
};

// One run of the connection test: the hosted page is loaded into the screen's
// web view, the page script drives it and reports through the channel, and the
// figures are graded here. The screen creates one model per opening.
class SpeedTestModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Phase phase READ phase NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(bool autoServer READ autoServer NOTIFY autoServerChanged)
    Q_PROPERTY(QString serverLabel READ serverLabel NOTIFY autoServerChanged)
    Q_PROPERTY(QUrl pageUrl READ pageUrl CONSTANT)
    // False when the web view cannot run here (see webViewCanRun): the screen
    // makes none and the run ends in `error` with errorKey's reason.
    Q_PROPERTY(bool webAvailable READ webAvailable CONSTANT)
    // The text key of the error panel's message.
    Q_PROPERTY(QString errorKey READ errorKey CONSTANT)
    Q_PROPERTY(QObject *channel READ channel CONSTANT)
    // qwebchannel.js and the page script, run in the application's own world.
    Q_PROPERTY(QString pageScript READ pageScript CONSTANT)
    // The graded result while `phase` is Done: verdict ("ok", "warn", "bad"),
    // message and tip text keys, and the three lines {label, value, level}.
    Q_PROPERTY(QString verdict READ verdict NOTIFY phaseChanged)
    Q_PROPERTY(QString messageKey READ messageKey NOTIFY phaseChanged)
    Q_PROPERTY(QString tipKey READ tipKey NOTIFY phaseChanged)
    Q_PROPERTY(QVariantList lines READ lines NOTIFY phaseChanged)

public:
    enum Phase { Done, Loading, Testing, Error };
    Q_ENUM(Phase)

    static constexpr int LoadLimitMs = 60'000;

    // The web view's load reports, as its loading info numbers them (status and
    // error domain); the numbers are the web engine's, whose library this one
    // does not link.
    enum LoadStatus { LoadStarted = 0, LoadStopped = 1, LoadSucceeded = 2, LoadFailed = 3 };
    static constexpr int HttpStatusCodeDomain = 7;

    // Sets up the process for the web view; before the application object is
    // made: a scene graph on OpenGL (prepareGraphicsApi) and a GL context
    // shared with the windows, which the application object then makes.
    static void prepareProcess();
    // The scene graph on OpenGL alone; before the application object. The
    // caller then hands the web engine a context to share
    // (qt_gl_set_global_share_context) before it first runs: one made before
    // the first window shows, or that window's own.
    static void prepareGraphicsApi();
    // The web engine's helper processes, before its first page: the engine
    // starts two process launchers (zygotes) with its first page and keeps
    // them for the rest of the program's life, some 50 MB each; the one for
    // helpers without a sandbox has nothing to launch here (the network and
    // the GPU work run in the program's own process) and is not started. The
    // launcher of the sandboxed page processes stays. The user's own engine
    // flags (QTWEBENGINE_CHROMIUM_FLAGS) are kept.
    static void prepareHelperProcesses();
    // The engine flags with that setting added to `userFlags`.
    static QByteArray helperProcessFlags(const QByteArray &userFlags);

    explicit SpeedTestModel(QUrl pageUrl, bool webAvailable = webViewCanRun(), QObject *parent = nullptr);

    // The web engine's sandbox refuses to run as root, and the engine then
    // ends the whole process: as root the page runs only when the user turned
    // the sandbox off (QTWEBENGINE_DISABLE_SANDBOX=1).
    static bool webViewCanRun();
    bool webAvailable() const { return m_webAvailable; }
    QString errorKey() const;

    Phase phase() const { return m_phase; }
    QString phaseName() const;
    const SpeedTest::Result &result() const { return m_result; }
    bool autoServer() const { return m_autoServer; }
    QString serverLabel() const;
    QUrl pageUrl() const { return m_pageUrl; }
    QObject *channel() const { return m_channel; }
    static QString pageScript();

    // Begins a run: `loading`, the preferred server, and the page loaded anew
    // (the screen follows `loadRequested`) within the load limit.
    Q_INVOKABLE void start();
    // One message: "state" "testing" (only from loading), "server", "error", "result".
    void handle(const QString &key, const QString &value);
    // A message body from the page: an array of a text key and a value (a
    // value that is not text reads as empty); anything else is dropped.
    void receive(const QJsonValue &body);
    // The page could not be reached (before any of it arrived).
    Q_INVOKABLE void navigationFailed();
    // The web view's load reports (see LoadStatus).
    Q_INVOKABLE void loadStatus(int status, int errorDomain);
    // Only http and https pages may take over the view.
    Q_INVOKABLE static bool allowNavigation(const QUrl &url);

    void setLoadLimitMs(int ms) { m_loadLimit.setInterval(ms); }

    QString verdict() const;
    QString messageKey() const;
    QString tipKey() const;
    QVariantList lines() const;

signals:
    void phaseChanged();
    void autoServerChanged();
    // The screen loads `pageUrl` into its web view, bypassing any cache.
    void loadRequested();
    // The screen stops loading (the load limit passed).
    void stopRequested();

private:
    void setPhase(Phase p);
    void setAutoServer(bool on);

    QUrl m_pageUrl;
    SpeedTestChannel *m_channel;
    bool m_webAvailable = true;
    Phase m_phase = Loading;
    SpeedTest::Result m_result;
    bool m_autoServer = false;
    QTimer m_loadLimit;
};
