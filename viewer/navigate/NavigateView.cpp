/*
 * Shows a small navigator panel over the image view: a miniature of the controller's current file
 * with a rectangle marking the part on screen. Notifications from the bound view refresh the
 * miniature and the rectangle; in the other direction, a moved rectangle or a scroll over the
 * miniature is mapped back into a pan or zoom of the view. Being wanted (m_showStatus) is kept
 * apart from being visible, so leaving the viewer mode hides the panel without forgetting the
 * user's choice. Observers are tied to one view, so a change of view has to go through
 * bindOpenGLView.
 */
#include "platform/Resources.h"
#include "viewer/navigate/NavigateView.h"

#include "foundation/ZBOrientationTransform.h"
#include "kit/FlippedGeometry.h"
#include "kit/ZBLayerView.h"
#include "kit/ZBNineSliceImageView.h"
#include "platform/NotificationCenter.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavScrollWheelInput.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QEvent>
#include <QPixmap>

namespace {
constexpr int kInset = 6;
constexpr int kTopStrip = 22;   // the close button's row above the miniature
constexpr int kCloseSize = 16;
}

NavigateView::NavigateView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("navigateView"));
    // Later siblings are stacked above earlier ones, so this order puts the track area over the
    // miniature and the close button on top.
    m_ninceSliceImageViewThumbBkgrd = new ZBNineSliceImageView(this);
    m_imageViewThumb = new ZB3DRotateImageView(this);
    m_trackViewZoom = new ZBAreaTrackView(this);
    m_closeButton = new ZBButton(this);
    m_closeButton->setAccessibleName(Resources::string(QStringLiteral("IDS_Close")));
    resize(kPanelWidth, kPanelHeight);
    m_ninceSliceImageViewThumbBkgrd->setGeometry(rect());
    const QRect inner(kInset, kTopStrip, kPanelWidth - 2 * kInset, kPanelHeight - kTopStrip - kInset);
    m_imageViewThumb->setGeometry(inner);
    m_trackViewZoom->setGeometry(inner);
    m_closeButton->setGeometry(kPanelWidth - kCloseSize - 4, (kTopStrip - kCloseSize) / 2, kCloseSize, kCloseSize);
    // Qualified on purpose: the class's own hide() would also clear the wanted flag.
    QWidget::hide();
}

// The observers capture this, so they must be gone before the object is.
NavigateView::~NavigateView() { registNotifications(false); }

void NavigateView::awakeFromNib()
{
    m_imageViewThumb->setImageScaling(3);
    m_ninceSliceImageViewThumbBkgrd->setBackgroundImageRep(
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(QStringLiteral("bg_nvimage"), {3, 3}, {3, 3}));
    m_trackViewZoom->setTrackImage(
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(QStringLiteral("bg_nv"), {10, 10}, {10, 10}),
        {0, 0}, {0, 0});
    m_trackViewZoom->setTrackResizeEnabled(false);
    m_trackViewZoom->setTrackingActiveInActiveApp(true);
    m_trackViewZoom->setDelegate(this);
    m_closeButton->setImageName(QStringLiteral("close"));
    m_closeButton->setButtonDelegate(this);
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { closeButtonClicked(); });
    // Resizing the parent has to move the panel; eventFilter does that.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
    placeInParent();
    registNotifications(true);
}

// The lowest usable edge is the highest top edge among the toolbar parts, hidden ones included.
// With a parent 600 high and parts at y 540 and 560, reservedTop is 540; without parts it stays
// 600.
void NavigateView::placeInParent()
{
    if (!parentWidget())
        return;
    QWidget *parent = parentWidget();
    int reservedTop = parent->height();
    for (const QPointer<QWidget> &part : m_toolbarParts) {
        // mapTo requires the parent to be an ancestor of the part, so parts placed elsewhere are
        // skipped.
        if (part && (part->parentWidget() == parent || parent->isAncestorOf(part)))
            reservedTop = std::min(reservedTop, part->mapTo(parent, QPoint(0, 0)).y());
    }
    move(NavigatorGeometry::panelTopLeft(parent->size(), size(), reservedTop));
    raise();
}

void NavigateView::setToolbarParts(const QList<QWidget *> &parts)
{
    for (const QPointer<QWidget> &part : m_toolbarParts)
        if (part)
            part->removeEventFilter(this);
    m_toolbarParts.clear();
    for (QWidget *part : parts) {
        if (!part)
            continue;
        m_toolbarParts << part;
        part->installEventFilter(this);
    }
    placeInParent();
}

// Only watches: the event is always passed on, so the parent and the toolbar parts still handle it
// themselves.
bool NavigateView::eventFilter(QObject *watched, QEvent *event)
{
    const bool geometry = event->type() == QEvent::Resize || event->type() == QEvent::Move;
    if (geometry && (watched == parentWidget() || m_toolbarParts.contains(qobject_cast<QWidget *>(watched))))
        placeInParent();
    return QWidget::eventFilter(watched, event);
}

