/*
 * Painting drives the grid: each paint draws the visible cells from the image cache, then asks the
 * thumbnail source for what is missing, and an image that arrives is cached and triggers the next
 * paint. The layout works in content coordinates and is rebuilt whenever the count, viewport size,
 * zoom or style changes; the scroll offset is added for pointer positions and taken off for
 * drawing. Pointer and key handlers pass through the selection object, and the delegate hears of
 * it only when a call answers that something changed. The item count is read in reloadData, so the
 * data source's changes show only after that call.
 */
#include "platform/ImageBrowserView.h"
#include "platform/imageio/FileSystemName.h"

#include <QApplication>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cmath>

ImageBrowserView::ImageBrowserView(QWidget *parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Neither the viewport nor the frame paints a background, so what lies behind the grid shows
    // between the cells.
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Window, Qt::transparent);
    setPalette(p);
    // With no data source yet the count is 0, but the layout, the cache capacity and the scroll
    // range are already set up for the calls that follow.
    relayout();
}

ImageBrowserView::~ImageBrowserView()
{
    *m_alive = false;
    // Cancelling tells the source that the answers are no longer wanted. An answer that still
    // comes after the view is gone finds its weak pointer to m_alive expired and does nothing.
    for (const auto &request : std::as_const(m_requests)) {
        if (request)
            request->cancel();
    }
}

void ImageBrowserView::setDataSource(ImageBrowserDataSource *dataSource)
{
    m_dataSource = dataSource;
    reloadData();
}

void ImageBrowserView::setThumbnailSource(ImageBrowserThumbnailSource *source)
{
    // The pending table must be emptied with the source: an identifier left in it would count as
    // already asked for, and the new source would never be asked for that cell while it stays in
    // range. Cached images are kept.
    for (const auto &request : std::as_const(m_requests)) {
        if (request)
            request->cancel();
    }
    m_requests.clear();
    m_requestSides.clear();
    m_thumbnailSource = source;
    viewport()->update();
}

void ImageBrowserView::reloadData()
{
    // A negative count is taken as 0. The cache is not cleared, since images are found by
    // identifier and not by index, so items that only changed places keep theirs.
    m_count = m_dataSource ? std::max<qsizetype>(0, m_dataSource->numberOfItemsInImageBrowser(this)) : 0;
    const bool changed = m_selection.clampToCount(m_count);
    relayout();
    viewport()->update();
    // The delegate is told last, so it sees the new count and layout if it asks the view from its
    // callback.
    if (changed)
        selectionChanged();
}

ImageBrowserItemPtr ImageBrowserView::itemAtIndex(qsizetype index) const
{
    // The index is checked against the count of the last reload, not against what the source holds
    // now. Callers must be ready for null, from here or from the source.
    if (!m_dataSource || index < 0 || index >= m_count)
        return nullptr;
    return m_dataSource->imageBrowserItemAtIndex(const_cast<ImageBrowserView *>(this), index);
}

void ImageBrowserView::setZoomValue(double zoom)
{
    // NaN would pass through the clamp and differ from any zoom, so it is turned away first.
    if (!std::isfinite(zoom))
        return;
    zoom = std::clamp(zoom, 0.0, 1.0);
    if (zoom == m_zoom)
        return;
    // Keep the first visible row's item in view while the cells grow or shrink.
    const QList<qsizetype> visible = visibleItemIndexes();
    m_zoom = zoom;
    relayout();
    // The index list was taken with the old layout and the frame comes from the new one, which is
    // why the two stand on either side of relayout. A grid at its very top stays there.
    if (!visible.isEmpty() && verticalScrollBar()->value() > 0)
        verticalScrollBar()->setValue(int(m_layout.cellFrame(visible.first()).top() - ImageBrowserLayout::kMinSpacing));
    viewport()->update();
}

void ImageBrowserView::setCellsStyleMask(int mask)
{
    m_cellsStyleMask = mask;
    // The title bit goes into the layout, so a change of style can move every cell; a change of
    // colour needs only a repaint.
    relayout();
    viewport()->update();
}

void ImageBrowserView::setTitleColor(const QColor &color)
{
    m_titleColor = color;
    viewport()->update();
}

