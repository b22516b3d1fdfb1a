/*
 * Turns scroll events with phases into a swipe between two files. scrollWheel() tracks whether
 * fingers or momentum keep the swipe going; beginScroll() resets the state, and the first non-zero
 * delta makes doScroll() call setUpSwipe(), which fixes the direction and places both views. Later
 * deltas shift m_moveRect. The gesture timer or momentum then decides between commit and return,
 * usually through the settling animation. Each swipe that was set up must finish in
 * endScrollWithoutCheckAnimation(), which gives the viewer's image view its drawing and input
 * back.
 */
#include "viewer/navigate/NavGestureScrollFileSession.h"

#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBBlockTimer.h"
#include "platform/Clock.h"
#include "viewer/navigate/NavSwipeGeometry.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

using namespace NavSwipeGeometry;

NavGestureScrollFileSession::NavGestureScrollFileSession(ZBOpenGLView *openGLView, QWidget *overlapViewContainer,
                                                         NavigateController *controller)
    : m_openGLView(openGLView), m_overlapViewContainer(overlapViewContainer), m_controller(controller)
{
    m_imageViewMove = createScrollImageView();
    m_imageViewStay = createScrollImageView();
}

NavGestureScrollFileSession::~NavGestureScrollFileSession()
{
    // The blocks of both timers capture this, so the timers go before anything they use.
    m_scrollAnimationTimer.reset();
    m_gestureScrollTimer.reset();
    // The views belong to the container once placed; the others are ours.
    for (ZBOpenGLView *v : {m_imageViewMove.data(), m_imageViewStay.data()}) {
        if (v && !v->parent())
            delete v;
    }
}

// Made without a parent; setUpSwipe() hands the view to the container on the first swipe. It takes
// no input of its own, and mouse events pass through to what lies beneath.
ZBOpenGLView *NavGestureScrollFileSession::createScrollImageView()
{
    auto *view = new ZBOpenGLView();
    view->setGeometry(0, 0, 0, 0);
    view->setEnable(false);
    view->setMouseWheelAction(MouseWheelActionZoomWithCommand);
    view->enableShadow(false);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->hide();
    return view;
}

bool NavGestureScrollFileSession::settling() const
{
    return m_scrollAnimationTimer && m_scrollAnimationTimer->isTimerRunning();
}

bool NavGestureScrollFileSession::scrollSessionRunning() const
{
    return m_inPhaseScrollSession || (m_gestureScrollTimer && m_gestureScrollTimer->isTimerRunning()) || settling();
}

void NavGestureScrollFileSession::abortScrollSession()
{
    if (!scrollSessionRunning())
        return;
    // Both timers are stopped before the cleanup, so neither can start a settling animation or
    // navigate afterwards.
    if (m_gestureScrollTimer)
        m_gestureScrollTimer->stop();
    m_inPhaseScrollSession = false;
    if (m_scrollAnimationTimer)
        m_scrollAnimationTimer->stop();   // its end step sees "stopped from outside"
    endScrollWithoutCheckAnimation(false);
}

void NavGestureScrollFileSession::scrollWheel(const Event &event)
{
    const int phase = event.phase(), momentum = event.momentumPhase();
    if (phase == Event::PhaseNone && momentum == Event::PhaseNone)
        return;
    const bool timerRunning = m_gestureScrollTimer && m_gestureScrollTimer->isTimerRunning();
    // Taken before the phases are handled, so that the start of a swipe can be told from its
    // continuation below. Settling is left out on purpose: fingers put down during the animation
    // count as a new swipe, and beginScroll() finishes the old one.
    const bool wasActive = timerRunning || m_inPhaseScrollSession;
    if (phase & Event::PhaseBegan) {
        // Fingers that return before the timer fires continue the same swipe, because wasActive is
        // already true.
        if (m_gestureScrollTimer)
            m_gestureScrollTimer->stop();
        m_inPhaseScrollSession = true;
    } else if (phase & (Event::PhaseEnded | Event::PhaseCancelled)) {
        if (m_inPhaseScrollSession) {
            // Lifting the fingers does not end the swipe at once, as momentum may follow. The
            // timer bridges the gap and calls endScroll() if nothing comes.
            startGestureScrollTimer();
            m_inPhaseScrollSession = false;
        }
    } else if (momentum & Event::PhaseBegan) {
        m_inPhaseScrollSession = false;
        if (m_gestureScrollTimer)
            m_gestureScrollTimer->stop();
        startGestureScrollTimer();
    } else if (momentum != Event::PhaseNone && !(momentum & (Event::PhaseEnded | Event::PhaseCancelled))) {
        // Momentum prolongs a running timer but does not start a stopped one. Once doScroll() has
        // stopped it to settle, the rest of the momentum is dropped below.
        if (timerRunning) {
            m_gestureScrollTimer->stop();
            startGestureScrollTimer();
        }
    }
    const bool active = (m_gestureScrollTimer && m_gestureScrollTimer->isTimerRunning()) || m_inPhaseScrollSession;
    if (!active)
        return;
    if (!wasActive)
        beginScroll();
    doScroll(QPointF(event.scrollingDeltaX(), event.scrollingDeltaY()), momentum != Event::PhaseNone);
}

