/*
 * Adds the current file to the favorites or removes it, and plays the matching flight of a
 * snapshot over the image view. The command first lets the controller save a pending turn, then
 * changes the collection at once; the animation only illustrates a change already made. A
 * repeating timer asks NavFavorAnimation for frames until the duration is over, then the favorites
 * box is refreshed. Toolbar hooks bracket the change, and deferred callbacks that use this object
 * check a weak pointer to m_alive first.
 */
#include "viewer/navigate/NavFavoriteToggle.h"

#include "foundation/ImageScaleType.h"
#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "platform/Clock.h"
#include "viewer/navigate/FavFileSnapshotView.h"
#include "viewer/navigate/NavFavorAnimation.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/save/SaveTypes.h"

#include <QTransform>
#include <QWidget>

NavFavoriteToggle::NavFavoriteToggle(NavigateController &controller) : m_controller(controller) {}

// Callbacks test whether the pointer has expired, not the flag's value. m_alive is declared last
// and so destroyed first, which means it has already expired when the timer is destroyed.
NavFavoriteToggle::~NavFavoriteToggle() { *m_alive = false; }

void NavFavoriteToggle::favorCurFile()
{
    if (!m_controller.canDoAction(MainActionTypeILoveIt) || m_controller.autoNavTimerRunning())
        return;
    m_controller.abortScrollSession();
    if (m_controller.openGLView())
        m_controller.openGLView()->endRotate();
    NavFavoriteFiles *favorites = m_controller.favoriteFiles();
    if (favorites && m_controller.curFilePath() && favorites->isFavoriteFile(*m_controller.curFilePath())) {
        beginFavorCurFile();   // removing needs no save
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    // The result comes through a callback, and adding waits for it, so a refused or cancelled save
    // leaves the favorites unchanged.
    m_controller.checkAndSaveCurFile(true, false, [this, alive](int result) {
        if (alive.expired())
            return;
        if (result == CheckAndSaveInPlaceFailed || result == CheckAndSaveAlternate) {
            if (m_controller.openGLView())
                m_controller.openGLView()->resetRotateAngle();
        }
        switch (result) {
        case CheckAndSaveNothingPending:
        case CheckAndSaveSavedAs:
            beginFavorCurFile();
            break;
        case CheckAndSaveSavedInPlace:
        case CheckAndSaveInPlaceFailed:
        case CheckAndSaveAlternate:
            // After an in-place attempt or the alternate result the toggle waits 50 ms. The object
            // may be destroyed meanwhile, so the pointer is tested again.
            std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                [this, alive] {
                    if (!alive.expired())
                        beginFavorCurFile();
                },
                0.05);
            break;
        default:
            break;   // cancelled or failed Save As: the command ends
        }
    });
}

bool NavFavoriteToggle::animationRunning() const
{
    return m_animationTimer && m_animationTimer->isTimerRunning();
}

void NavFavoriteToggle::stopAnimation()
{
    if (m_animationTimer)
        m_animationTimer->stop();
}

