/*
 * Lays overlay widgets over the visible items of an image grid and reuses them as items come and
 * go. Each drawing of the grid runs updateItemUI, which compares the visible identifiers with
 * those of the last pass, moves overlays no longer needed to a pool, and fills new places from
 * that pool before asking the delegate for more. An overlay rests either in the map of shown items
 * or in the pool, and the list of shown keys gives the pool its order.
 */
#include "browser/thumbnails/ZBImageBrowserView.h"

#include "browser/thumbnails/BrowserThumbnailSource.h"

#include <QSet>

ZBImageBrowserExtraItemViewController::ZBImageBrowserExtraItemViewController(QWidget *view) : m_view(view) {}

ZBImageBrowserExtraItemViewController::~ZBImageBrowserExtraItemViewController()
{
    // The tracked pointer turns null when the viewport deletes the view as its child, and deleting
    // null does nothing, so either may go first.
    delete m_view.data();
}

void ZBImageBrowserExtraItemViewController::updateUIWithCellFrame(const QRectF &, const QRectF &, bool) {}

namespace {

BrowserThumbnailSource &sharedThumbnailSource()
{
    static BrowserThumbnailSource source;
    return source;
}

}

ZBImageBrowserView::ZBImageBrowserView(QWidget *parent) : ImageBrowserView(parent)
{
    setThumbnailSource(&sharedThumbnailSource());
}

ZBImageBrowserView::~ZBImageBrowserView()
{
    // Plain overlay views are children of the viewport and go with it;
    // controllers delete their own views.
    m_extraItemViewReps.clear();
    m_extraItemViewRepPool.clear();
}

QWidget *ZBImageBrowserView::itemExtraViewByItemExtraViewRep(const ZBImageBrowserOverlayPtr &overlay)
{
    return overlay ? overlay->view() : nullptr;
}

ZBImageBrowserExtraItemViewController *
ZBImageBrowserView::convertItemExtraViewRepToExtraItemViewController(const ZBImageBrowserOverlayPtr &overlay)
{
    return overlay ? overlay->controller.get() : nullptr;
}

// Frame (100, 50, 80, 60) with outsets (4, 6) and (10, 2) gives (96, 44, 94, 68).
QRectF ZBImageBrowserView::extraItemViewFrame(const QRectF &frame, const QPointF &leftTop, const QPointF &rightBottom)
{
    return QRectF(frame.x() - leftTop.x(), frame.y() - leftTop.y(), frame.width() + leftTop.x() + rightBottom.x(),
                  frame.height() + leftTop.y() + rightBottom.y());
}

ZBImageBrowserViewDelegate *ZBImageBrowserView::overlayDelegate() const
{
    return dynamic_cast<ZBImageBrowserViewDelegate *>(delegate());
}

// A controller wins when the delegate offers both kinds. Null stands for any overlay without a
// view, so the caller has one case to skip, and the next drawing asks again.
ZBImageBrowserOverlayPtr ZBImageBrowserView::newOverlay(ZBImageBrowserViewDelegate *d)
{
    auto overlay = std::make_shared<ZBImageBrowserOverlay>();
    if (d->respondsToExtraItemViewController())
        overlay->controller = d->extraItemViewControllerForImageBrowserView(this);
    else
        overlay->plainView = d->extraItemViewForImageBrowserView(this);
    return overlay->view() ? overlay : nullptr;
}

void ZBImageBrowserView::updateItemUI()
{
    ZBImageBrowserViewDelegate *d = overlayDelegate();
    // Moving or showing overlays below may draw the grid again; the flag stops that nested pass,
    // which would find the map half filled.
    if (!d || (!d->respondsToExtraItemViewController() && !d->respondsToExtraItemView()) || m_updating)
        return;
    m_updating = true;
    // The result is not checked: outsets the delegate leaves untouched stay zero, and the overlay
    // then matches its frame.
    QPointF leftTop(0, 0), rightBottom(0, 0);
    d->imageBrowserViewExtraItemViewOutsets(this, &leftTop, &rightBottom);
    const bool wholeFrame = d->isExtraItemViewOnWholeFrameForImageBrowserView(this).value_or(false);
    const QList<qsizetype> visible = visibleItemIndexes();
    const QList<qsizetype> selected = selectionIndexes();
    const QSet<qsizetype> selectedSet(selected.begin(), selected.end());
    QHash<QString, ZBImageBrowserOverlayPtr> old;
    old.swap(m_extraItemViewReps);

    // The visible items up to the first one without identifier.
    QList<std::pair<qsizetype, QString>> shown;
    QSet<QString> keys;
    for (qsizetype index : visible) {
        const ImageBrowserItemPtr item = itemAtIndex(index);
        const std::optional<QString> uid = item ? item->imageUID() : std::nullopt;
        if (!uid)
            break;
        if (keys.contains(*uid))
            continue;   // one overlay per identifier
        keys.insert(*uid);
        shown.append({index, *uid});
    }
    // Overlays of items no longer shown go back to the pool first, in the
    // order they were shown, so the items coming in reuse them and the grid
    // never holds more overlays than it ever showed at once.
    for (const QString &key : std::as_const(m_shownOrder)) {
        if (keys.contains(key))
            continue;
        // Going from items A, B, C to B, C, D pools A's overlay here, and D picks it up below.
        const ZBImageBrowserOverlayPtr overlay = old.take(key);
        if (!overlay)
            continue;
        if (QWidget *view = itemExtraViewByItemExtraViewRep(overlay))
            view->hide();
        m_extraItemViewRepPool.append(overlay);
    }
    m_shownOrder.clear();

    for (const auto &[index, uid] : shown) {
        ZBImageBrowserOverlayPtr overlay;
        QWidget *view = nullptr;
        if (auto it = old.find(uid); it != old.end()) {
            overlay = it.value();
            old.erase(it);
            view = itemExtraViewByItemExtraViewRep(overlay);
            // Leaving the item out of both map and order makes the next pass treat it as new.
            if (!view)
                continue;   // its view vanished: no overlay this time
        } else {
            if (!m_extraItemViewRepPool.isEmpty())
                overlay = m_extraItemViewRepPool.takeFirst();
            else
                overlay = newOverlay(d);
            view = itemExtraViewByItemExtraViewRep(overlay);
            if (!view)
                continue;
            // Changing the parent hides a widget, so show has to come after it. Pooled views
            // already belong to the viewport.
            if (view->parentWidget() != viewport())
                view->setParent(viewport());
            view->lower();
            view->show();
        }
        const QRectF cellFrame = itemFrameAtIndex(index);
        const QRectF imageFrame = imageFrameAtIndex(index);
        const QRect frame = extraItemViewFrame(wholeFrame ? cellFrame : imageFrame, leftTop, rightBottom).toRect();
        if (view->geometry() != frame)
            view->setGeometry(frame);
        if (ZBImageBrowserExtraItemViewController *c = convertItemExtraViewRepToExtraItemViewController(overlay)) {
            // The identifier is set before the update so that an override can tell which item it
            // now shows. Kept overlays come through here too, which is how selection changes reach
            // them.
            c->setItemImageUID(uid);
            c->updateUIWithCellFrame(cellFrame, imageFrame, selectedSet.contains(index));
        }
        m_extraItemViewReps.insert(uid, overlay);
        m_shownOrder.append(uid);
    }
    m_updating = false;
}