void NavGestureScrollFileSession::startGestureScrollTimer()
{
    if (!m_gestureScrollTimer)
        m_gestureScrollTimer = std::make_unique<ZBBlockTimer>();
    // Each restart puts the end off by another kGestureEndDelay, so endScroll() runs after the
    // last event plus that delay.
    m_gestureScrollTimer->start(kGestureEndDelay, [this] { endScroll(); });
}

void NavGestureScrollFileSession::beginScroll()
{
    // A swipe still settling is completed at once in the direction it was heading, as noted in the
    // timer's user info. Stopping the timer makes its end block do nothing, hence the explicit
    // call. This must come before the resets: the call still needs the old target index, and it
    // restores the enabled state that is saved below.
    if (settling()) {
        const bool commit = m_scrollAnimationTimer->userInfo().value(QStringLiteral("shouldScrollFile")).toBool();
        m_scrollAnimationTimer->stop();
        endScrollWithoutCheckAnimation(commit);
    }
    m_scrollDirection = DirectionNone;
    m_fileIndexScrollTo = -1;
    m_openGLEnableStatusBeforeScroll = m_openGLView ? m_openGLView->enable() : true;
}

// Going through global coordinates allows the two widgets to have different parents. Example: view
// height 600 and a rectangle at y 100, height 200, give a top edge of 300; if the view sits 50
// below the container's top, that is 350 there, and with a container height of 700 the result is y
// = 700 - 350 - 200 = 150.
QRectF NavGestureScrollFileSession::containerRectFromGLView(const QRectF &glRect) const
{
    if (!m_openGLView || !m_overlapViewContainer)
        return glRect;
    // y-up in the image view -> widget space -> the container -> y-up there.
    const double glH = m_openGLView->height(), cH = m_overlapViewContainer->height();
    const QPointF topLeftInGl(glRect.x(), glH - glRect.y() - glRect.height());
    const QPointF topLeft = m_overlapViewContainer->mapFromGlobal(m_openGLView->mapToGlobal(topLeftInGl));
    return QRectF(topLeft.x(), cH - topLeft.y() - glRect.height(), glRect.width(), glRect.height());
}

void NavGestureScrollFileSession::placeView(ZBOpenGLView *view, const QRectF &rect)
{
    if (!view || !m_overlapViewContainer)
        return;
    const double cH = m_overlapViewContainer->height();
    // Rounds outwards to whole pixels: with container height 600, y 100.5 and height 200 become
    // top 299 and height 201. m_moveRect keeps the fractions, so small deltas still add up.
    view->setGeometry(QRectF(rect.x(), cH - rect.y() - rect.height(), rect.width(), rect.height()).toAlignedRect());
}

// topLeft() is the corner with the smallest x and y, which is the lower left one when y points up.
QPointF NavGestureScrollFileSession::moveOrigin() const { return m_moveRect.topLeft(); }

