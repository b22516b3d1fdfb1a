#pragma once
// The view that shows one image: the viewer's main view, the views of a
// swipe between files and the views of crop mode. The image is cut into
// 510 x 510 pixel tiles uploaded into the shared context; only the tiles
// under the view are made, and they are drawn with fixed-function OpenGL.
//
// Three slots (ImageMode): 0 the image matched to the current scale, 1 the
// low-resolution fit-in image drawn beneath the finer tiles while a zoom
// animation runs, 2 the placeholder of an unreadable file.
//
// Units: the scale is device pixels per pixel of the file's full-size frame
// (1.0 is actual size in device pixels); view coordinates are points with
// the origin at the bottom-left and y upwards; raw image coordinates are
// full-size pixels with y downwards.
#include "foundation/ZBImage.h"
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBMatrix.h"
#include "viewer/render/ZBOpenGLShadowTexture.h"
#include "viewer/render/ZBOpenGLTexture.h"
#include "viewer/render/ScrollPhaseSynthesizer.h"
#include "viewer/render/SceneRenderGate.h"
#include "viewer/render/TileLayout.h"
#include "viewer/render/TurnAnimation.h"
#include "viewer/render/ZBRendererInfo.h"
#include "viewer/render/ZoomMath.h"

#include <QHash>
#include <QList>
#include <QOpenGLWidget>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <functional>
#include <memory>
#include <optional>

class QMouseEvent;
class ZBBlockRepeatTimer;
class ZBOpenGLView;

// Asked on each drag of a press on an image that cannot be panned.
class ZBOpenGLViewDelegate {
public:
    virtual ~ZBOpenGLViewDelegate() = default;
    // YES when the delegate started a drag session of its own (the press ends).
    virtual bool openGLView(ZBOpenGLView *view, QMouseEvent *beginDraggingSessionWithEvent) = 0;
};

// What a wheel without a scroll phase does.
enum MouseWheelAction : qint64 {
    MouseWheelActionZoom = 0,          // zoom about the pointer
    MouseWheelActionScroll = 1,        // scroll a larger image vertically
    MouseWheelActionZoomWithCommand = 2,
};

class ZBOpenGLView : public QOpenGLWidget {
    Q_OBJECT
public:
    // In a window, the view's every pixel is opaque (what shows around and
    // through the image is black): a window system that composes the
    // window's surface with its alpha must not show the desktop through it.
    // A view on its own keeps its transparent backdrop.
    void setOpaqueFrame(bool opaque)
    {
        m_opaqueFrame = opaque;
        m_renderGate.invalidate();
        update();
    }
    bool opaqueFrame() const { return m_opaqueFrame; }
    enum ImageMode : qint64 { ImageModeNormal = 0, ImageModeFitin = 1, ImageModeBadFile = 2 };
    using TextureDictionary = QHash<qint64, ZBOpenGLTexturePtr>;

    explicit ZBOpenGLView(QWidget *parent = nullptr);
    ~ZBOpenGLView() override;

    // Where the keep-zoom-scale setting comes from (default: the settings
    // store of the application delegate, NO without one).
    static void setKeepZoomScaleProvider(std::function<bool()> provider);

    // ---- Images and tiles
    void setImage(const ZBImagePtr &image, qint64 imageMode);
    void setImage(const ZBImagePtr &image, qint64 imageMode, const std::optional<ZBImageRotateAngle> &withAngleRotate);
    ZBImagePtr imageFitin() const { return m_imageFitin; }
    // The normal image, else the fit-in image, else the bad-file image.
    ZBImagePtr validImage() const;
    ZBImagePtr imageByImageMode(qint64 imageMode) const;

    // The view is about to show another file.
    void didChangeFile();
    void didChangeFileByKeepPrevScale(bool keepPrevScale);

