/*
 * Lays out, scrolls and hit-tests the strip of thumbnail cells. Each change of position goes
 * through beginUpdateVisibleItems, which gives the cells of the target range their place and
 * content, and endUpdateVisibleItems, which fixes the frame and returns cells out of range to the
 * pool. A click or a settled swipe first slides the strip and only then tells the delegate; the
 * current index itself changes only when curItemChanged or reloadData reads it from the data
 * source. Frames and ranges come from a PhotoBinGeometry built afresh from the present sizes.
 */
#include "viewer/photobin/PhotoBinView.h"

#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "platform/Clock.h"
#include "viewer/photobin/PhotoBinItemView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <numbers>

PhotoBinView::PhotoBinView(PhotoBinItemView *templateItemView, QWidget *parent)
    : QWidget(parent), m_templateItemView(templateItemView)
{
    // The template becomes a hidden child, so it is deleted with the strip. Its size must be final
    // here, since the layout uses this stored copy.
    if (m_templateItemView) {
        m_templateItemView->setParent(this);
        m_templateItemView->hide();
        m_itemViewSize = m_templateItemView->size();
    }
}

PhotoBinView::~PhotoBinView()
{
    *m_alive = false;
    // The end step of a running animation must not reach a strip being destroyed.
    m_animationScrollTimer.reset();
}

// Built anew on each call, so a resize or a new item count needs no invalidation. The item count
// must be set before a frame is asked for.
PhotoBinGeometry PhotoBinView::geometryNow() const
{
    PhotoBinGeometry g(m_itemViewSize);
    g.setItemCount(m_itemCount);
    if (QWidget *superview = parentWidget())
        g.setSuperBounds(QRectF(superview->rect()));
    g.setStripFrame(QRectF(geometry()));
    return g;
}

QRectF PhotoBinView::calcFrameRectByIndex(quint64 index) const { return geometryNow().frameRectByIndex(index); }

PhotoBinRange PhotoBinView::calcVisibleItemRangeByFrame(const QRectF &frame) const
{
    return geometryNow().visibleItemRangeByFrame(frame);
}

quint64 PhotoBinView::wholeVisibleItemCountOfCurPage() const
{
    return geometryNow().wholeVisibleItemCountOfCurPage(m_curItemIndex);
}

std::optional<quint64> PhotoBinView::itemIndexByMousePosition(const QPointF &point) const
{
    return geometryNow().itemIndexByPosition(point);
}

QRectF PhotoBinView::calcFrameRectByDelta(double delta, bool *reachHeadOrTail) const
{
    return geometryNow().frameRectByDelta(delta, reachHeadOrTail);
}

void PhotoBinView::reloadData()
{
    // A running slide aims at a frame worked out from the old count and index, so it is stopped
    // before these are replaced.
    stopAnimationScrollTimer();
    m_itemCount = m_dataSource ? m_dataSource->numberOfItems(this) : 0;
    m_curItemIndex = m_dataSource ? m_dataSource->curItemIndex(this) : 0;
    beginUpdateVisibleItems(false, calcCurFrameRect(), nullptr);
}

// Reads the index but not the count; when the list itself has changed, reloadData is the one to
// call.
void PhotoBinView::curItemChanged()
{
    stopAnimationScrollTimer();
    m_curItemIndex = m_dataSource ? m_dataSource->curItemIndex(this) : 0;
    beginUpdateVisibleItems(false, calcCurFrameRect(), nullptr);
}

void PhotoBinView::updateItemAtIndex(quint64 index)
{
    // An index without a visible cell is ignored: its content is asked for when the cell scrolls
    // into range.
    if (PhotoBinItemView *view = m_visibleItemViews.value(index))
        updateImageForItem(view, index);
}

void PhotoBinView::updateImageForItem(PhotoBinItemView *view, quint64 index)
{
    const PhotoBinItemDataPtr item = m_dataSource ? m_dataSource->itemAtIndex(this, index) : nullptr;
    // A missing item clears the picture, so a recycled cell does not go on showing the thumbnail
    // of its earlier index.
    view->setImage(item ? item->image : QImage(), item ? item->imageAngle : 0);
    view->setSelect(index == m_curItemIndex);
    if (m_dataSource) {
        // No answer leaves the mark as it is, while false takes it away.
        if (const std::optional<bool> loved = m_dataSource->favoriteItemAtIndex(this, index))
            view->setLoved(*loved);
    }
}