// Whether to add or remove is decided here from the collection's present state, and the same flag
// then serves the hooks, the frames and the finish callback.
void NavFavoriteToggle::beginFavorCurFile()
{
    NavFavoriteFiles *favorites = m_controller.favoriteFiles();
    if (!favorites || !m_controller.curFilePath())
        return;
    QWidget *host = m_controller.openGLView() ? m_controller.openGLView()->widget() : nullptr;
    // The snapshot view is created once and reused. Being a QPointer, the member turns null if the
    // view is deleted elsewhere, and the next toggle then makes a new one.
    if (host && !m_animationView)
        m_animationView = new FavFileSnapshotView(host);
    stopAnimation();

    const ZBPathString path = *m_controller.curFilePath();
    const bool adding = !favorites->isFavoriteFile(path);
    m_controller.toolbarHooks().beginAniFavorFile(adding);

    // The favorites box in the image view's coordinates (zero without it).
    QRectF box;
    // Both widgets are mapped to their common window and the view's origin is subtracted: a button
    // at (900, 10) with the view at (0, 50) gives a box at (900, -40), above the view. mapTo
    // requires the button to be inside that same window.
    if (host && m_btnFavoriteBin)
        box = QRectF(QRectF(m_btnFavoriteBin->rect()).translated(m_btnFavoriteBin->mapTo(host->window(), QPoint()))
                         .translated(-host->mapTo(host->window(), QPoint())));
    FavFileSnapshotView *snapshot = m_animationView;
    if (snapshot) {
        snapshot->lower();
        snapshot->show();
    }

    std::function<NavFavorFrame(double)> frameAt;
    QRectF snapshotFrame = host ? QRectF(host->rect()) : QRectF();
    if (adding) {
        int angle = 0;
        QImage image = m_controller.openGLView() ? m_controller.openGLView()->cropImageForVisibleRect(&angle) : QImage();
        QSizeF fitted;
        if (!image.isNull() && NavFavorAnimation::needsReduce(image.size(), &fitted))
            image = ZBImageTools::convertImage(image, 0, fitted);
        QRectF visible = m_controller.openGLView() ? m_controller.openGLView()->imageVisibleWidgetRect() : QRectF();
        // A zoomed image can reach beyond the view, so the flight starts from the part on screen.
        if (host)
            visible = visible.intersected(QRectF(host->rect()));
        const QSizeF endSize = NavFavorAnimation::addingEndSize(box, visible);
        const ZBNavFileInfoPtr info = m_controller.fileInfoByPath(path);
        const ZBImagePtr thumb = info ? info->imageByType(ImageScaleTypeSmallThumb) : nullptr;
        favorites->addFovoriteFile(path, info ? info->imgBaseInfo() : nullptr,
                                   thumb ? thumb->convertToImage() : QImage());
        if (snapshot)
            snapshot->setImage(image, angle);
        frameAt = [visible, box, endSize](double e) { return NavFavorAnimation::addingFrame(e, visible, box, endSize); };
    } else {
        // The thumbnail and its angle must be fetched before removeFavoriteFile, because the
        // collection answers only for paths that are still favorites.
        QImage thumb;
        qint64 angle = 0;
        favorites->favoriteThumb(path, &thumb, &angle);
        // The size is taken after turning, so a 160 x 120 thumbnail at 90 degrees counts as 120 x
        // 160. Without a thumbnail it is zero, and so are both removal sizes.
        const QSizeF turned = thumb.isNull()
                                  ? QSizeF(0, 0)
                                  : QTransform().rotate(double(angle)).mapRect(QRectF(QPointF(0, 0), thumb.size())).size();
        QSizeF startSize, endSize;
        NavFavorAnimation::removalSizes(turned, box, &startSize, &endSize);
        favorites->removeFavoriteFile(path);
        const QPointF end = NavFavorAnimation::removalEndCenter(box);
        // The snapshot covers just the end rectangle. At an end height of 200 its lower edge lies
        // 100 above the box's centre, so the thumbnail comes into sight from below as it rises.
        snapshotFrame = QRectF(end.x() - endSize.width() / 2, end.y() - endSize.height() / 2, endSize.width(),
                               endSize.height());
        if (snapshot)
            snapshot->setImage(thumb, angle);
        frameAt = [box, startSize, endSize](double e) {
            return NavFavorAnimation::removalFrame(e, box, startSize, endSize);
        };
    }
    // Frames are in the image view's coordinates, so the snapshot's position is subtracted. The
    // first frame is set here so that the new picture does not wait for a tick in the old place.
    if (snapshot) {
        snapshot->setGeometry(snapshotFrame.toAlignedRect());
        const NavFavorFrame first = frameAt(0);
        snapshot->zoomImageToRect(first.imageRect.translated(-snapshot->pos()));
        snapshot->setAlpha(first.alpha);
    }

    if (!m_animationTimer)
        m_animationTimer = std::make_unique<ZBBlockRepeatTimer>();
    // Progress follows the clock and not the number of ticks, so a slow frame skips ahead: a tick
    // at 0.35 s is drawn as 0.3 s and ends the animation.
    const double start = Clock::current().now();
    std::weak_ptr<bool> alive = m_alive;
    QPointer<FavFileSnapshotView> view = snapshot;
    m_animationTimer->start(
        1.0 / 60, nullptr,
        [start, frameAt, view](bool *stop) {
            const double e = std::min(Clock::current().now() - start, NavFavorAnimation::kDuration);
            const NavFavorFrame f = frameAt(e);
            if (view) {
                view->zoomImageToRect(f.imageRect.translated(-view->pos()));
                view->setAlpha(f.alpha);
            }
            if (e >= NavFavorAnimation::kDuration)
                *stop = true;
        },
        [this, alive, adding, view](bool) {
            // The snapshot has its own guarded pointer, since it can go away with its parent while
            // this object lives on.
            if (alive.expired())
                return;
            updateFavPhotoBoxUI();
            if (view)
                view->hide();
            m_controller.toolbarHooks().endAniFavorFile(adding);
        });
}

void NavFavoriteToggle::updateFavPhotoBoxUI() { m_controller.toolbarHooks().updateFavPhotoBoxUI(); }

QRectF NavFavoriteToggle::favPhotoBoxFrameRectInWindow() const
{
    if (!m_btnFavoriteBin)
        return {};
    return QRectF(QRectF(m_btnFavoriteBin->rect()).translated(m_btnFavoriteBin->mapTo(m_btnFavoriteBin->window(), QPoint())));
}

// Adds a given file without a flight or a save. The begin and end hooks are still called as a
// pair, and a null thumb adds the path with no header information and a null image.
void NavFavoriteToggle::addFavoriteFile(const ZBPathString &path, const ZBImagePtr &thumb)
{
    NavFavoriteFiles *favorites = m_controller.favoriteFiles();
    if (!favorites)
        return;
    m_controller.toolbarHooks().beginAniFavorFile(true);
    favorites->addFovoriteFile(path, thumb ? thumb->originalImgBaseInfo() : nullptr,
                               thumb ? thumb->convertToImage() : QImage());
    updateFavPhotoBoxUI();
    m_controller.toolbarHooks().endAniFavorFile(true);
}

