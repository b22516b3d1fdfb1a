/*
 * Passes each viewer call on to one ZBOpenGLView and answers for it once that view has been
 * destroyed. Before a call the QPointer is tested: commands then do nothing, and queries return a
 * neutral value such as scale 1.0 or an empty rectangle, so callers need no check of their own.
 * Most calls keep their arguments and meaning. The exception in coordinates is
 * imageVisibleWidgetRect, which turns the view's y-up rectangle into widget coordinates.
 */
#include "viewer/navigate/ZBOpenGLViewNavAdapter.h"

#include "kit/FlippedGeometry.h"

#include "viewer/render/ZBOpenGLView.h"

ZBOpenGLViewNavAdapter::ZBOpenGLViewNavAdapter(ZBOpenGLView *view) : m_view(view) {}

// The conversion to QWidget needs the full ZBOpenGLView class, which the header only declares. The
// result is null once the view is gone.
QWidget *ZBOpenGLViewNavAdapter::widget() const { return m_view; }
QSizeF ZBOpenGLViewNavAdapter::boundsSize() const { return m_view ? m_view->bounds().size() : QSizeF(); }

void ZBOpenGLViewNavAdapter::setImage(const ZBImagePtr &image, qint64 imageMode)
{
    if (m_view)
        m_view->setImage(image, imageMode);
}

void ZBOpenGLViewNavAdapter::prepareImageAhead(const ZBImagePtr &image)
{
    if (m_view)
        m_view->prepareTilesAhead(image);
}

ZBImagePtr ZBOpenGLViewNavAdapter::imageFitin() const { return m_view ? m_view->imageFitin() : nullptr; }

void ZBOpenGLViewNavAdapter::setShadowImage(const ZBImagePtr &image, const QPointF &sliceSizeLeftTop,
                                            const QPointF &sliceSizeRightBottom, const QPointF &drawOffsetLeftTop,
                                            const QPointF &drawOffsetRightBottom)
{
    if (m_view)
        m_view->setShadowImage(image, sliceSizeLeftTop, sliceSizeRightBottom, drawOffsetLeftTop, drawOffsetRightBottom);
}

void ZBOpenGLViewNavAdapter::didChangeFile()
{
    if (m_view)
        m_view->didChangeFile();
}

void ZBOpenGLViewNavAdapter::didChangeFileByKeepPrevScale(bool keepPrevScale)
{
    if (m_view)
        m_view->didChangeFileByKeepPrevScale(keepPrevScale);
}

void ZBOpenGLViewNavAdapter::setImageSupportRotate(bool supportRotate)
{
    if (m_view)
        m_view->setImageSupportRotate(supportRotate);
}

void ZBOpenGLViewNavAdapter::setFitinMargins(double left, double top, double right, double bottom)
{
    // The order left, top, right, bottom is kept, although the view's method is named after the
    // left margin only.
    if (m_view)
        m_view->setFitinLeftMargin(left, top, right, bottom);
}

void ZBOpenGLViewNavAdapter::setViewPortMargin(int margin)
{
    if (m_view)
        m_view->setViewPortMargin(margin);
}

void ZBOpenGLViewNavAdapter::setEnable(bool enabled)
{
    if (m_view)
        m_view->setEnable(enabled);
}

void ZBOpenGLViewNavAdapter::setMouseWheelAction(int action)
{
    if (m_view)
        m_view->setMouseWheelAction(action);
}

void ZBOpenGLViewNavAdapter::setAnimationZoom(bool animated)
{
    if (m_view)
        m_view->setAnimationZoom(animated);
}

bool ZBOpenGLViewNavAdapter::animationZoom() const { return m_view && m_view->animationZoom(); }
// The four scale queries fall back to 1.0 rather than 0, so a caller that divides by a scale gets
// a usable number without a view.
double ZBOpenGLViewNavAdapter::scale() const { return m_view ? m_view->scale() : 1.0; }
double ZBOpenGLViewNavAdapter::zoomTargetScale() const { return m_view ? m_view->zoomTargetScale() : 1.0; }
double ZBOpenGLViewNavAdapter::curMinScale() const { return m_view ? m_view->curMinScale() : 1.0; }
double ZBOpenGLViewNavAdapter::curMaxScale() const { return m_view ? m_view->curMaxScale() : 1.0; }
// Without a view the answer is true, unlike the other yes/no queries here, which answer false.
bool ZBOpenGLViewNavAdapter::fitinMode() const { return !m_view || m_view->fitinMode(); }

ZBImageRotateAngle ZBOpenGLViewNavAdapter::angleRotate() const
{
    // Both branches must have the same type, so the fallback is a default-constructed angle.
    return m_view ? m_view->angleRotate() : ZBImageRotateAngle();
}

void ZBOpenGLViewNavAdapter::setScale(double scale)
{
    if (m_view)
        m_view->setScale(scale);
}

void ZBOpenGLViewNavAdapter::switchToScaleMode(qint64 scaleMode)
{
    if (m_view)
        m_view->switchToScaleMode(scaleMode);
}

void ZBOpenGLViewNavAdapter::beginArrowKeyZoom(bool zoomIn)
{
    if (m_view)
        m_view->beginArrowKeyZoom(zoomIn);
}

void ZBOpenGLViewNavAdapter::endArrowKeyZoom()
{
    if (m_view)
        m_view->endArrowKeyZoom();
}

bool ZBOpenGLViewNavAdapter::canZoom(bool zoomIn) const { return m_view && m_view->canZoom(zoomIn); }

void ZBOpenGLViewNavAdapter::abortZoom()
{
    if (m_view)
        m_view->abortZoom();
}

void ZBOpenGLViewNavAdapter::rotate(qint64 rotateAction)
{
    if (m_view)
        m_view->rotate(rotateAction);
}

void ZBOpenGLViewNavAdapter::endRotate()
{
    if (m_view)
        m_view->endRotate();
}

void ZBOpenGLViewNavAdapter::resetRotateAngle()
{
    if (m_view)
        m_view->resetRotateAngle();
}

bool ZBOpenGLViewNavAdapter::canDragImageWithoutCheckCursorPosition() const
{
    return m_view && m_view->canDragImageWithoutCheckCursorPosition();
}

// The flip needs the view's current height: in a view 600 high, a y-up rectangle with y 100 and
// height 200 gets its top at 600 - 100 - 200 = 300.
QRectF ZBOpenGLViewNavAdapter::imageVisibleWidgetRect() const
{
    if (!m_view)
        return {};
    // The view's rectangles are y-up; the widget's are y-down.
    return FlippedGeometry::flipRect(m_view->imageVisibleViewRect(), m_view->height());
}

QImage ZBOpenGLViewNavAdapter::cropImageForVisibleRect(int *imageAngle) const
{
    if (!m_view) {
        // Callers may pass null when they don't need the angle. Otherwise it is set to 0 along
        // with the null image, so the caller's variable is not left unset.
        if (imageAngle)
            *imageAngle = 0;
        return {};
    }
    return m_view->cropImageForVisibleRect(imageAngle);
}