void ImageBrowserView::setSelectionIndexes(const QList<qsizetype> &indexes)
{
    // The set drops duplicates and the test drops indexes outside the grid: with 5 items, 4, 4, 7
    // and -1 leave only 4.
    std::set<qsizetype> set;
    for (qsizetype i : indexes) {
        if (i >= 0 && i < m_count)
            set.insert(i);
    }
    // The delegate is told of changes made by program as well as by the user. Setting the same
    // selection again stays silent, so a delegate that does so in its callback causes no loop.
    if (m_selection.setIndexes(set))
        selectionChanged();
}

void ImageBrowserView::selectAllItems()
{
    if (m_selection.selectAll(m_count))
        selectionChanged();
}

void ImageBrowserView::selectionChanged()
{
    viewport()->update();
    if (m_delegate)
        m_delegate->imageBrowserSelectionDidChange(this);
}

// ---------------------------------------------------------------- geometry

void ImageBrowserView::relayout()
{
    // Everything below reads the new layout, so it is built first.
    m_layout = ImageBrowserLayout(m_count, viewport()->width(), m_zoom, m_cellsStyleMask & CellsStyleTitled);
    // Keep about three screens of cell images, and never fewer than 256.
    const auto [first, end] = m_layout.visibleRange(0, std::max(1, viewport()->height()));
    // One more row is added to the visible cells because a scrolled grid can show parts of two
    // rows at its edges. With 120 cells visible in 10 columns this gives 3 * 130 = 390; with 40 in
    // 5 columns it gives 135, and 256 is used.
    m_cache.setCapacity(std::max<qsizetype>(256, 3 * (end - first + m_layout.columns())));
    updateScrollBars();
}

void ImageBrowserView::updateScrollBars()
{
    const int page = viewport()->height();
    const int total = int(std::ceil(m_layout.contentHeight()));
    QScrollBar *bar = verticalScrollBar();
    // The content height is rounded up so that the last fraction of a pixel can be reached: 2500.2
    // in a viewport of 800 gives a range of 0 to 1701. Content that fits gives 0 to 0, which hides
    // the bar. Qt pulls the current value into the new range.
    bar->setRange(0, std::max(0, total - page));
    bar->setPageStep(std::max(1, page));
    // Three single steps make about one row, and the step never falls to 0.
    bar->setSingleStep(std::max(1, int((m_layout.cellSize().height() + ImageBrowserLayout::kMinSpacing) / 3)));
}

QPointF ImageBrowserView::contentOffset() const { return QPointF(0, verticalScrollBar()->value()); }

QPointF ImageBrowserView::toContent(const QPointF &p) const { return p + contentOffset(); }

QList<qsizetype> ImageBrowserView::visibleItemIndexes() const
{
    QList<qsizetype> out;
    // The end of the range is exclusive.
    const auto [first, end] = m_layout.visibleRange(contentOffset().y(), viewport()->height());
    out.reserve(end - first);
    for (qsizetype i = first; i < end; ++i)
        out.append(i);
    return out;
}

QRectF ImageBrowserView::itemFrameAtIndex(qsizetype index) const
{
    const QRectF r = m_layout.cellFrame(index);
    // A null rectangle is returned as it is; moved by the scroll offset it would no longer be the
    // zero rectangle that callers are promised.
    return r.isNull() ? r : r.translated(-contentOffset());
}

QRectF ImageBrowserView::imageFrameAtIndex(qsizetype index) const
{
    QSizeF size;
    if (ImageBrowserItemPtr item = itemAtIndex(index)) {
        // This lookup does not count as a use, so asking for frames leaves the order of eviction
        // alone.
        if (const std::optional<QString> uid = item->imageUID())
            size = m_cache.imageSize(*uid);
    }
    const QRectF r = m_layout.imageFrame(index, size);
    return r.isNull() ? r : r.translated(-contentOffset());
}

std::optional<qsizetype> ImageBrowserView::indexOfItemAtPoint(const QPoint &p) const
{
    return m_layout.indexAtPoint(toContent(p));
}

