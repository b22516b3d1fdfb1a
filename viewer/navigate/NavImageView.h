#pragma once
// What the viewer controller asks of its image view. ZBOpenGLView satisfies
// it through ZBOpenGLViewNavAdapter; tests give the controller a recording
// view instead, so the controller's policy runs without OpenGL.
#include "foundation/ZBImage.h"
#include "foundation/ZBImageRotateAngle.h"

#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

class QWidget;

class NavImageView {
public:
    virtual ~NavImageView() = default;

    // The widget whose window carries the title (may be null).
    virtual QWidget *widget() const = 0;
    virtual QSizeF boundsSize() const = 0;

    // Images.
    virtual void setImage(const ZBImagePtr &image, qint64 imageMode) = 0;
    // Uploads, while the viewer is idle, the image the next step will show
    // (null lets the previous one go); nothing by default.
    virtual void prepareImageAhead(const ZBImagePtr &) {}
    virtual ZBImagePtr imageFitin() const = 0;
    virtual void setShadowImage(const ZBImagePtr &image, const QPointF &sliceSizeLeftTop,
                                const QPointF &sliceSizeRightBottom, const QPointF &drawOffsetLeftTop,
                                const QPointF &drawOffsetRightBottom) = 0;
    virtual void didChangeFile() = 0;
    virtual void didChangeFileByKeepPrevScale(bool keepPrevScale) = 0;
    virtual void setImageSupportRotate(bool supportRotate) = 0;
    virtual void setFitinMargins(double left, double top, double right, double bottom) = 0;
    virtual void setViewPortMargin(int margin) = 0;

    // Input and settings.
    virtual void setEnable(bool enabled) = 0;
    virtual void setMouseWheelAction(int action) = 0;
    virtual void setAnimationZoom(bool animated) = 0;
    virtual bool animationZoom() const = 0;

    // Scale model and zoom.
    virtual double scale() const = 0;
    // Where a running zoom ends (the scale without one).
    virtual double zoomTargetScale() const { return scale(); }
    virtual double curMinScale() const = 0;
    virtual double curMaxScale() const = 0;
    virtual bool fitinMode() const = 0;
    virtual ZBImageRotateAngle angleRotate() const = 0;
    virtual void setScale(double scale) = 0;
    virtual void switchToScaleMode(qint64 scaleMode) = 0;
    virtual void beginArrowKeyZoom(bool zoomIn) = 0;
    virtual void endArrowKeyZoom() = 0;
    virtual bool canZoom(bool zoomIn) const = 0;
    virtual void abortZoom() = 0;
    // Turns or flips the image (RotateAction), animated; the turn stays pending.
    virtual void rotate(qint64 rotateAction) = 0;
    virtual void endRotate() = 0;
    virtual void resetRotateAngle() = 0;
    virtual bool canDragImageWithoutCheckCursorPosition() const = 0;

    // For the favorite fly, in widget coordinates (y down): the rectangle the
    // whole image occupies, and the visible part of the image as drawn with
    // its total turn in degrees (none without an image).
    virtual QRectF imageVisibleWidgetRect() const { return {}; }
    virtual QImage cropImageForVisibleRect(int *imageAngle) const
    {
        if (imageAngle)
            *imageAngle = 0;
        return {};
    }
};