void PhotoBinView::beginUpdateVisibleItems(bool animate, const QRectF &frame, std::function<void()> complete)
{
    // Without a parent there is no clip area to lay out for, and complete is not called.
    if (!parentWidget())
        return;
    const PhotoBinRange range = calcVisibleItemRangeByFrame(frame);
    // When neither frame nor range changes, the loop only refreshes the content of cells already
    // there, and the end step follows at once, without animation.
    const bool changed = !(frame == QRectF(geometry()) && range == m_visibleItemRange);
    m_latestRange = range;
    const PhotoBinGeometry g = geometryNow();
    for (quint64 i = range.location; i < range.end(); ++i) {
        PhotoBinItemView *view = m_visibleItemViews.value(i);
        if (changed) {
            if (!view) {
                // Pooled cells are used before new ones are copied, so their number follows the
                // widest range needed and not the length of the list.
                if (!m_cacheItemViews.isEmpty()) {
                    view = m_cacheItemViews.takeFirst();
                } else if (m_templateItemView) {
                    view = m_templateItemView->copy(this);
                    ++m_createdItemViews;
                } else {
                    continue;
                }
                m_visibleItemViews.insert(i, view);
                view->show();
            }
            // Positions are relative to the strip, so the cells travel with it during a slide and
            // need no moves of their own.
            view->move(g.itemOrigin(i, frame.height()).toPoint());
        }
        if (!view)
            continue;
        // The strip moves under a resting pointer, so the old highlight may be on the wrong cell.
        // The end step looks for the cell under the pointer again when the range has changed.
        view->setRollover(false);
        updateImageForItem(view, i);
    }
    if (animate && changed) {
        if (!m_animationScrollTimer)
            m_animationScrollTimer = std::make_unique<ZBBlockRepeatTimer>();
        const double t0 = Clock::current().now();
        const QPointF origin = geometry().topLeft();
        std::weak_ptr<bool> alive = m_alive;
        m_animationScrollTimer->start(
            1.0 / 30, nullptr,
            [this, t0, origin, frame](bool *stop) {
                // Progress comes from the clock and not from a count of ticks, so late ticks make
                // the slide coarser but not longer.
                const double e = std::min(Clock::current().now() - t0, 0.3);
                // A sine ease-out: from x = 0 to -100, after 0.1 s the factor is sin(30 degrees) =
                // 0.5 and x is -50; after 0.3 s it is 1 and x is -100.
                const double x = origin.x() + (frame.x() - origin.x()) * std::sin(std::numbers::pi / 2 * e / 0.3);
                move(int(std::lround(x)), int(origin.y()));
                if (e >= 0.3)
                    *stop = true;
            },
            [this, alive, frame, range, complete](bool) {
                if (!alive.expired())
                    endUpdateVisibleItems(frame, range, complete);
            });
    } else {
        endUpdateVisibleItems(frame, range, complete);
    }
}

void PhotoBinView::endUpdateVisibleItems(const QRectF &frame, const PhotoBinRange &range,
                                         const std::function<void()> &complete)
{
    if (QRectF(geometry()) != frame)
        setGeometry(frame.toRect());
    if (!(range == m_visibleItemRange)) {
        // Stored before complete runs, so that a new update begun there compares with the range
        // now on screen.
        m_visibleItemRange = range;
        for (auto it = m_visibleItemViews.begin(); it != m_visibleItemViews.end();) {
            // Views of a newer update that is still animating stay where it placed them.
            if (range.contains(it.key()) || m_latestRange.contains(it.key())) {
                ++it;
                continue;
            }
            it.value()->hide();
            m_cacheItemViews.append(it.value());
            // erase returns the next entry, so the loop must not advance again after it. The
            // pooled cell stays a hidden child of the strip.
            it = m_visibleItemViews.erase(it);
        }
        if (const std::optional<quint64> under = itemIndexByMousePosition(mapFromGlobal(QCursor::pos()))) {
            if (PhotoBinItemView *view = m_visibleItemViews.value(*under); view && underMouse())
                view->setRollover(true);
        }
    }
    if (complete)
        complete();
}

void PhotoBinView::stopAnimationScrollTimer()
{
    if (m_animationScrollTimer)
        m_animationScrollTimer->stop();
}

bool PhotoBinView::animationRunning() const
{
    return m_animationScrollTimer && m_animationScrollTimer->isTimerRunning();
}