void NavigateView::bindOpenGLView(ZBOpenGLView *view)
{
    if (view == m_openGLView)
        return;
    // Remembered first, because registNotifications(false) resets m_registered. A view bound
    // before awakeFromNib therefore registers nothing yet.
    const bool registered = m_registered;
    registNotifications(false);
    m_openGLView = view;
    if (registered)
        registNotifications(true);
}

void NavigateView::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Dropping the old observers first makes a repeated call harmless: no handler runs twice.
    center.removeObserver(this);
    m_registered = regist;
    if (!regist)
        return;
    center.addObserver(this, QStringLiteral("didLoadCurrentSmallThumb"), nullptr,
                       [this](const Notification &) { updateThumbWithRotateAngle(); });
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr, [this](const Notification &n) {
        m_inViewer = n.userInfo.value(QStringLiteral("new")).toLongLong() == 4;
        if (m_inViewer)
            showWithCheckStatus();
        else
            QWidget::hide();   // the panel belongs to the viewer; it stays wanted
    });
    const void *glView = m_openGLView.data();
    // While the turn animates, changes of the visible rectangle are ignored and dragging is
    // refused; endRotate then brings miniature and rectangle up to date together.
    center.addObserver(this, QStringLiteral("beginRotate"), glView,
                       [this](const Notification &) { m_isImageRotating = true; });
    center.addObserver(this, QStringLiteral("endRotate"), glView, [this](const Notification &) {
        m_isImageRotating = false;
        if (isVisible())
            updateThumbWithRotateAngle();
    });
    center.addObserver(this, QStringLiteral("didChangeImageVisibleRect"), glView, [this](const Notification &) {
        if (isVisible() && !m_isImageRotating)
            updateImageVisibleRect();
    });
}

void NavigateView::show()
{
    if (!m_showStatus)
        m_showStatus = true;
    // Must follow the setting of m_showStatus, since the update returns at once while the panel is
    // unwanted.
    updateThumbWithRotateAngle();
    showWithCheckStatus();
}

// Shows the panel only when it is wanted, the viewer mode is on and the view says its image can be
// dragged. If one of these fails, the wish stays set for a later call. The rectangle is refreshed
// after showing because its notifications are ignored while hidden.
void NavigateView::showWithCheckStatus()
{
    if (m_showStatus && m_inViewer && m_openGLView && m_openGLView->canDragImageWithoutCheckCursorPosition()) {
        placeInParent();
        QWidget::show();
        updateImageVisibleRect();
    }
}

// Withdraws the wish as well, so a later return to the viewer does not bring the panel back until
// show() is called.
void NavigateView::hide()
{
    if (!m_showStatus)
        return;
    m_showStatus = false;
    QWidget::hide();
}

void NavigateView::closeButtonClicked() { hide(); }

// Nothing to do here: closing runs from the button's clicked signal.
void NavigateView::buttonMouseUp(ZBButton *) {}

bool NavigateView::containsWindowPoint(const QPointF &windowPos) const
{
    if (!isVisible() || !window())
        return false;
    return rect().contains(mapFrom(window(), windowPos.toPoint()));
}

void NavigateView::updateThumbWithRotateAngle()
{
    if (!m_showStatus)
        return;
    const ZBNavFileInfoPtr F = m_controller ? m_controller->curFileInfo() : nullptr;
    const ZBImageRotateAngle turn = m_openGLView ? m_openGLView->angleRotate() : ZBImageRotateAngle::zeroAngle();
    AppServices *app = AppServices::shared();
    QImage P;
    ZBOrientationTransform e;
    // R tells whether the trackable area must be recomputed. It stays true except when the same
    // thumb is shown again with an unchanged rotation.
    bool R = true;
    if (F) {
        bool failed = false;
        const ZBImagePtr thumb = F->imageByType(ImageScaleType(8), &failed);
        if (failed) {
            P = app ? app->defaultImage(2) : QImage();
            // Forgetting the last thumb makes the next real one count as new, so the placeholder
            // is replaced even if the angle is the same.
            m_lastThumbImage.reset();
        } else if (!thumb) {
            P = app ? app->defaultImage(1) : QImage();
            m_lastThumbImage.reset();
        } else {
            if (thumb == m_lastThumbImage) {
                if (m_lastThumbRotateAngle == turn)
                    return;
                R = m_lastThumbRotateAngle.angleRotate() != turn.angleRotate();   // flips keep the area
            } else {
                m_lastThumbImage = thumb;
            }
            P = thumb->convertToImage();
            e = ZBOrientationTransform::ofHeader(thumb->originalImgBaseInfo());
        }
    }
    if (R)
        updateWindowFrameByCurFile();
    // The orientation stored in the file's header is combined with the pending turn, so the
    // miniature matches what the view shows.
    m_imageViewThumb->setImage(P, e.composedWith(turn));
    m_lastThumbRotateAngle = turn;
    updateImageVisibleRect();
}