    void setNeedsUpdateDrawContent();
    // Chooses (and uploads) the tiles of the next draw, in the shared context.
    void prepareDrawContent();
    void initOpenGL();
    // The tiles of a slot that cover a rectangle of the slot image's pixels
    // (or of the view); at most one new tile per call unless createAll.
    QList<ZBOpenGLTexturePtr> prepareTexturesForImageImageRectCreateAllTesturesIfNotExist(qint64 imageMode,
                                                                                         const QRectF &imageRect,
                                                                                         bool createAll);
    QList<ZBOpenGLTexturePtr> prepareTexturesForImageViewRectCreateAllTesturesIfNotExist(qint64 imageMode,
                                                                                        const QRectF &viewRect,
                                                                                        bool createAll);
    void recoveryTextureToPool(TextureDictionary &textures);
    // Cuts and uploads every tile of an image the view is likely to show next
    // (the next file's fitted image), so that the step to it uploads none.
    // One image is held ahead at a time; another one or null lets it go.
    void prepareTilesAhead(const ZBImagePtr &image);
    ZBImagePtr imageAhead() const { return m_imageAhead; }
    // How many tiles were cut and uploaded so far (ahead ones included).
    quint64 tileUploadCount() const { return m_tileUploads; }

    // ---- Shadow and drawing flags
    void setShadowImage(const ZBImagePtr &image, const QPointF &sliceSizeLeftTop, const QPointF &sliceSizeRightBottom,
                        const QPointF &drawOffsetLeftTop, const QPointF &drawOffsetRightBottom);
    void enableShadow(bool enabled);
    void prepareShadowTexture();
    void setImageNotDraw(bool notDraw);
    // The opacity the image is drawn with over the view's clear background
    // (the views of a swipe fade); 1 by default.
    void setOpacity(double opacity);
    double opacity() const { return m_opacity; }
    void setViewPortMargin(int margin);
    int viewPortMargin() const { return m_viewPortMargin; }
    bool isRetinaScreen() const;
    // YES while a zoom animation runs.
    virtual bool needOptimizeDrawImage() const;

    // ---- Scale model
    QRectF bounds() const { return QRectF(0, 0, width(), height()); }
    QRectF getBoundsForFitin() const;
    QSizeF viewPortSizeScale() const;
    void setFitinLeftMargin(double leftMargin, double topMargin, double rightMargin, double bottomMargin);

    // The fit-in scale in fit-in mode, else the stored scale; 1.0 for 0.
    double scale() const;
    bool fitinMode() const { return m_fitinMode; }
    QPointF offset() const { return m_offset; }
    ZBImageRotateAngle angleRotate() const { return m_angleRotate; }
    qint64 curScaleMode() const { return m_curScaleMode; }
    void setNewScaleMode(qint64 scaleMode) { m_curScaleMode = scaleMode; }
    double curMaxScale() const { return m_curMaxScale; }
    void setCurMaxScale(double maxScale) { m_curMaxScale = maxScale; }

    double calcFitinScale() const;
    double calcFitinScaleForImage(const ZBFileImgBaseInfoPtr &header, const ZBImageRotateAngle &angleRotate) const;
    double curMinScale() const;
    double minScaleByNewAngle(const ZBImageRotateAngle &angle) const;
    double calcMinScaleByFitinScale(double fitinScale) const;

    void setScale(double scale);
    void setScale(double scale, const std::optional<QPointF> &withHoldPosition, bool checkUpdateFitinMode);
    void adjustDispImageByNewScale(double scale, bool checkUpdateFitinMode, const ZBImageRotateAngle &newAngle,
                                   const std::optional<QPointF> &holdPosition, bool forceUpdateDrawContent);
    void setNewScale(double scale, bool checkUpdateFitinMode, const ZBImageRotateAngle &newAngle,
                     const QPointF &newOffset, bool forceUpdateDrawContent, bool notifyFlag);
    QPointF calcNewOffsetByNewScale(double scale, const ZBImageRotateAngle &newAngle, const QPointF &holdPosition) const;
    QPointF calcOffsetFromImageViewRect(const QRectF &from, const QRectF &to, double scale) const;
    void setOffset(const QPointF &offset);
    void redrawImage();
    void notifyChangeCurFitinScale();
    void postNotificationByOldScale(double oldScale, const ZBImageRotateAngle &oldAngle, const QPointF &oldOffset,
                                    bool forceNotifyImageVisibleRectChanged);

