/*
 * Keeps small layer records for widgets and paints from them. The base view copies the window's
 * pixel ratio into its layers when it is shown, reparented or moved to another screen. The
 * rotating view turns image, angle and scaling into a frame and a transform in updateImageLayer,
 * and paintEvent combines the two. The colour view stands apart and just swaps its fill as the
 * pointer enters and leaves.
 */
#include "kit/ZBLayerView.h"

#include "kit/FlippedGeometry.h"
#include "kit/MouseTracking.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>
#include <QtMath>
#include <array>

ZBLayerView::ZBLayerView(QWidget *parent) : QWidget(parent)
{
}

ZBLayerView::~ZBLayerView() = default;

void ZBLayerView::updateLayerContentsScale()
{
    updateLayerContentsScale(this);
}

void ZBLayerView::updateLayerContentsScale(ZBLayerView *view)
{
    // windowHandle() is null until the top-level widget has a native window; a later Show event
    // tries again.
    if (!view || !view->window() || !view->window()->windowHandle())
        return;
    const qreal scale = view->window()->windowHandle()->devicePixelRatio();
    ZBLayer *layer = view->layer();
    // Sublayers are reached only when the root's scale changes, so one appended afterwards keeps
    // its own scale until the next change.
    if (layer->contentsScale == scale)
        return;
    layer->contentsScale = scale;
    for (ZBLayer *sub : layer->sublayers)
        sub->contentsScale = scale;
}

bool ZBLayerView::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::ParentChange:
    case QEvent::ScreenChangeInternal:
        updateLayerContentsScale();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

ZB3DRotateImageView::ZB3DRotateImageView(QWidget *parent) : ZBLayerView(parent)
{
    // The list holds a plain pointer to a member and owns nothing. Appending here puts the layer
    // in place before the first scale update.
    layer()->sublayers.append(&m_imgLayer);
}

void ZB3DRotateImageView::setImage(const QImage &image, const ZBImageRotateAngle &angle)
{
    const bool sameImage = image.isNull() == m_image.isNull() && image.cacheKey() == m_image.cacheKey();
    if (sameImage && angle.isEqual(m_imageAngle))
        return;
    m_image = image;
    m_imageAngle = angle;
    if (!image.isNull())
        updateImageLayer();
}

void ZB3DRotateImageView::setImageScaling(ImageScaling scaling)
{
    if (scaling == m_imageScaling)
        return;
    m_imageScaling = scaling;
    updateImageLayer();
}

QTransform ZB3DRotateImageView::transformForAngle(const ZBImageRotateAngle &angle)
{
    // Measured upwards, a point is turned by -r about z, then by -hf about y,
    // then by -vf about x; the projection drops z.
    using M = std::array<std::array<double, 3>, 3>;
    // Row by column product: mul(a, b) applies b first, then a.
    auto mul = [](const M &a, const M &b) {
        M m{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                for (int k = 0; k < 3; ++k)
                    m[i][j] += a[i][k] * b[k][j];
        return m;
    };
    auto cs = [](double degrees) {
        const double r = qDegreesToRadians(degrees);
        // In doubles the cosine of 90 degrees is about 6e-17, not 0, which would leave a trace of
        // skew in quarter turns.
        double c = std::cos(r), s = std::sin(r);
        // Exact at whole multiples of 90 degrees.
        if (std::abs(c) < 1e-12)
            c = 0;
        if (std::abs(s) < 1e-12)
            s = 0;
        return std::pair<double, double>(c, s);
    };
    const auto [cz, sz] = cs(-angle.angleRotate());
    const auto [cy, sy] = cs(-angle.angleHorizontalFlip());
    const auto [cx, sx] = cs(-angle.angleVerticalFlip());
    const M rz{{{cz, -sz, 0}, {sz, cz, 0}, {0, 0, 1}}};
    const M ry{{{cy, 0, sy}, {0, 1, 0}, {-sy, 0, cy}}};
    const M rx{{{1, 0, 0}, {0, cx, -sx}, {0, sx, cx}}};
    // The rightmost factor acts first, giving the order z, y, x.
    const M up = mul(rx, mul(ry, rz));
    // Into y-down coordinates: conjugate by the flip of the y axis.
    const double a = up[0][0], b = -up[0][1], c = -up[1][0], d = up[1][1];
    // QTransform maps (x, y) to (m11 x + m21 y, m12 x + m22 y).
    return QTransform(a, c, b, d, 0, 0);
}

void ZB3DRotateImageView::updateImageLayer()
{
    const QRectF bounds(rect());
    // The bounds are turned back by the rotation and the unturned image is scaled to them, so the
    // fit holds once the transform turns it. The flips play no part in the fit.
    const qint64 back = qint64(-m_imageAngle.angleRotate());
    const QSizeF turnedBounds = ZBImageTools::calcRotatedSize(bounds.size(), back);
    const QSizeF size = ZBNineSliceImageRep::pointSize(m_image);
    const QSizeF scaled = ZBImageTools::calcScalingSize(size, turnedBounds, m_imageScaling);
    const QPointF c = bounds.center();
    const QRectF frame = FlippedGeometry::integralRect(
        QRectF(c.x() - scaled.width() / 2, c.y() - scaled.height() / 2, scaled.width(), scaled.height()));
    m_imgLayer.transform = QTransform();
    m_imgLayer.contents = m_image;
    if (!m_image.isNull())
        m_imgLayer.frame = frame;
    // The frame stays unturned; paintEvent applies the transform about its centre.
    m_imgLayer.transform = transformForAngle(m_imageAngle);
    update();
}

void ZB3DRotateImageView::paintEvent(QPaintEvent *)
{
    if (m_imgLayer.contents.isNull() || m_imgLayer.frame.isEmpty())
        return;
    QPainter painter(this);
    painter.setClipRect(rect());  // the view's layer clips to its bounds
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF c = m_imgLayer.frame.center();
    painter.translate(c);
    // The true argument combines this with the translation already set; without it the translation
    // would be replaced and the image would turn about the view's corner.
    painter.setTransform(m_imgLayer.transform, true);
    const QSizeF s = m_imgLayer.frame.size();
    painter.drawImage(QRectF(-s.width() / 2, -s.height() / 2, s.width(), s.height()), m_imgLayer.contents,
                      QRectF(m_imgLayer.contents.rect()));
}

ZBTrackingColorView::ZBTrackingColorView(QWidget *parent) : QWidget(parent)
{
}

void ZBTrackingColorView::setBkgrdColor(const QColor &bkgrdColor, const QColor &rollColor)
{
    m_bkgrdColor = bkgrdColor;
    m_rollColor = rollColor;
    update();
}

void ZBTrackingColorView::mouseEntered()
{
    m_isMouseIn = true;
    update();
}

void ZBTrackingColorView::mouseExited()
{
    m_isMouseIn = false;
    update();
}

void ZBTrackingColorView::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    // The setting is read at the moment of entering, so changing it while the pointer is inside
    // waits for the next enter.
    if (mouseTrackingActive(this, m_trackingActiveInActiveApp))
        mouseEntered();
}

void ZBTrackingColorView::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    mouseExited();
}

void ZBTrackingColorView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Fills just the exposed part, which is enough for a flat colour.
    painter.fillRect(event->rect(), m_isMouseIn ? m_rollColor : m_bkgrdColor);
}
