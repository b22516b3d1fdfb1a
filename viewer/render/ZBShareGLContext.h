#pragma once
// The one drawing context of the process in whose object space every
// texture and buffer lives: it shares with the global share context, as
// every view's context does. Made on first request and kept for the life of
// the process.
#include <QtGlobal>

class QOpenGLContext;
class QOffscreenSurface;
class QSurface;
class QOpenGLFunctions_2_1;

class ZBShareGLContext {
public:
    static ZBShareGLContext *defaultShareGLContext();

    // The context, or null when none could be made.
    QOpenGLContext *glContextObj() const { return m_context; }
    QOffscreenSurface *surface() const { return m_surface; }

private:
    ZBShareGLContext();
    QOpenGLContext *m_context = nullptr;
    QOffscreenSurface *m_surface = nullptr;
};

// Makes a context current for its lifetime and then restores the context,
// surface and framebuffer binding that were current before (or none).
class ZBGLCurrentContextScope {
public:
    // The shared context.
    ZBGLCurrentContextScope();
    ZBGLCurrentContextScope(QOpenGLContext *context, QSurface *surface);
    ~ZBGLCurrentContextScope();
    ZBGLCurrentContextScope(const ZBGLCurrentContextScope &) = delete;
    ZBGLCurrentContextScope &operator=(const ZBGLCurrentContextScope &) = delete;

    // Whether the context was made current.
    bool isCurrent() const { return m_current; }
    // The fixed-function entry points of the current context, or null.
    QOpenGLFunctions_2_1 *functions() const { return m_functions; }

private:
    void enter(QOpenGLContext *context, QSurface *surface);

    QOpenGLContext *m_previous = nullptr;
    QSurface *m_previousSurface = nullptr;
    qint32 m_previousFramebuffer = 0;
    QOpenGLContext *m_context = nullptr;
    bool m_current = false;
    QOpenGLFunctions_2_1 *m_functions = nullptr;
};

// The fixed-function entry points of the context current now, or null.
QOpenGLFunctions_2_1 *ZBCurrentGLFunctions();