    // ---- Zoom
    bool animationZoom() const { return m_animationZoom; }
    void setAnimationZoom(bool animationZoom) { m_animationZoom = animationZoom; }
    bool inArrowKeyZoomSession() const { return m_inArrowKeyZoomSession; }
    static double calcLimitScaleEndZoom(double scale, bool zoomIn, bool skipOriginalScale, double minScale,
                                        double maxScale)
    {
        return ZoomMath::calcLimitScaleEndZoom(scale, zoomIn, skipOriginalScale, minScale, maxScale);
    }
    static double calcScaleEndZoom(double scale, bool zoomIn, double multiple, bool skipOriginalScale, double minScale,
                                   double maxScale)
    {
        return ZoomMath::calcScaleEndZoom(scale, zoomIn, multiple, skipOriginalScale, minScale, maxScale);
    }
    bool canZoom(bool zoomIn) const { return canZoom(zoomIn, true); }
    bool canZoom(bool zoomIn, bool skipOriginalScale) const;
    void beginArrowKeyZoom(bool zoomIn);
    void endArrowKeyZoom() { m_inArrowKeyZoomSession = false; }
    void zoomWithoutAnimation(bool zoomIn, const std::optional<QPointF> &zoomHoldPosition);
    bool beginZoomByDelta(double delta, const std::optional<QPointF> &zoomHoldPosition);
    void startZoomTimerForType(int zoomSource, bool zoomIn, double endScale, const std::optional<QPointF> &holdPosition,
                               double zoomSessionEnterTime, bool arrowKeyFirstZoom, double limitScale);
    bool zoomTimerHandler();
    double calcScaleByZoomTimer(bool *done, bool *renew) const;
    void stopZoomTimer();
    void abortZoom() { stopZoomTimer(); }
    bool isZooming() const { return m_zoomRunning; }
    // The scale a running zoom is heading for; the scale itself without one.
    double zoomTargetScale() const { return m_zoomRunning ? m_zoomInfo.endScale : scale(); }
    void switchToScaleMode(qint64 scaleMode);