QRectF NavigateView::imageViewRectInImageView() const
{
    if (!m_openGLView)
        return QRectF();
    // Only the size of the view's image rectangle is used, so panning leaves the miniature's area
    // in place.
    return NavigatorGeometry::thumbRect(QRectF(QPointF(0, 0), QSizeF(m_imageViewThumb->size())),
                                        m_openGLView->imageVisibleViewRect().size());
}

void NavigateView::updateWindowFrameByCurFile()
{
    m_trackViewZoom->setWholeTrackableRect(FlippedGeometry::integralRect(imageViewRectInImageView()));
}

NavigatorGeometry::Map NavigateView::matrixFromImageViewRectToTrackRect() const
{
    if (!m_openGLView)
        return {};
    return NavigatorGeometry::mapFromImageViewRectToTrackRect(m_openGLView->imageVisibleViewRect(),
                                                              imageViewRectInImageView());
}

// The on-screen part in view coordinates. Fit bounds (0, 0, 800, 600) and an image rectangle
// (-400, -300, 1600, 1200) give (0, 0, 800, 600), half the image each way.
QRectF NavigateView::visiblePart() const
{
    if (!m_openGLView)
        return QRectF();
    return m_openGLView->getBoundsForFitin().intersected(m_openGLView->imageVisibleViewRect());
}

void NavigateView::updateImageVisibleRect()
{
    // During a drag the rectangle leads and the image follows; writing the image's position back
    // would pull the rectangle from under the pointer.
    if (m_trackViewZoom->inDragSession())
        return;
    m_trackViewZoom->setCropTrackRect(
        NavigatorGeometry::trackRectForVisiblePart(visiblePart(), matrixFromImageViewRectToTrackRect()));
}

// The reverse of updateImageVisibleRect: the same map turns the distance between the given
// rectangle and the visible part into a pan of the view.
void NavigateView::moveImageByTrackRect(const QRectF &rect)
{
    if (!m_openGLView)
        return;
    const QPointF delta = NavigatorGeometry::moveDeltaForTrackRect(rect, imageViewRectInImageView(), visiblePart(),
                                                                   matrixFromImageViewRectToTrackRect());
    if (delta != QPointF())
        m_openGLView->moveImageByDeltaPoint(delta);
}

bool NavigateView::areaTrackViewCanDrag(ZBAreaTrackView *, qint64 position)
{
    // Only the inside can be grabbed, so a drag moves the rectangle and never resizes it.
    return position == TrackPositionInside && !m_isImageRotating;
}

void NavigateView::areaTrackViewBeginDrag(ZBAreaTrackView *, const QRectF &, qint64, QRectF *)
{
    // A zoom still running would change the map while the rectangle is being dragged.
    if (m_openGLView)
        m_openGLView->abortZoom();
}

std::optional<QCursor> NavigateView::areaTrackViewCursorByTrackPosition(ZBAreaTrackView *, qint64 position)
{
    if (position != TrackPositionInside)
        return QCursor(Qt::ArrowCursor);
    // Loaded on first use and then kept. A failed load is not remembered: the arrow is returned
    // and the next call tries again.
    if (!m_cursorMove) {
        const QImage image = ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("moveCursor"));
        if (image.isNull())
            return QCursor(Qt::ArrowCursor);
        const QSizeF s = ZBNineSliceImageRep::pointSize(image);
        // The hot spot is the image's centre in points, cut to whole numbers: a width of 17 gives
        // 8.
        m_cursorMove = QCursor(QPixmap::fromImage(image), int(s.width() / 2), int(s.height() / 2));
    }
    return m_cursorMove;
}

bool NavigateView::areaTrackViewScrollWheel(ZBAreaTrackView *, const Event &event, const QPointF &location)
{
    if (!m_openGLView)
        return true;
    if (NavScrollWheelInput::isGesture(event)) {
        // A touchpad pans; its vertical delta runs opposite to the view's y axis.
        m_openGLView->moveImageByDeltaPoint(QPointF(event.scrollingDeltaX(), -event.scrollingDeltaY()));
    } else {
        // Zooms around the image point under the pointer, found by mapping the miniature's
        // location into the view.
        m_openGLView->beginZoomByDelta(
            event.scrollingDeltaY(),
            NavigatorGeometry::imageViewPointForTrackPoint(location, matrixFromImageViewRectToTrackRect()));
    }
    return true;
}
