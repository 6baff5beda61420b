#pragma once

#include "approot.h"

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <functional>
#include <future>
#include <memory>

class QQmlApplicationEngine;
class QQmlComponent;


// The program's start, from the application object to the running intro:
//   1. the window's file and then its content are read and compiled on the
//      QML loader's thread while a thread of its own loads the GL driver (the
//      longest step); the window's own GL context is later the one the web
//      view shares its pictures through;
//   2. the window is shown in its colour, while the content's compiling goes on;
//   3. once that frame is on screen, the next one shows the intro's glow;
//      while it is drawn, the services are built (AppRoot), the window is
//      filled (root view, intro: the same glow, its pieces read on worker
//      threads) and the engines' set-up starts.
// The window is up before most of the program exists, and the intro's first
// picture follows as soon as the services are there. main() and the start benchmark
// both run it.
class AppStart : public QObject
{
    Q_OBJECT

public:
    // Before the application object: what the window and the web view need
    // of the process.
    static void prepareProcess();

    // `options` is asked for the services' options once the first frame is on
    // screen. Names the application and sets the controls' style.
    explicit AppStart(std::function<AppRootOptions()> options, QObject *parent = nullptr);
    ~AppStart() override;

    // Starts the sequence; the rest runs in the event loop. False when the
    // window cannot be made; later failures end the event loop with 1.
    bool start();

    QQuickWindow *window() const { return m_window; }
    // Null until the first frame is on screen.
    AppRoot *root() const { return m_root.get(); }
    QQmlApplicationEngine *engine() const { return m_engine.get(); }

signals:
    void windowShown();
    void firstFrame();
    void servicesBuilt();
    // The window's content is in and the intro runs.
    void started();

private:
    // Makes the window once its file is compiled and the GL driver loaded.
    bool maybeCreateWindow();
    bool createWindow();
    void firstFrameShown();
    void fill();
    void waitForGlDriver();

    std::function<AppRootOptions()> m_options;
    // Declared before the engine: the engine and the window go first.
    std::unique_ptr<AppRoot> m_root;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQmlComponent *m_component = nullptr; // owned by the engine
    QQmlComponent *m_contentFile = nullptr; // owned by the engine
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_firstFrame;
    QMetaObject::Connection m_glowSynced;
    QMetaObject::Connection m_enginesAtSection;
    std::future<void> m_glDriver;
    bool m_glDriverLoaded = false;
    bool m_glowAsked = false;
};