void NavGestureScrollFileSession::setUpSwipe(const QPointF &d)
{
    // Leaving here keeps m_scrollDirection at DirectionNone, which doScroll() takes as a swipe
    // that could not be set up.
    if (!m_controller || !m_openGLView || !m_overlapViewContainer)
        return;
    const int direction = directionForDelta(d);
    const qsizetype count = m_controller->navSortFileInfoList() ? m_controller->navSortFileInfoList()->count() : 0;
    const qsizetype cur = qsizetype(m_controller->curFileIndex());
    const Pair pair = pairFor(direction, cur, count);

    // Each file of the pair with its image and rectangle: the current file at
    // the viewer's scale, the other at its fit-in scale.
    struct Side {
        ZBImagePtr image;
        QRectF base;
    };
    const QSizeF containerSize = m_overlapViewContainer->size();
    auto sideFor = [&](std::optional<qsizetype> index) {
        Side side;
        // The whole container is the fallback rectangle, used when there is no such file or no
        // image for it yet.
        side.base = QRectF(QPointF(0, 0), containerSize);
        if (!index)
            return side;
        const ZBNavFileInfoPtr info = m_controller->fileInfoByIndex(quint64(*index));
        if (!info)
            return side;
        const bool isCurrent = *index == cur;
        const double scale = isCurrent ? m_controller->curScale()
                                       : m_openGLView->calcFitinScaleForImage(info->imgBaseInfo(),
                                                                               ZBImageRotateAngle::zeroAngle());
        ImageScaleType preferred = ImageScaleType(0);
        bool failed = false;
        ZBImagePtr image = info->matchImageByScale(scale, &preferred, &failed);
        QRectF viewRect;
        // A failed load shows the bad-file image fitted in, since the file's own scale means
        // nothing for it.
        if (failed) {
            image = m_controller->acquireBadFileImage();
            viewRect = m_openGLView->calcFitinVisibleViewRectForImageWithoutModified(image);
        } else if (image) {
            viewRect = m_openGLView->calcVisibleViewRectForImageWithoutModified(image, scale);
        }
        side.image = image;
        if (image && viewRect.width() > 0 && viewRect.height() > 0)
            side.base = containerRectFromGLView(viewRect);
        return side;
    };
    const Side move = sideFor(pair.moveIndex);
    const Side stay = sideFor(pair.stayIndex);
    const QSizeF glSize = m_openGLView->size();
    // The two ends of the moving view's path; the last argument selects before or after. Commit
    // animates to the second, taking back to the first.
    m_imageViewRectBeforeScroll = imageViewRect(direction, move.base, containerSize, glSize, pair.curFilePos, true);
    m_imageViewRectAfterScroll = imageViewRect(direction, move.base, containerSize, glSize, pair.curFilePos, false);
    const QRectF stayRect = imageViewRect(DirectionNone, stay.base, containerSize, glSize, pair.curFilePos, true);

    for (ZBOpenGLView *v : {m_imageViewMove.data(), m_imageViewStay.data()}) {
        if (v && !v->parentWidget())
            v->setParent(m_overlapViewContainer);
    }
    m_imageViewMove->setImage(move.image, ZBOpenGLView::ImageModeNormal);
    m_imageViewStay->setImage(stay.image, ZBOpenGLView::ImageModeNormal);
    // From here the two overlay views show the images. endScrollWithoutCheckAnimation() has to
    // undo this and the setEnable(false) below.
    m_openGLView->setImageNotDraw(true);
    m_moveRect = m_imageViewRectBeforeScroll;
    placeView(m_imageViewMove, m_moveRect);
    placeView(m_imageViewStay, stayRect);
    // Towards the next file the staying image starts invisible and fades in; the other way it
    // starts fully visible.
    m_imageViewStay->setOpacity(towardsNext(direction) ? 0.0 : 1.0);
    m_overlapViewContainer->show();
    m_overlapViewContainer->raise();
    m_imageViewStay->show();
    m_imageViewMove->show();
    m_imageViewMove->raise();
    m_scrollDirection = direction;
    // With -1 there is no file to go to, so the swipe can be pulled but always ends where it
    // began.
    m_fileIndexScrollTo = pair.target ? *pair.target : -1;
    m_openGLView->setEnable(false);
}

void NavGestureScrollFileSession::doScroll(const QPointF &d, bool momentumPhase)
{
    // A phase event without movement must not choose a direction; the first real delta does, for
    // the whole swipe.
    if (d.x() == 0 && d.y() == 0)
        return;
    if (m_scrollDirection == DirectionNone) {
        setUpSwipe(d);
        if (m_scrollDirection == DirectionNone)
            return;
    }
    // Leftover momentum must not pull the view away from the settling animation.
    if (momentumPhase && settling())
        return;
    const QPointF origin =
        movedOrigin(m_scrollDirection, moveOrigin(), d, m_imageViewRectBeforeScroll, m_imageViewRectAfterScroll);
    m_moveRect.moveTopLeft(origin);
    placeView(m_imageViewMove, m_moveRect);
    if (m_imageViewStay)
        m_imageViewStay->setOpacity(stayOpacity(
            m_scrollDirection, progress(m_scrollDirection, origin, m_imageViewRectBeforeScroll, m_imageViewRectAfterScroll)));
    // While fingers are down the view just follows them; the decision waits for endScroll().
    // Momentum may decide earlier, below.
    if (!momentumPhase)
        return;
    if (m_fileIndexScrollTo < 0) {
        // Without a target, momentum may carry the view to the far end before it is sent back.
        if (reachedAfter(m_scrollDirection, origin, m_imageViewRectAfterScroll)) {
            createScrollAnimationTimer(false);
            if (m_gestureScrollTimer)
                m_gestureScrollTimer->stop();
        }
    } else if (canScrollFile()) {
        // With a target, the commit starts as soon as the swipe has gone far enough. Stopping the
        // gesture timer keeps endScroll() from deciding again and makes scrollWheel() ignore the
        // remaining momentum.
        createScrollAnimationTimer(true);
        if (m_gestureScrollTimer)
            m_gestureScrollTimer->stop();
    }
}

