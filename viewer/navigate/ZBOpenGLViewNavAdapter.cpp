#include "viewer/navigate/ZBOpenGLViewNavAdapter.h"

#include "viewer/render/ZBOpenGLView.h"

#include <algorithm>

ZBOpenGLViewNavAdapter::ZBOpenGLViewNavAdapter(ZBOpenGLView *view) : m_view(view) {}

QWidget *ZBOpenGLViewNavAdapter::widget() const { return m_view; }

QSizeF ZBOpenGLViewNavAdapter::boundsSize() const { return m_view ? m_view->bounds().size() : QSizeF(); }

void ZBOpenGLViewNavAdapter::setImage(const ZBImagePtr &image, qint64 imageMode)
{
    if (m_view)
        m_view->setImage(image, imageMode);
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

void ZBOpenGLViewNavAdapter::setFitinMargins(double left, double top, double right, double bottom)
{
    if (m_view)
        m_view->setFitinLeftMargin(left, top, right, bottom);
}

void ZBOpenGLViewNavAdapter::setViewPortMargin(int margin)
{
    if (m_view)
        m_view->setViewPortMargin(margin);
}

// Stand-in until the view has its own input switch: the widget stops taking
// mouse and key input, which is what the controller wants while it steps.
void ZBOpenGLViewNavAdapter::setEnable(bool enabled)
{
    if (m_view)
        m_view->setAttribute(Qt::WA_TransparentForMouseEvents, !enabled);
}

double ZBOpenGLViewNavAdapter::scale() const { return m_view ? m_view->scale() : 1.0; }
double ZBOpenGLViewNavAdapter::curMinScale() const { return m_view ? m_view->curMinScale() : 1.0; }
double ZBOpenGLViewNavAdapter::curMaxScale() const { return m_view ? m_view->curMaxScale() : 1.0; }
bool ZBOpenGLViewNavAdapter::fitinMode() const { return m_view ? m_view->fitinMode() : true; }

ZBImageRotateAngle ZBOpenGLViewNavAdapter::angleRotate() const
{
    return m_view ? m_view->angleRotate() : ZBImageRotateAngle();
}

void ZBOpenGLViewNavAdapter::setScale(double scale)
{
    if (m_view)
        m_view->setScale(scale);
}

// Stand-in for the view's scale modes: fit in, actual size, maximum.
void ZBOpenGLViewNavAdapter::switchToScaleMode(qint64 scaleMode)
{
    if (!m_view)
        return;
    switch (scaleMode) {
    case 1:
        m_view->setScale(m_view->calcFitinScale(), std::nullopt, true);
        break;
    case 2:
        m_view->setScale(1.0, std::nullopt, true);
        break;
    case 3:
        m_view->setScale(m_view->curMaxScale(), std::nullopt, true);
        break;
    default:
        return;
    }
    m_view->setNewScaleMode(scaleMode);
}

// Stand-in for the view's continuous arrow-key zoom: one step per key.
void ZBOpenGLViewNavAdapter::beginArrowKeyZoom(bool zoomIn)
{
    if (!m_view || !canZoom(zoomIn))
        return;
    const double s = m_view->scale();
    const double target = zoomIn ? s * kArrowZoomFactor : s / kArrowZoomFactor;
    m_view->setScale(std::clamp(target, m_view->curMinScale(), m_view->curMaxScale()), std::nullopt, true);
}

bool ZBOpenGLViewNavAdapter::canZoom(bool zoomIn) const
{
    if (!m_view || !m_view->validImage())
        return false;
    const double s = m_view->scale();
    return zoomIn ? s < m_view->curMaxScale() - 1e-9 : s > m_view->curMinScale() + 1e-9;
}

// Stand-in: the image is larger than the view when it is shown above its fit-in scale.
bool ZBOpenGLViewNavAdapter::canDragImageWithoutCheckCursorPosition() const
{
    return m_view && !m_view->fitinMode() && m_view->scale() > m_view->calcFitinScale() + 1e-9;
}

// Stand-in until the view clears its pending turn itself: the shown image is
// set again with no turn.
void ZBOpenGLViewNavAdapter::resetRotateAngle()
{
    if (m_view && m_view->angleRotate().isRotatedOrFlipped())
        m_view->setImage(m_view->imageByImageMode(ZBOpenGLView::ImageModeNormal), ZBOpenGLView::ImageModeNormal,
                         ZBImageRotateAngle::zeroAngle());
}
