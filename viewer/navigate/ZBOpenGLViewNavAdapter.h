/*
 * Lets code that knows only the NavImageView interface drive a ZBOpenGLView. The view is given
 * once, in the constructor, and there is no setter for another, so a new view needs a new adapter.
 */
#pragma once
// The viewer controller's view seam over the OpenGL image view: every call
// is passed on to the view (none when the view is gone).
#include "viewer/navigate/NavImageView.h"

#include <QPointer>

class ZBOpenGLView;

class ZBOpenGLViewNavAdapter : public NavImageView {
public:
    explicit ZBOpenGLViewNavAdapter(ZBOpenGLView *view);

    // The concrete view, for callers that need more than the interface offers. It can be null, so
    // test it before use.
    ZBOpenGLView *openGLView() const { return m_view; }

    QWidget *widget() const override;
    QSizeF boundsSize() const override;
    void setImage(const ZBImagePtr &image, qint64 imageMode) override;
    // Reaches the view under another name, prepareTilesAhead.
    void prepareImageAhead(const ZBImagePtr &image) override;
    ZBImagePtr imageFitin() const override;
    void setShadowImage(const ZBImagePtr &image, const QPointF &sliceSizeLeftTop, const QPointF &sliceSizeRightBottom,
                        const QPointF &drawOffsetLeftTop, const QPointF &drawOffsetRightBottom) override;
    void didChangeFile() override;
    void didChangeFileByKeepPrevScale(bool keepPrevScale) override;
    void setImageSupportRotate(bool supportRotate) override;
    void setFitinMargins(double left, double top, double right, double bottom) override;
    void setViewPortMargin(int margin) override;
    void setEnable(bool enabled) override;
    void setMouseWheelAction(int action) override;
    void setAnimationZoom(bool animated) override;
    bool animationZoom() const override;
    double scale() const override;
    double zoomTargetScale() const override;
    double curMinScale() const override;
    double curMaxScale() const override;
    bool fitinMode() const override;
    ZBImageRotateAngle angleRotate() const override;
    void setScale(double scale) override;
    void switchToScaleMode(qint64 scaleMode) override;
    void beginArrowKeyZoom(bool zoomIn) override;
    void endArrowKeyZoom() override;
    bool canZoom(bool zoomIn) const override;
    void abortZoom() override;
    void rotate(qint64 rotateAction) override;
    void endRotate() override;
    void resetRotateAngle() override;
    bool canDragImageWithoutCheckCursorPosition() const override;
    // In widget coordinates, y-down, unlike the view's own rectangles. Empty without a view.
    QRectF imageVisibleWidgetRect() const override;
    QImage cropImageForVisibleRect(int *imageAngle) const override;

private:
    // Not owned. QPointer turns null by itself when the widget is deleted, and the null tests in
    // the methods rely on that; a raw pointer would dangle.
    QPointer<ZBOpenGLView> m_view;
};