void ImageBrowserView::scrollIndexToVisible(qsizetype index)
{
    const QRectF cell = m_layout.cellFrame(index);
    if (cell.isNull())
        return;
    QScrollBar *bar = verticalScrollBar();
    const double top = bar->value(), bottom = top + viewport()->height();
    // A cell that is partly hidden counts as not visible. The view scrolls by the least amount,
    // plus a margin: a cell ending at 1000 in a viewport of 600 scrolls to 400 plus the spacing.
    // When a cell sticks out at both ends, its top wins.
    if (cell.top() < top)
        bar->setValue(int(std::floor(cell.top() - ImageBrowserLayout::kMinSpacing)));
    else if (cell.bottom() > bottom)
        bar->setValue(int(std::ceil(cell.bottom() + ImageBrowserLayout::kMinSpacing - viewport()->height())));
}

bool ImageBrowserView::visibleThumbnailsReady() const
{
    const int side = thumbnailSide();
    for (qsizetype i : visibleItemIndexes()) {
        const ImageBrowserItemPtr item = itemAtIndex(i);
        const std::optional<QString> uid = item ? item->imageUID() : std::nullopt;
        // A failed load is in the cache and never needs a larger image, so it counts as ready;
        // otherwise one bad file would keep this false for good.
        if (uid && (!m_cache.contains(*uid) || needsLargerImage(*uid, side)))
            return false;
    }
    return true;
}

int ImageBrowserView::thumbnailSideForBox(double boxPixels)
{
    constexpr int kStep = 64;
    // A box of 130 pixels gives 192, one of 128 gives exactly 128, and anything below 64 or not
    // finite gives 64.
    if (!std::isfinite(boxPixels) || boxPixels < kStep)
        return kStep;
    return int(std::ceil(boxPixels / kStep)) * kStep;
}

int ImageBrowserView::thumbnailSide() const
{
    return thumbnailSideForBox(m_layout.imageSide() * devicePixelRatioF());
}

bool ImageBrowserView::needsLargerImage(const QString &uid, int side) const
{
    // A missing image is for the caller to notice through contains, and a failed one is not asked
    // for again at any size.
    if (!m_cache.contains(uid) || m_cache.failed(uid))
        return false;
    const int asked = m_cache.requestedSide(uid);
    if (asked >= side)
        return false;
    const QSize size = m_cache.imageSize(uid);
    // An image that came out clearly smaller than asked shows that the file has no more to give.
    // Asked at 128, a longer side of 96 gives 384 >= 384 and is asked for again; a side of 90
    // gives 360 and is kept at every zoom.
    return 4 * std::max(size.width(), size.height()) >= 3 * asked;
}

// ---------------------------------------------------------------- drawing and loading

void ImageBrowserView::paintEvent(QPaintEvent *event)
{
    (void)event;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    // From here on drawing is in content coordinates, as the layout gives them.
    painter.translate(-contentOffset());
    const QList<qsizetype> visible = visibleItemIndexes();
    for (qsizetype i : visible) {
        const ImageBrowserItemPtr item = itemAtIndex(i);
        if (!item)
            continue;
        const std::optional<QString> uid = item->imageUID();
        QPixmap picture;
        bool failed = false;
        if (uid) {
            // Reading the image counts as a use, so the cells on screen are the last to be
            // evicted.
            const QImage image = m_cache.image(*uid);
            failed = m_cache.failed(*uid);
            if (!image.isNull())
                picture = scaledPicture(*uid, image, m_layout.imageFrame(i, image.size()).size());
        }
        drawCell(painter, i, item.get(), picture, failed);
    }
    if (m_banding && !m_band.isEmpty()) {
        painter.setPen(QPen(QColor(255, 255, 255, 160), 1));
        painter.setBrush(QColor(255, 255, 255, 40));
        painter.drawRect(m_band.normalized());
    }
    painter.end();
    // The painter is closed before this and the hooks below, since they run foreign code that may
    // deliver images or touch the viewport. Images delivered here appear with the next paint.
    requestVisibleThumbnails();
    didDrawRect();
    if (m_didDrawObserver)
        m_didDrawObserver();
}

