#pragma once
// Decides whether a paint of the image view has to draw its scene again.
//
// The view's framebuffer keeps its last frame between paints, and the window
// paints the view whenever anything above it changes: a toolbar fading, a
// bubble showing, the pointer over an arrow. Those paints only recompose the
// kept frame; the scene is drawn again only when what it shows has changed
// (a new image or tiles, zoom, pan, turn, fade of the view itself, size) or
// while an animation of the view runs.
#include <QPointF>
#include <QSize>
#include <QtGlobal>

struct SceneStamp {
    quint64 contentGeneration = 0;   // bumped whenever images or tiles change
    QSize deviceSize;                // framebuffer size in device pixels
    double scale = 0;
    QPointF offset;
    double angleRotate = 0, angleHorizontalFlip = 0, angleVerticalFlip = 0;
    double opacity = 1;
    bool imageNotDraw = false;
    bool shadowEnabled = true;
    bool animating = false;          // a zoom drawn from the animation curve at paint time

    friend bool operator==(const SceneStamp &, const SceneStamp &) = default;
};

class SceneRenderGate {
public:
    // Counts the paint and says whether the scene must be drawn for it.
    bool beginPaint(const SceneStamp &stamp);
    // The kept frame is gone (a new framebuffer or context): draw at the next paint.
    void invalidate() { m_valid = false; }

    // How often the view was painted, and how often it drew its scene.
    quint64 paintCount() const { return m_paints; }
    quint64 renderCount() const { return m_renders; }

private:
    SceneStamp m_last;
    bool m_valid = false;
    quint64 m_paints = 0, m_renders = 0;
};