// Slides to the item first and reports it afterwards. Choosing the current item only centres it
// again, without a call to the delegate.
void PhotoBinView::navigateToIndex(std::optional<quint64> index)
{
    if (!index)
        return;
    const quint64 i = *index;
    std::weak_ptr<bool> alive = m_alive;
    beginUpdateVisibleItems(true, calcFrameRectByIndex(i), [this, alive, i] {
        if (alive.expired() || i == m_curItemIndex)
            return;
        // The report is handed to a zero-delay call, so the strip and its delegate are checked
        // again when it runs.
        std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
            [this, alive, i] {
                if (alive.expired() || !m_delegate)
                    return;
                // The strip already stands at the new item; if the move did not happen, it slides
                // back to the current one.
                m_delegate->cellWasClickedAtIndex(this, i, [this, alive](bool notMoved) {
                    if (notMoved && !alive.expired())
                        beginUpdateVisibleItems(true, calcCurFrameRect(), nullptr);
                });
            },
            0);
    });
}

void PhotoBinView::scrollToNextItem(bool next)
{
    quint64 target = m_curItemIndex;
    // Adding 1 to the index instead of taking 1 from the count keeps an empty strip from wrapping
    // below zero. With 5 items and index 4, 5 < 5 fails and nothing moves.
    if (next && m_curItemIndex + 1 < m_itemCount)
        target = m_curItemIndex + 1;
    else if (!next && m_curItemIndex > 0)
        target = m_curItemIndex - 1;
    if (target != m_curItemIndex)
        navigateToIndex(target);
}

// Moves the strip under a swipe without choosing an item. The result tells whether an end was
// reached, even when the strip did not move.
bool PhotoBinView::scrollWithoutChangeItemByDelta(double delta)
{
    if (!parentWidget())
        return false;
    bool reach = false;
    const QRectF frame = calcFrameRectByDelta(delta, &reach);
    if (frame.topLeft() != QPointF(geometry().topLeft()))
        beginUpdateVisibleItems(false, frame, nullptr);
    return reach;
}

void PhotoBinView::scrollToItemByCenterPositionWithDelta(double delta)
{
    if (!parentWidget())
        return;
    // Without a target the strip returns to the current item, so a swipe does not leave it resting
    // between two.
    const std::optional<quint64> target = geometryNow().settleTargetForDelta(delta);
    if (target)
        navigateToIndex(target);
    else
        beginUpdateVisibleItems(true, calcCurFrameRect(), nullptr);
}

// ---------------------------------------------------------------- mouse

void PhotoBinView::resetTracking()
{
    m_pressing = false;
    m_pressIndex.reset();
    m_dragAllowed = false;
    m_dragStarted = false;
}

void PhotoBinView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->accept();   // a right click over the bin is swallowed
        return;
    }
    m_pressing = true;
    // Empty when the press hits no item; such a press can start neither a click nor a drag.
    m_pressIndex = itemIndexByMousePosition(event->position());
    m_pressPos = event->position();
    m_dragAllowed = true;
    m_dragStarted = false;
    event->accept();
}

void PhotoBinView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        const std::optional<quint64> i = itemIndexByMousePosition(event->position());
        if (i && *i == m_curItemIndex && m_delegate && m_delegate->curItemDoubleClicked(this)) {
            // Qt still sends a release after the double click; with the press forgotten, that
            // release is not taken for another click.
            resetTracking();
            event->accept();
            return;
        }
    }
    mousePressEvent(event);   // on another item a double click is a click
}

void PhotoBinView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressing || !(event->buttons() & Qt::LeftButton) || m_dragStarted) {
        event->ignore();
        return;
    }
    event->accept();
    if (!m_pressIndex) {
        m_dragAllowed = false;
        return;
    }
    if (!m_dragAllowed)
        return;
    // Small jitters of a click are no drag.
    if ((event->position() - m_pressPos).manhattanLength() < QApplication::startDragDistance())
        return;
    std::weak_ptr<bool> alive = m_alive;
    const bool started = m_delegate && m_delegate->beginDraggingSession(this, event, *m_pressIndex);
    if (alive.expired())
        return;
    // A started drag keeps the release from counting as a click. After a refusal the delegate is
    // not asked again during this press, but a release on the same item is still a click.
    if (started)
        m_dragStarted = true;
    else
        m_dragAllowed = false;
}

void PhotoBinView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressing) {
        event->accept();
        return;
    }
    // Copied out first, because resetTracking clears both.
    const std::optional<quint64> pressed = m_pressIndex;
    const bool dragged = m_dragStarted;
    resetTracking();
    event->accept();
    if (pressed && !dragged && itemIndexByMousePosition(event->position()) == pressed)
        navigateToIndex(pressed);
}

void PhotoBinView::contextMenuEvent(QContextMenuEvent *event) { event->accept(); }