bool NavGestureScrollFileSession::canScrollFile() const
{
    return NavSwipeGeometry::canScrollFile(m_scrollDirection, m_fileIndexScrollTo >= 0, moveOrigin(),
                                           m_imageViewRectBeforeScroll,
                                           m_openGLView ? QSizeF(m_openGLView->size()) : QSizeF());
}

void NavGestureScrollFileSession::endScroll()
{
    if (settling())
        return;
    if (canScrollFile()) {
        // A view already at its end has nothing left to animate, so the navigation follows
        // directly.
        if (!reachedAfter(m_scrollDirection, moveOrigin(), m_imageViewRectAfterScroll))
            createScrollAnimationTimer(true);
        else
            endScrollWithoutCheckAnimation(true);
    } else {
        createScrollAnimationTimer(false);
    }
}

void NavGestureScrollFileSession::createScrollAnimationTimer(bool commit)
{
    if (!m_scrollAnimationTimer)
        m_scrollAnimationTimer = std::make_unique<ZBBlockRepeatTimer>();
    const int direction = m_scrollDirection;
    // Position and opacity start from where the swipe stands now, so there is no jump. Halfway, at
    // f = 0.5, a move from x -300 to -800 is at -550.
    const QPointF from = moveOrigin();
    const QPointF to = commit ? m_imageViewRectAfterScroll.topLeft() : m_imageViewRectBeforeScroll.topLeft();
    const double opacityFrom = m_imageViewStay ? m_imageViewStay->opacity() : 0;
    const double opacityTo = settledStayOpacity(direction, commit);
    const double start = Clock::current().now();
    m_scrollAnimationTimer->start(
        1.0 / 60.0, nullptr,
        [this, direction, from, to, opacityFrom, opacityTo, start](bool *stop) {
            // Progress follows the clock rather than the number of ticks, so late ticks do not
            // lengthen the animation. The cap makes the last step use exactly kSettleDuration.
            const double e = std::min(Clock::current().now() - start, kSettleDuration);
            const double f = settleFraction(e);
            QPointF origin = moveOrigin();
            // Only the axis of the swipe is animated; the other coordinate stays as it is.
            if (isHorizontal(direction))
                origin.setX(from.x() + (to.x() - from.x()) * f);
            else
                origin.setY(from.y() + (to.y() - from.y()) * f);
            m_moveRect.moveTopLeft(origin);
            placeView(m_imageViewMove, m_moveRect);
            if (m_imageViewStay)
                m_imageViewStay->setOpacity(opacityFrom + (opacityTo - opacityFrom) * f);
            if (e >= kSettleDuration)
                *stop = true;
        },
        [this, commit](bool cancelled) {
            // After a stop from outside, whoever stopped the timer does the cleanup, as
            // abortScrollSession() and beginScroll() do.
            if (!cancelled)
                endScrollWithoutCheckAnimation(commit);
        },
        {{QStringLiteral("shouldScrollFile"), commit}});
}

void NavGestureScrollFileSession::endScrollWithoutCheckAnimation(bool navigate)
{
    // A hidden moving view marks a finished swipe. This also covers one that ended before any
    // movement, when nothing was set up and nothing needs restoring.
    if (!m_imageViewMove || m_imageViewMove->isHidden())
        return;   // this swipe has ended already
    for (ZBOpenGLView *v : {m_imageViewMove.data(), m_imageViewStay.data()}) {
        if (!v)
            continue;
        v->hide();
        v->setImage(nullptr, ZBOpenGLView::ImageModeNormal);
    }
    if (m_overlapViewContainer)
        m_overlapViewContainer->hide();
    // Navigates while the image view is still kept from drawing, so drawing is not switched back
    // on with the old file current. After an abort or a return this step is skipped, but the
    // restoring below still runs.
    if (navigate && m_controller && m_fileIndexScrollTo >= 0)
        m_controller->doNavCurFileToIndex(quint64(m_fileIndexScrollTo), true, nullptr);
    if (m_openGLView) {
        m_openGLView->setImageNotDraw(false);
        m_openGLView->setEnable(m_openGLEnableStatusBeforeScroll);
    }
    if (m_controller)
        m_controller->updatePreviewStatusUIForCurFile(true);
}
