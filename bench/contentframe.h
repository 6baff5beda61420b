#pragma once

// The first frame of a window that shows something on its background: each
// frame the scene graph renders on OpenGL is read back before it is swapped
// to the screen, until one has a pixel off the window's colour; `shown` is
// then called (on the render thread) once that frame is on screen. Reading a
// frame back costs a few milliseconds of the render thread: only the frames
// before that one pay it.
#include <QColor>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

class ContentFrame
{
public:
    ContentFrame(QQuickWindow *window, QColor background, std::function<void()> shown)
        : m_state(std::make_shared<State>())
    {
        m_state->background = background.rgb();
        m_state->shown = std::move(shown);
        const std::shared_ptr<State> s = m_state;
        m_rendered = QObject::connect(
            window, &QQuickWindow::afterRendering, window,
            [s, window] {
                if (s->drawn.load())
                    return;
                QOpenGLContext *gl = QOpenGLContext::currentContext();
                if (!gl)
                    return;
                const QSize size = window->size() * window->effectiveDevicePixelRatio();
                s->pixels.resize(size_t(size.width()) * size_t(size.height()) * 4);
                // The frame's commands are recorded, not yet run: running them first.
                window->beginExternalCommands();
                QOpenGLFunctions *f = gl->functions();
                f->glBindFramebuffer(GL_FRAMEBUFFER, gl->defaultFramebufferObject());
                f->glPixelStorei(GL_PACK_ALIGNMENT, 1);
                f->glReadPixels(0, 0, size.width(), size.height(), GL_RGBA, GL_UNSIGNED_BYTE, s->pixels.data());
                window->endExternalCommands();
                const int r = qRed(s->background), g = qGreen(s->background), b = qBlue(s->background);
                for (size_t i = 0; i + 3 < s->pixels.size(); i += 4)
                    if (std::abs(s->pixels[i] - r) > 2 || std::abs(s->pixels[i + 1] - g) > 2
                        || std::abs(s->pixels[i + 2] - b) > 2) {
                        s->drawn = true;
                        break;
                    }
            },
            Qt::DirectConnection);
        m_swapped = QObject::connect(
            window, &QQuickWindow::frameSwapped, window,
            [s] {
                if (s->drawn.load() && !s->told.exchange(true))
                    s->shown();
            },
            Qt::DirectConnection);
    }
    ~ContentFrame()
    {
        QObject::disconnect(m_rendered);
        QObject::disconnect(m_swapped);
    }
    ContentFrame(const ContentFrame &) = delete;
    ContentFrame &operator=(const ContentFrame &) = delete;

private:
    struct State
    {
        QRgb background = 0;
        std::function<void()> shown;
        std::vector<unsigned char> pixels;
        std::atomic<bool> drawn{false};
        std::atomic<bool> told{false};
    };
    std::shared_ptr<State> m_state;
    QMetaObject::Connection m_rendered;
    QMetaObject::Connection m_swapped;
};