QPixmap ImageBrowserView::scaledPicture(const QString &uid, const QImage &image, const QSizeF &frameSize)
{
    const qreal ratio = devicePixelRatioF();
    // Moving to a screen with another pixel ratio makes all the scaled pictures wrong, so they go
    // together.
    if (ratio != m_scaledRatio) {
        m_scaled.clear();
        m_scaledRatio = ratio;
    }
    const QSize pixels = (frameSize * ratio).toSize();
    auto it = m_scaled.find(uid);
    // Both sizes are in device pixels: a frame of 120 by 90 at ratio 1.5 needs 180 by 135. A
    // change of zoom gives another size and so replaces the picture without any clearing.
    if (it != m_scaled.end() && it->size() == pixels)
        return *it;
    // Pictures of evicted images are not removed one by one. The whole table is dropped once it
    // outgrows the cache, and the visible cells are scaled anew.
    if (m_scaled.size() > m_cache.capacity())
        m_scaled.clear();
    // The aspect ratio is ignored so that the result has exactly the size compared above; a
    // picture one pixel off would be scaled again at every paint.
    QPixmap pm = QPixmap::fromImage(image.size() == pixels
                                        ? image
                                        : image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(ratio);
    m_scaled.insert(uid, pm);
    return pm;
}

void ImageBrowserView::drawCell(QPainter &painter, qsizetype index, const ImageBrowserItem *item, const QPixmap &picture,
                                bool failed)
{
    if (!picture.isNull()) {
        // The picture already has its final size, so only its corner is given and the painter need
        // not scale it.
        painter.drawPixmap(m_layout.imageFrame(index, picture.deviceIndependentSize()).topLeft(), picture);
    } else {
        const QRectF box = m_layout.imageBoxFrame(index).adjusted(6, 6, -6, -6);
        painter.setPen(Qt::NoPen);
        // Reddish stands for a failed load, faint white for an image still awaited or an item
        // without an identifier.
        painter.setBrush(failed ? QColor(90, 40, 40, 160) : QColor(255, 255, 255, 22));
        painter.drawRoundedRect(box, 4, 4);
    }
    if (m_cellsStyleMask & CellsStyleTitled) {
        const QRectF title = m_layout.titleFrame(index);
        QFont font = painter.font();
        font.setPointSizeF(9);
        painter.setFont(font);
        painter.setPen(m_titleColor);
        // Eliding in the middle keeps the end of a title readable, which for a file name is its
        // extension.
        const QString text = painter.fontMetrics().elidedText(item->imageTitle(), Qt::ElideMiddle, int(title.width() - 4));
        painter.drawText(title, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
    }
}

void ImageBrowserView::requestVisibleThumbnails()
{
    // Without a source nothing is asked for and the cells keep their placeholders.
    if (!m_thumbnailSource || !m_dataSource)
        return;
    // The visible cells first, then one screen below and one above.
    const double top = contentOffset().y(), height = viewport()->height();
    const auto [first, end] = m_layout.visibleRange(top, height);
    const auto [afterFirst, afterEnd] = m_layout.visibleRange(top + height, height);
    // Near the top this range runs into the visible one: scrolled to 200 in a viewport of 600 it
    // covers 0 to 600. The last call of want therefore stops at first.
    const auto [beforeFirst, beforeEnd] = m_layout.visibleRange(std::max(0.0, top - height), height);
    QSet<QString> wanted;
    const int side = thumbnailSide();
    auto want = [&](qsizetype from, qsizetype to, bool soon) {
        for (qsizetype i = from; i < to; ++i) {
            const ImageBrowserItemPtr item = itemAtIndex(i);
            const std::optional<QString> uid = item ? item->imageUID() : std::nullopt;
            if (!uid)
                continue;
            // The identifier is noted before the tests below skip the item; otherwise
            // cancelRequestsOutside would call off a request that is already under way for it.
            wanted.insert(*uid);
            if (m_cache.contains(*uid) && !needsLargerImage(*uid, side))
                continue;
            if (auto pending = m_requests.find(*uid); pending != m_requests.end()) {
                // A pending request for a larger side also serves smaller cells. One for 128 is
                // replaced when the cells need 192, one for 192 is left alone when they need 128.
                if (m_requestSides.value(*uid) >= side)
                    continue;
                // Asked for a smaller side than the cells now need.
                if (pending.value())
                    pending.value()->cancel();
                m_requests.erase(pending);
            }
            const QString key = *uid;
            // The closure may outlive the view, so it holds only a weak pointer and a QPointer.
            // The weak one expires while the members are being destroyed, before the widget base
            // class is torn down, so no half-destroyed view is touched.
            std::weak_ptr<bool> alive = m_alive;
            QPointer<ImageBrowserView> self(this);
            auto deliver = [self, alive, key, side](const std::optional<QImage> &image) {
                if (alive.expired() || !self)
                    return;
                // The request is taken off the pending tables before the repaint, or the next
                // paint would still take it for running and not ask again.
                self->m_requests.remove(key);
                self->m_requestSides.remove(key);
                if (image) {
                    // A larger load that failed keeps the image the cell has.
                    const QImage had = self->m_cache.image(key);
                    // The old image is stored under the new side, so the failed size is not tried
                    // again. An image of 128 that fails at 192 is also left alone at 256, since 4
                    // * 128 = 512 is below 3 * 192 = 576.
                    self->m_cache.insert(key, image->isNull() && !had.isNull() ? had : *image, side);
                    // The picture scaled from the old image may have the very size the cell needs,
                    // so scaledPicture would go on using it.
                    self->m_scaled.remove(key);
                    self->viewport()->update();
                } else {
                    // Called off from outside: ask again shortly.
                    QTimer::singleShot(50, self, [self] {
                        if (self)
                            self->viewport()->update();
                    });
                }
            };
            auto request = m_thumbnailSource->requestThumbnail(item->imageRepresentation(), side, soon, deliver);
            // A source may deliver before it returns. The closure has then already cleared the
            // tables, and recording the request now would leave a finished one marked as pending.
            if (request && (!m_cache.contains(key) || needsLargerImage(key, side))) {
                m_requests.insert(key, request);
                m_requestSides.insert(key, side);
            }
        }
    };
    // The order of these calls is the order in which the source is asked, so cells on screen come
    // before those only near it.
    want(first, end, true);
    want(afterFirst, afterEnd, false);
    want(beforeFirst, std::min(beforeEnd, first), false);
    // This comes last because wanted is complete only after all three ranges.
    cancelRequestsOutside(wanted);
}

void ImageBrowserView::cancelRequestsOutside(const QSet<QString> &wanted)
{
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (!wanted.contains(it.key())) {
            if (it.value())
                it.value()->cancel();
            // The key belongs to the entry, so it is used before the entry is erased.
            m_requestSides.remove(it.key());
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
}

void ImageBrowserView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    // This also runs when the vertical bar appears or goes, because that changes the width left
    // for the columns.
    relayout();
}

void ImageBrowserView::scrollContentsBy(int dx, int dy)
{
    (void)dx;
    (void)dy;
    // The offset is applied while painting, so scrolling needs only a repaint, which also asks for
    // the images of the cells that come into view.
    viewport()->update();
}

// ---------------------------------------------------------------- pointer

int ImageBrowserView::selectionModifiers(Qt::KeyboardModifiers m)
{
    // Ctrl and Shift together give both bits, 3; the selection rules decide what that means.
    int out = ImageBrowserSelection::None;
    if (m & Qt::ControlModifier)
        out |= ImageBrowserSelection::Toggle;
    if (m & Qt::ShiftModifier)
        out |= ImageBrowserSelection::Extend;
    return out;
}

void ImageBrowserView::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    const std::optional<qsizetype> index = indexOfItemAtPoint(p);
    const int modifiers = selectionModifiers(event->modifiers());
    // A right click leaves the selection and the press state as they are. The delegate gets the
    // position in screen coordinates.
    if (event->button() == Qt::RightButton) {
        if (m_delegate) {
            if (index)
                m_delegate->imageBrowserCellWasRightClickedAtIndex(this, *index, event->globalPosition().toPoint());
            else
                m_delegate->imageBrowserBackgroundWasRightClicked(this, event->globalPosition().toPoint());
        }
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    m_pressPoint = p;
    m_pressIndex = index;
    m_pressModifiers = modifiers;
    m_dragging = false;
    m_banding = false;
    if (index) {
        m_pressOnSelected = m_selection.contains(*index) && modifiers == ImageBrowserSelection::None;
        // A press on a selected cell may start a drag of the whole selection;
        // the click itself is taken at the release.
        if (!m_pressOnSelected && m_selection.clickItem(*index, modifiers))
            selectionChanged();
    } else {
        m_pressOnSelected = false;
        if (m_selection.clickBackground(modifiers))
            selectionChanged();
        // This follows the background click, so the band starts from the selection that click has
        // left.
        m_selection.beginRubberBand(modifiers);
        m_banding = true;
        // The band is kept in content coordinates, so its starting corner stays with the cells
        // while the grid scrolls under the pointer.
        m_band = QRectF(toContent(p), QSizeF(0, 0));
    }
}

void ImageBrowserView::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return;
    const QPoint p = event->position().toPoint();
    if (m_banding) {
        // Only the corner under the pointer moves. Dragging up or left turns the rectangle inside
        // out, so it is normalized before the cells are looked up.
        m_band.setBottomRight(toContent(p));
        // Each move event with the pointer past an edge scrolls by one single step; the bar itself
        // stops at its ends.
        if (p.y() > viewport()->height())
            verticalScrollBar()->setValue(verticalScrollBar()->value() + verticalScrollBar()->singleStep());
        else if (p.y() < 0)
            verticalScrollBar()->setValue(verticalScrollBar()->value() - verticalScrollBar()->singleStep());
        if (m_selection.updateRubberBand(m_layout.indexesInRect(m_band.normalized())))
            selectionChanged();
        viewport()->update();
        return;
    }
    // The cell must still be selected: a Ctrl-press that has just taken it out of the selection
    // starts no drag. The distance keeps a shaky click from becoming one.
    if (m_pressIndex && !m_dragging && (p - m_pressPoint).manhattanLength() >= QApplication::startDragDistance()
        && m_selection.contains(*m_pressIndex)) {
        // Set before the call, because a drag runs its own event loop; it also stops further moves
        // of the same press from trying again when there was nothing to drag.
        m_dragging = true;
        startDrag();
    }
}

void ImageBrowserView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // With 2, 3 and 4 selected, a plain press on 3 leaves all three for a possible drag, and only
    // this release narrows the selection to 3. After a drag nothing is narrowed.
    if (m_pressIndex && m_pressOnSelected && !m_dragging) {
        if (m_selection.clickItem(*m_pressIndex, m_pressModifiers))
            selectionChanged();
    }
    if (m_banding) {
        m_banding = false;
        viewport()->update();
    }
    m_pressIndex.reset();
    m_dragging = false;
}