    // ---- Turns, frames and input
    bool enable() const { return m_enable; }
    void setEnable(bool enable);
    qint64 mouseWheelAction() const { return m_mouseWheelAction; }
    void setMouseWheelAction(qint64 action) { m_mouseWheelAction = action; }
    bool imageSupportRotate() const { return m_imageSupportRotate; }
    void setImageSupportRotate(bool support) { m_imageSupportRotate = support; }
    ZBOpenGLViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBOpenGLViewDelegate *delegate) { m_delegate = delegate; }
    bool canRotate() const { return m_enable && m_imageNormal && m_imageSupportRotate; }
    void rotate(qint64 rotateAction);
    void endRotate();
    bool isRotating() const;
    void resetRotateAngle();
    bool setAngleRotate(const ZBImageRotateAngle &angle);
    void updateFrameSwitchTimer();
    void stopFrameSwitchTimer();
    void frameSwitchTimerHandler();
    void moveImageByDeltaPoint(const QPointF &delta);
    // Pinch (magnification as a fraction) and rotate gesture (degrees,
    // counter-clockwise positive); NO when the event should pass on.
    bool magnifyWithMagnification(double magnification);
    bool rotateWithRotation(double degrees, double timestamp);
    bool isPointOnImage(const QPointF &viewPoint) const;
    bool canDragImageWithoutCheckCursorPosition() const;
    bool canDragImage(const QPointF &viewPoint) const { return isPointOnImage(viewPoint) && canDragImageWithoutCheckCursorPosition(); }
    // A widget position (y down) as a view point (y up).
    QPointF viewPointFromWidget(const QPointF &widgetPos) const { return QPointF(widgetPos.x(), height() - widgetPos.y()); }

    // ---- Coordinates
    // The raw rectangle of an image: its header's full-size frame, else (an
    // image without a header) its own pixel size.
    static QRectF rawFrameRectForImage(const ZBImage *image);
    static ZBMatrix matrixFromOriginalImageToView(const ZBImage *image, double scale, const ZBImageRotateAngle &angle,
                                                  const QPointF &offset, const QRectF &fitinBounds,
                                                  const QSizeF &viewPortSizeScale, double devicePixelRatio);
    static ZBMatrix matrixFromViewToOriginalImage(const ZBImage *image, double scale, const ZBImageRotateAngle &angle,
                                                  const QPointF &offset, const QRectF &fitinBounds,
                                                  const QSizeF &viewPortSizeScale, double devicePixelRatio);
    QRectF mapToOriginalRect(const QRectF &viewRect, bool alignBorder) const;
    QRectF mapToOriginalRect(const QRectF &viewRect, bool alignBorder, const ZBImage *forImage) const;
    QRectF mapToImageRect(const QRectF &viewRect) const;
    QRectF mapToImageRect(const QRectF &viewRect, const ZBImage *forImage) const;
    QRectF convertToOriginalImageRectForRect(const QRectF &viewRect) const;
    QPointF convertToOriginalImagePointForPoint(const QPointF &viewPoint) const;
    QRectF imageVisibleViewRect() const;
    QRectF imageVisibleViewRectByOriginalImageRect(const QRectF &rawRect) const;
    // The view rectangle an image would take at a scale (or its fit-in scale)
    // with the zero angle and no pan; the empty rectangle without an image.
    QRectF calcVisibleViewRectForImageWithoutModified(const ZBImagePtr &image, double scale) const;
    QRectF calcFitinVisibleViewRectForImageWithoutModified(const ZBImagePtr &image) const;

    // ---- Crop mode
    static ZBMatrix matrixFromRawImageCropRectToVisualCropRect(const ZBImage *image, const ZBImageRotateAngle &angle);
    QRectF rawImageCropRectToVisualCropRect(const QRectF &rawRect) const;
    QPointF rawImagePointToVisualPoint(const QPointF &rawPoint) const;
    QRectF rawImageCropRectFromVisualCropRect(const QRectF &visualRect) const;
    // The normal image's pixels under a view rectangle (clipped), turned,
    // mirrored and flipped as shown; imageAngle receives 0.
    QImage cropImageForRect(const QRectF &viewRect, int *imageAngle) const;
    QImage cropImageForVisibleRect(int *imageAngle) const { return cropImageForRect(bounds(), imageAngle); }

    // What the next draw uses (for callers that inspect the view).
    const QList<ZBOpenGLTexturePtr> &texturesNormal() const { return m_texturesNormal; }
    const QList<ZBOpenGLTexturePtr> &texturesFitin() const { return m_texturesFitin; }
    const TextureDictionary &usingTexturesNormal() const { return m_usingTexturesNormal; }
    const TextureDictionary &usingTexturesFitin() const { return m_usingTexturesFitin; }
    qsizetype textureCachePoolCount() const { return m_textureCachePool.size(); }
    qint64 curFrameIdx() const { return m_curFrameIdx; }
    void setCurFrameIdx(qint64 frameIdx)
    {
        m_curFrameIdx = frameIdx;
        ++m_contentGeneration;
    }

    // How often the view was painted, and how often it drew its scene (a
    // paint for an overlay's change only recomposes the kept frame).
    quint64 paintCount() const { return m_renderGate.paintCount(); }
    quint64 renderCount() const { return m_renderGate.renderCount(); }

protected:
    void initializeGL() override;
    void paintGL() override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    void drawShadow(double o);

