#include "viewer/render/ZBGLSurfaceFormat.h"

#include <QCoreApplication>
#include <QSurfaceFormat>

void ZBSetupOpenGLSurfaceFormat()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setVersion(2, 1);
    format.setRedBufferSize(8);
    format.setGreenBufferSize(8);
    format.setBlueBufferSize(8);
    // The windows are opaque: under Wayland a window surface with alpha would
    // let the desktop show through the letterbox and transparent pixels. The
    // image view's own framebuffer keeps its alpha.
    format.setAlphaBufferSize(0);
    format.setSwapBehavior(QSurfaceFormat::DoubleBuffer);
    QSurfaceFormat::setDefaultFormat(format);
}