void ImageBrowserView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Qt sends this in place of the second press, so the first click has already made the
    // selection. No press state is set, and the release that follows finds nothing to do.
    const std::optional<qsizetype> index = indexOfItemAtPoint(event->position().toPoint());
    if (index && m_delegate)
        m_delegate->imageBrowserCellWasDoubleClickedAtIndex(this, *index);
}

// ---------------------------------------------------------------- keys and commands

bool ImageBrowserView::validateStandardCommand(const QString &command)
{
    // Other commands, copy among them, are refused here, so a subclass that implements copy must
    // also accept "copy:" for the key to work.
    if (command == QLatin1String("selectAll:"))
        return allowsMultipleSelection() && m_count > 0;
    return false;
}

bool ImageBrowserView::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        // While the grid has the focus it takes Copy and Select All itself.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll)) {
            // Accepting the override makes Qt send the key as an ordinary press to keyPressEvent
            // instead of firing a shortcut of the window.
            event->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(event);
}

void ImageBrowserView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        if (validateStandardCommand(QStringLiteral("copy:")))
            copy();
        // The key counts as handled even when the command is refused, so it does not go on to the
        // parent widget.
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        if (validateStandardCommand(QStringLiteral("selectAll:")))
            selectAllItems();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return goes to the selection's focused item, else its first.
        const QList<qsizetype> selected = m_selection.sortedIndexes();
        if (!selected.isEmpty() && m_delegate) {
            const std::optional<qsizetype> focus = m_selection.focus();
            m_delegate->imageBrowserReturnPressedAtIndex(this,
                                                         focus && m_selection.contains(*focus) ? *focus : selected.first());
        }
        return;
    }
    // With a modifier held these keys are not taken for a removal and go on to the base class.
    if ((event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) && event->modifiers() == Qt::NoModifier) {
        const QList<qsizetype> selected = m_selection.sortedIndexes();
        if (!selected.isEmpty() && m_dataSource) {
            m_dataSource->imageBrowserRemoveItemsAtIndexes(this, selected);
            reloadData();
        }
        return;
    }
    using Move = ImageBrowserLayout::Move;
    std::optional<Move> move;
    switch (event->key()) {
    case Qt::Key_Left: move = Move::Left; break;
    case Qt::Key_Right: move = Move::Right; break;
    case Qt::Key_Up: move = Move::Up; break;
    case Qt::Key_Down: move = Move::Down; break;
    case Qt::Key_Home: move = Move::Home; break;
    case Qt::Key_End: move = Move::End; break;
    case Qt::Key_PageUp: move = Move::PageUp; break;
    case Qt::Key_PageDown: move = Move::PageDown; break;
    default: break;
    }
    if (!move) {
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    const double rowHeight = m_layout.cellSize().height() + ImageBrowserLayout::kMinSpacing;
    // Only whole rows count: a viewport of 700 with rows of 150 moves by 4. A viewport lower than
    // one row still moves by 1.
    const int pageRows = std::max(1, int(viewport()->height() / rowHeight));
    const std::optional<qsizetype> to = m_layout.moveFrom(m_selection.focus(), *move, pageRows);
    if (!to)
        return;
    if (m_selection.moveTo(*to, event->modifiers() & Qt::ShiftModifier))
        selectionChanged();
    // This happens even when the selection stays the same, so a key press brings a focused cell
    // that was scrolled away back into view.
    scrollIndexToVisible(*to);
}

