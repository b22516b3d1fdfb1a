#pragma once
// The navigator: a small panel over the viewer, shown while the image is
// larger than the view, with the current file's small thumbnail turned like
// the image on screen and a rectangle marking the visible part. Dragging the
// rectangle, pressing beside it, or swiping over it pans the image; the
// mouse wheel over it zooms about the pointed place. The rectangle tracker is
// used move-only. The viewer controller decides when it is wanted.
#include "kit/ZBAreaTrackView.h"
#include "foundation/ZBImage.h"
#include "foundation/ZBImageRotateAngle.h"
#include "kit/ZBButton.h"
#include "kit/ZBLayerView.h"
#include "kit/ZBNineSliceImageView.h"
#include "viewer/navigate/NavigatorGeometry.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class NavigateController;
class ZBOpenGLView;

class NavigateView : public QWidget, public ZBAreaTrackViewDelegate, public ZBButtonDelegate {
    Q_OBJECT
public:
    explicit NavigateView(QWidget *parent = nullptr);
    ~NavigateView() override;

    void awakeFromNib();
    void setNavigateController(NavigateController *controller) { m_controller = controller; }
    void bindOpenGLView(ZBOpenGLView *view);
    ZBOpenGLView *openGLView() const { return m_openGLView; }

    void show();
    void showWithCheckStatus();
    void hide();
    void closeButtonClicked();
    void windowsWillClose() { m_showStatus = false; }
    bool showStatus() const { return m_showStatus; }

    void updateThumbWithRotateAngle();
    QRectF imageViewRectInImageView() const;
    void updateWindowFrameByCurFile();
    NavigatorGeometry::Map matrixFromImageViewRectToTrackRect() const;
    void updateImageVisibleRect();
    void moveImageByTrackRect(const QRectF &rect);
    void registNotifications(bool regist);

    // Whether a window position (y down) lies on the shown panel.
    bool containsWindowPoint(const QPointF &windowPos) const;
    ZBAreaTrackView *trackViewZoom() const { return m_trackViewZoom; }
    ZB3DRotateImageView *imageViewThumb() const { return m_imageViewThumb; }
    ZBImagePtr lastThumbImage() const { return m_lastThumbImage; }
    bool isImageRotating() const { return m_isImageRotating; }
    // Places the panel in its parent's bottom-right corner.
    void placeInParent();
    // The toolbar's parts the panel keeps clear of: it sits above the highest
    // of them and follows their moves and resizes.
    void setToolbarParts(const QList<QWidget *> &parts);

    // The tracker's delegate.
    bool areaTrackViewCanDrag(ZBAreaTrackView *, qint64 position) override;
    bool canLocateTrackAtUnknownPositionForAreaTrackView(ZBAreaTrackView *) override { return !m_isImageRotating; }
    void areaTrackViewLocateTrackRect(ZBAreaTrackView *, const QRectF &rect) override { moveImageByTrackRect(rect); }
    void areaTrackViewBeginDrag(ZBAreaTrackView *, const QRectF &, qint64, QRectF *) override;
    void areaTrackViewDoDragging(ZBAreaTrackView *, const QRectF &rect, qint64, const QRectF &) override
    {
        moveImageByTrackRect(rect);
    }
    void areaTrackViewEndDrag(ZBAreaTrackView *, const QRectF &rect, qint64, const QRectF &) override
    {
        moveImageByTrackRect(rect);
    }
    std::optional<QCursor> areaTrackViewCursorByTrackPosition(ZBAreaTrackView *, qint64 position) override;
    bool areaTrackViewScrollWheel(ZBAreaTrackView *, const Event &event, const QPointF &location) override;

    void buttonMouseUp(ZBButton *button) override;

    static constexpr int kPanelWidth = 196;
    static constexpr int kPanelHeight = 166;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QRectF visiblePart() const;

    QPointer<ZBNineSliceImageView> m_ninceSliceImageViewThumbBkgrd;
    QPointer<ZB3DRotateImageView> m_imageViewThumb;
    QPointer<ZBAreaTrackView> m_trackViewZoom;
    QPointer<ZBButton> m_closeButton;
    QPointer<ZBOpenGLView> m_openGLView;
    NavigateController *m_controller = nullptr;
    bool m_showStatus = false;
    ZBImagePtr m_lastThumbImage;
    ZBImageRotateAngle m_lastThumbRotateAngle = ZBImageRotateAngle::zeroAngle();
    bool m_isImageRotating = false;
    std::optional<QCursor> m_cursorMove;
    bool m_registered = false;
    bool m_inViewer = true;
    QList<QPointer<QWidget>> m_toolbarParts;
};
