/*
 * Skips a redraw only when the last drawn stamp is valid, equal and not animating.
 */
#include "viewer/render/SceneRenderGate.h"

bool SceneRenderGate::beginPaint(const SceneStamp &stamp)
{
    ++m_paints;
    if (m_valid && !stamp.animating && stamp == m_last)
        return false;
    m_last = stamp;
    m_valid = true;
    ++m_renders;
    return true;
}