// ---------------------------------------------------------------- drag and drop

Qt::DropActions ImageBrowserView::sourceOperationMask(bool outsideApplication) const
{
    return outsideApplication ? Qt::CopyAction : (Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

void ImageBrowserView::startDrag()
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    QImage first;
    for (qsizetype i : m_selection.sortedIndexes()) {
        const ImageBrowserItemPtr item = itemAtIndex(i);
        if (!item)
            continue;
        urls.append(imageio::fileUrl(item->imageRepresentation()));
        // The drag picture is the first image found in the cache, in order of index; nothing is
        // loaded for it, and without one Qt's own drag cursor is used.
        if (first.isNull()) {
            if (const std::optional<QString> uid = item->imageUID())
                first = m_cache.image(*uid);
        }
    }
    if (urls.isEmpty()) {
        // No drag has taken the data over yet, so it must be freed here. Once setMimeData is
        // called the drag owns it.
        delete mime;
        return;
    }
    mime->setUrls(urls);
    auto *drag = new QDrag(this);
    drag->setMimeData(mime);
    if (!first.isNull())
        drag->setPixmap(QPixmap::fromImage(first.scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // Qt offers one set of operations for the whole drag; files leaving the
    // program may only be copied, so that is the offer.
    const Qt::DropActions offer = sourceOperationMask(true);
    std::weak_ptr<bool> alive = m_alive;
    // The drag runs an event loop in which the view itself may be destroyed, so no member may be
    // touched after it until the weak pointer has been checked.
    const Qt::DropAction result = drag->exec(offer, Qt::CopyAction);
    if (alive.expired())
        return;
    // The release that ends a drag need not reach mouseReleaseEvent, so the press state is cleared
    // here too.
    m_pressIndex.reset();
    m_dragging = false;
    draggingEnded(result);
}

void ImageBrowserView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this && m_dataSource && m_dataSource->imageBrowserAcceptsReorder(this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageBrowserView::dragMoveEvent(QDragMoveEvent *event)
{
    // Qt asks again at every move, so the answer given on entering has to be repeated here.
    if (event->source() == this && m_dataSource && m_dataSource->imageBrowserAcceptsReorder(this))
        event->acceptProposedAction();
    else
        event->ignore();
}

void ImageBrowserView::dropEvent(QDropEvent *event)
{
    if (event->source() != this || !m_dataSource || !m_dataSource->imageBrowserAcceptsReorder(this)) {
        event->ignore();
        return;
    }
    const qsizetype destination = m_layout.dropIndexAtPoint(toContent(event->position()));
    // The indexes come from the selection and not from the dragged data, which holds only file
    // addresses. They and the destination refer to the order before the move.
    const QList<qsizetype> moved = m_selection.sortedIndexes();
    event->acceptProposedAction();
    // When the source answers that nothing moved, the grid keeps its items and selection.
    if (!m_dataSource->imageBrowserMoveItems(this, moved, destination))
        return;
    // The moved items stay selected at their new places.
    reloadData();
    // The reload comes first, so that the new indexes are checked against the new count. Moving 1
    // and 3 to stand before 5 puts them at 3 and 4, because both leave a gap ahead of the
    // destination.
    setSelectionIndexes(ImageBrowserSelection::indexesAfterMove(moved, destination));
}
