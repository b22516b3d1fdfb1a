/*
 * Gives the process one off-screen OpenGL context for shared objects and lets code borrow a
 * context for the length of a scope. The shared object ends up with both a context and a valid
 * surface, or with neither. A scope notes what is current in enter(), switches if needed and puts
 * the old state back in its destructor, so nested scopes must end in the reverse order of their
 * making.
 */
#include "viewer/render/ZBShareGLContext.h"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QOpenGLFunctions_2_1>
#include <QOpenGLVersionFunctionsFactory>

ZBShareGLContext::ZBShareGLContext()
{
    // The attempt is made once per process, so the first request must come after the
    // QGuiApplication exists.
    if (!QGuiApplication::instance())
        return;
    auto *context = new QOpenGLContext;
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (QOpenGLContext *global = QOpenGLContext::globalShareContext())
        context->setShareContext(global);
    if (!context->create()) {
        delete context;
        return;
    }
    auto *surface = new QOffscreenSurface;
    // Takes the format the created context reports, which can differ from the one requested, so
    // that the surface matches the context.
    surface->setFormat(context->format());
    surface->create();
    if (!surface->isValid()) {
        delete surface;
        delete context;
        return;
    }
    m_context = context;
    m_surface = surface;
}

ZBShareGLContext *ZBShareGLContext::defaultShareGLContext()
{
    // Kept for the life of the process (never destroyed: the windowing
    // system may already be gone when static objects are torn down).
    static ZBShareGLContext *shared = new ZBShareGLContext;
    return shared;
}

QOpenGLFunctions_2_1 *ZBCurrentGLFunctions()
{
    QOpenGLContext *context = QOpenGLContext::currentContext();
    if (!context)
        return nullptr;
    auto *f = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_2_1>(context);
    if (f && !f->initializeOpenGLFunctions())
        return nullptr;
    return f;
}

ZBGLCurrentContextScope::ZBGLCurrentContextScope()
{
    ZBShareGLContext *shared = ZBShareGLContext::defaultShareGLContext();
    enter(shared->glContextObj(), shared->surface());
}

ZBGLCurrentContextScope::ZBGLCurrentContextScope(QOpenGLContext *context, QSurface *surface)
{
    enter(context, surface);
}

void ZBGLCurrentContextScope::enter(QOpenGLContext *context, QSurface *surface)
{
    if (!context || !surface)
        return;
    m_previous = QOpenGLContext::currentContext();
    if (m_previous) {
        m_previousSurface = m_previous->surface();
        GLint binding = 0;
        m_previous->functions()->glGetIntegerv(GL_FRAMEBUFFER_BINDING, &binding);
        m_previousFramebuffer = binding;
    }
    // Set before the switch, so the destructor restores the previous context even when makeCurrent
    // fails. After the early return above it stays null and the destructor does nothing.
    m_context = context;
    if (m_previous == context && m_previousSurface == surface)
        m_current = true;
    else
        m_current = context->makeCurrent(surface);
    if (m_current)
        m_functions = ZBCurrentGLFunctions();
}

ZBGLCurrentContextScope::~ZBGLCurrentContextScope()
{
    if (!m_context)
        return;
    if (m_current && m_previous != m_context)
        m_context->functions()->glFlush();   // uploads become visible to the other contexts
    // The previous context has to be current again before its framebuffer is bound, because
    // glBindFramebuffer acts on whichever context is current.
    if (m_previous) {
        if (m_previous != m_context || m_previous->surface() != m_previousSurface)
            m_previous->makeCurrent(m_previousSurface);
        m_previous->functions()->glBindFramebuffer(GL_FRAMEBUFFER, GLuint(m_previousFramebuffer));
    } else if (m_current) {
        m_context->doneCurrent();
    }
}