private:
    void windowDidChangeScreen();
    double devicePixelRatioOfView() const;
    ZBMatrix imageToViewMatrix(const ZBImage *image, double scale, const ZBImageRotateAngle &angle,
                               const QPointF &offset) const;
    double fitinScaleForImage(const ZBImage *image, const ZBImageRotateAngle &angle) const;
    void returnToFitin();
    void finishZoom();
    void finishTurn(bool cancelled);
    void updateCursor();
    void endTrackpadGestureIfQuiet();

    // Runs work with the shared context current and texturing on (nothing
    // without a context).
    void inTileContext(const std::function<void()> &work);
    // One tile of an image cut and uploaded into a texture from the pool (null
    // when the upload fails; the texture goes back to the pool).
    ZBOpenGLTexturePtr uploadTile(const ZBImagePtr &image, qint64 frame, const TileBlock &block);
    void prepareDrawTiles();

    SceneStamp sceneStamp() const;
    // Something the scene shows changed: the next paint draws it.
    void requestRender();

    bool m_openGLInited = false;
    SceneRenderGate m_renderGate;
    quint64 m_contentGeneration = 0;
    ZBRendererInfo m_renderInfo;
    ZBImagePtr m_imageNormal, m_imageFitin, m_imageBadFile;
    TextureDictionary m_usingTexturesNormal, m_usingTexturesFitin;
    QList<ZBOpenGLTexturePtr> m_textureCachePool;
    QList<ZBOpenGLTexturePtr> m_texturesNormal, m_texturesFitin;
    ZBImagePtr m_imageAhead;
    TextureDictionary m_texturesAhead;
    quint64 m_tileUploads = 0;
    qint64 m_curFrameIdx = 0;
    qint64 m_frameIdxOfCurNormalTexture = 0;
    bool m_imageNotDraw = false;
    bool m_opaqueFrame = false;
    double m_opacity = 1.0;
    bool m_needCheckScaleWhileFileChanged = false;
    bool m_drawsAsynchronously = false;

    bool m_shadowEnabled = true;
    ZBImagePtr m_imageShadow;
    std::unique_ptr<ZBOpenGLShadowTexture> m_textureShadow;
    QPointF m_shadowImageSliceSizeLeftTop, m_shadowImageSliceSizeRightBottom;
    QPointF m_drawOffsetLeftTop, m_drawOffsetRightBottom;
    int m_viewPortMargin = 0;

    double m_leftMargin = 0, m_topMargin = 0, m_rightMargin = 0, m_bottomMargin = 0;
    bool m_fitinMode = true;
    double m_scale = 0;
    QPointF m_offset;
    ZBImageRotateAngle m_angleRotate;
    qint64 m_curScaleMode = 0;
    bool m_limitFitinBeMinScale = true;
    double m_curMaxScale = 4.0;
    bool m_screenObserved = false;

    bool m_animationZoom = true;
    bool m_inArrowKeyZoomSession = false;
    bool m_zoomRunning = false;
    ZoomAnimationInfo m_zoomInfo;
    std::unique_ptr<ZBBlockRepeatTimer> m_zoomTimer;

    bool m_enable = true;
    qint64 m_mouseWheelAction = MouseWheelActionZoom;
    bool m_imageSupportRotate = false;
    ZBOpenGLViewDelegate *m_delegate = nullptr;
    QPointF m_pressPos;   // where the press of the current drag began (a drag-out starts past the drag distance)
    std::unique_ptr<ZBBlockRepeatTimer> m_rotateTimer;
    TurnAnimation m_turn;
    RotateGestureDetector m_rotateDetector;
    std::unique_ptr<ZBBlockRepeatTimer> m_frameSwitchTimer;
    double m_frameInterval = 0;

    bool m_tracking = false;
    bool m_trackingPan = false;
    QPointF m_lastDragPos;
    ScrollPhaseSynthesizer m_scrollPhases;
    quint64 m_scrollQuietTimer = 0;
};
