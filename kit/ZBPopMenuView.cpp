/*
 * Builds menu rows from a data source, sizes the menu to them, scrolls them and moves a highlight
 * by keyboard or pointer. reloadData just drops the rows; updateItems rebuilds them when the menu
 * becomes visible or gets a parent, then layoutContents places the background, clip and rows. Rows
 * sit in a container that slides inside a clip widget, so scrolling moves one widget. The item
 * list and the layout's rows share their indices, which highlighting and scrolling rely on.
 */
#include "kit/ZBPopMenuView.h"

#include "kit/ZBMultiSliceImageView.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBPopMenuItemView.h"
#include "kit/ZBPopMenuViewItem.h"
#include "platform/Event.h"

#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

// The menu's background, drawn upside down when the menu opens downward so
// its pointer notch still points at the anchor.
class PopMenuBackground : public ZBMultiSliceImageView {
public:
    explicit PopMenuBackground(QWidget *parent) : ZBMultiSliceImageView(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setUpsideDown(bool upsideDown)
    {
        if (upsideDown != m_upsideDown) {
            m_upsideDown = upsideDown;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        if (m_upsideDown) {
            // Moving the origin to the bottom edge and negating y maps y to height - y, so the
            // picture is mirrored but stays inside the widget.
            painter.translate(0, height());
            painter.scale(1, -1);
        }
        drawRect(&painter, QRectF(rect()));
    }

private:
    bool m_upsideDown = false;
};

}  // namespace

ZBPopMenuView::ZBPopMenuView(QWidget *parent) : ZBPopupView(parent)
{
    m_multiSliceImageViewBkgrd = new PopMenuBackground(this);
    m_rowClip = new QWidget(this);
    // A child of the clip rather than of the menu, so rows scrolled past the margins are cut off.
    m_itemContainerView = new QWidget(m_rowClip);
    m_viewItemPrototype = new ZBPopMenuViewItem(QStringLiteral("PopMenuItemView"), this);
}

ZBPopMenuView::~ZBPopMenuView() = default;

void ZBPopMenuView::awakeFromNib()
{
    setBackgroundImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("bg_popbin")), {10, 16},
                       {16, 20, 40, 44});
    // The larger bottom margin of 20 belongs to the notch side; layoutContents swaps it with the 8
    // when the menu opens downward.
    setItemContainerMarginLeftTop(QPointF(5, 8), QPointF(5, 20));
}

void ZBPopMenuView::setBackgroundImage(const QImage &image, const QList<double> &imageRowDivValues,
                                       const QList<double> &imageColDivValues)
{
    m_multiSliceImageViewBkgrd->setBackgroundImage(image, imageRowDivValues, imageColDivValues);
}

void ZBPopMenuView::setItemContainerMarginLeftTop(const QPointF &leftTop, const QPointF &rightBottom)
{
    m_marginLeftTop = leftTop;
    m_marginRightBottom = rightBottom;
}

// The colours reach rows as updateItems creates them; rows that already exist keep theirs until
// they are rebuilt.
void ZBPopMenuView::setItemTitleNormalColor(const QColor &normal, const QColor &push)
{
    m_itemTitleNormalColor = normal;
    m_itemTitlePushColor = push;
}

void ZBPopMenuView::setItemBkgrdRollColor(const QColor &color)
{
    m_itemBkgrdRollColor = color;
}

void ZBPopMenuView::setViewItemPrototype(ZBPopMenuViewItem *prototype)
{
    m_viewItemPrototype = prototype;
}

// Entries whose item is gone are skipped, so an index into this list can differ from the row index
// used by setHighlightedIndex.
QList<ZBPopMenuViewItem *> ZBPopMenuView::viewItems() const
{
    QList<ZBPopMenuViewItem *> items;
    for (const auto &item : m_viewItems)
        if (item)
            items.append(item);
    return items;
}

void ZBPopMenuView::reloadData()
{
    for (const auto &item : m_viewItems) {
        if (!item)
            continue;
        // The view is deleted first because it is reached through the item.
        delete item->view();
        delete item.data();
    }
    m_viewItems.clear();
    // Without this reset updateItems would return at once and the menu would stay empty.
    m_itemsBuilt = false;
    m_highlighted = -1;
    m_scrollOffset = 0;
}

void ZBPopMenuView::updateItems()
{
    if (m_itemsBuilt || !m_dataSource || m_layingOut || !m_viewItemPrototype)
        return;
    // Reparenting and resizing below can re-enter updateItems or layoutContents; the flag turns
    // such calls away while the rows are incomplete.
    m_layingOut = true;
    QList<PopMenuLayout::Row> rows;
    const unsigned n = m_dataSource->numberOfItemsInPopMenuView(this, QVariant());
    for (unsigned i = 0; i < n; ++i) {
        const QVariant object = m_dataSource->popMenuView(this, QVariant(), i);
        ZBPopMenuViewItem *item = m_viewItemPrototype->newItemForRepresentedObject(object, QVariant(), this);
        ZBPopMenuItemView *row = item->view();
        row->setItemTitleNormalColor(m_itemTitleNormalColor, m_itemTitlePushColor);
        row->setItemBkgrdRollColor(m_itemBkgrdRollColor);
        row->setButtonDelegate(this);
        row->setParent(m_itemContainerView);
        m_viewItems.emplace_back(item);
        // The row's height and fitting width are taken before layoutContents stretches it to the
        // common layout.
        rows.append({double(row->height()), item->itemWidthToFit()});
    }
    m_itemsBuilt = true;
    m_layout = PopMenuLayout::layout(rows, m_marginLeftTop, m_marginRightBottom, m_minWidth);
    const QSize size(int(m_layout.width), int(m_layout.height));
    ZBViewPopupHelper *helper = viewPopupHelper();
    // This branch needs the popup helper's anchor, so it applies just when the menu is shown
    // inside the helper's container.
    if (isShown() && helper->viewPopMenuContainer() == parentWidget()) {
        // Placed again for the new size, so it stays on its anchor and inside its area.
        resize(size);
        helper->setViewFrameOriginByLocationInWindow(helper->locationInWindow());
    } else {
        // Keeps its bottom edge and, unless aligned left, its horizontal centre.
        const QRect old = geometry();
        // An old x of 100 and width of 80 with a new width of 120 give x 80, keeping the centre at
        // 140. An old y of 200 and height of 40 with a new height of 100 give y 140, keeping the
        // bottom at 240.
        const double x = popViewAlignLeft() ? old.x()
                                            : std::round(old.x() + old.width() / 2.0 - m_layout.width / 2);
        setGeometry(QRect(int(x), old.y() + old.height() - size.height(), size.width(), size.height()));
    }
    // Has to be cleared before the next call, as layoutContents does nothing while it is set.
    m_layingOut = false;
    layoutContents();
    // setParent hides a widget, so the rows must be shown explicitly.
    for (const auto &item : m_viewItems)
        if (item && item->view())
            item->view()->show();
}

void ZBPopMenuView::layoutContents()
{
    if (m_layingOut)
        return;
    const bool downward = isShown() && viewPopupHelper()->placement().opensDownward;
    static_cast<PopMenuBackground *>(m_multiSliceImageViewBkgrd)->setUpsideDown(downward);
    m_multiSliceImageViewBkgrd->setGeometry(rect());
    m_multiSliceImageViewBkgrd->lower();
    const double left = m_marginLeftTop.x();
    // Opening downward the notch is at the top: the margins change places.
    const double top = downward ? m_marginRightBottom.y() : m_marginLeftTop.y();
    const double bottom = downward ? m_marginLeftTop.y() : m_marginRightBottom.y();
    // With the default margins, a menu 128 high leaves 100 for rows; a menu lower than its margins
    // gives 0, not a negative height.
    m_visibleRowHeight = std::max(0.0, height() - top - bottom);
    m_rowClip->setGeometry(QRect(int(left), int(top), int(m_layout.contentWidth), int(m_visibleRowHeight)));
    // A menu that has grown may leave the old offset too large. With 150 of rows and 100 visible,
    // it is held to at most 50.
    m_scrollOffset = std::clamp(m_scrollOffset, 0.0, std::max(0.0, m_layout.totalRowHeight - m_visibleRowHeight));
    m_itemContainerView->setGeometry(
        QRect(0, int(-m_scrollOffset), int(m_layout.contentWidth), int(m_layout.totalRowHeight)));
    // Bounded by both lists, since the layout may still describe earlier rows after reloadData has
    // emptied the items.
    for (size_t i = 0; i < m_viewItems.size() && i < size_t(m_layout.rows.size()); ++i)
        if (m_viewItems[i] && m_viewItems[i]->view())
            m_viewItems[i]->view()->setGeometry(m_layout.rows[qsizetype(i)].toRect());
}

void ZBPopMenuView::resizeEvent(QResizeEvent *event)
{
    ZBPopupView::resizeEvent(event);
    layoutContents();
}

void ZBPopMenuView::setVisible(bool visible)
{
    // Building first gives the menu its final size before the base class shows it.
    if (visible)
        updateItems();
    ZBPopupView::setVisible(visible);
}

bool ZBPopMenuView::event(QEvent *event)
{
    const bool result = ZBPopupView::event(event);
    // The base class has handled the event by now. Losing the parent sends the same event, hence
    // the second test.
    if (event->type() == QEvent::ParentChange && parentWidget())
        updateItems();
    return result;
}

void ZBPopMenuView::willViewShowed(bool shown)
{
    // Makes the next updateItems ask the data source again, so a reopened menu reflects current
    // data.
    if (shown)
        reloadData();
}

void ZBPopMenuView::didViewShowed(bool shown)
{
    // The opening direction counts only once the menu is shown, so margins and notch are settled
    // again here, before the delegate is told.
    if (shown)
        layoutContents();
    if (m_delegate)
        m_delegate->popMenuView(this, shown);
}

void ZBPopMenuView::wheelEvent(QWheelEvent *event)
{
    // The wheel never reaches the views behind the menu; it scrolls the rows when they do not fit.
    event->accept();
    if (!isScrolling())
        return;
    const QPoint pixels = event->pixelDelta();
    // Devices that report pixels are followed exactly; otherwise a wheel notch of 120 moves 24,
    // and a half notch 12. The sign is reversed below because scrollBy counts downwards.
    const double delta = !pixels.isNull() ? pixels.y() : event->angleDelta().y() / 120.0 * 24;
    scrollBy(-delta);
}

void ZBPopMenuView::scrollBy(double delta)
{
    const double limit = std::max(0.0, m_layout.totalRowHeight - m_visibleRowHeight);
    // With 300 of rows and 200 visible the limit is 100, so an offset of 90 plus 24 stops at 100.
    // The offset keeps its fraction while the widget moves by whole units, so small deltas add up.
    const double offset = std::clamp(m_scrollOffset + delta, 0.0, limit);
    if (offset == m_scrollOffset)
        return;
    m_scrollOffset = offset;
    m_itemContainerView->move(0, int(-m_scrollOffset));
}

void ZBPopMenuView::scrollToRow(int index)
{
    if (index < 0 || index >= m_layout.rows.size())
        return;
    const QRectF row = m_layout.rows[index];
    // Scrolls no further than needed: a row from 190 to 210 in a 200-high view at offset 0 moves
    // the rows by 10. A row already in full view moves nothing.
    if (row.top() < m_scrollOffset)
        scrollBy(row.top() - m_scrollOffset);
    else if (row.bottom() > m_scrollOffset + m_visibleRowHeight)
        scrollBy(row.bottom() - (m_scrollOffset + m_visibleRowHeight));
}

void ZBPopMenuView::setHighlightedIndex(int index)
{
    // An index out of range means no highlight: it clears the rows, and scrollToRow then ignores
    // the -1.
    if (index < -1 || index >= int(m_viewItems.size()))
        index = -1;
    m_highlighted = index;
    for (size_t i = 0; i < m_viewItems.size(); ++i)
        if (m_viewItems[i] && m_viewItems[i]->view())
            m_viewItems[i]->view()->setHighlighted(int(i) == index);
    scrollToRow(index);
}

void ZBPopMenuView::simButtonBaseMouseEntered(ZBSimButtonBase *button)
{
    // The keyboard goes on from the row under the pointer.
    for (size_t i = 0; i < m_viewItems.size(); ++i) {
        ZBPopMenuItemView *row = m_viewItems[i] ? m_viewItems[i]->view() : nullptr;
        // Just the index moves to the entered row; the other rows are cleared so that one lit by
        // the keyboard does not stay lit beside it.
        if (row == button)
            m_highlighted = int(i);
        else if (row)
            row->setHighlighted(false);
    }
}

bool ZBPopMenuView::popupKeyDown(const Event &event)
{
    const int count = int(m_viewItems.size());
    const int key = event.keyCode();
    if (key == Event::KeyDownArrow || key == Event::KeyUpArrow) {
        const int step = key == Event::KeyDownArrow ? 1 : -1;
        // The next enabled row in that direction, from the ends when none is highlighted.
        int i = m_highlighted < 0 ? (step > 0 ? -1 : count) : m_highlighted;
        for (int tries = 0; tries < count; ++tries) {
            i += step;
            // There is no wrap-around: past either end the highlight stays put. With three rows
            // and none highlighted, Up starts at 3 and tries 2, then 1 if row 2 is disabled.
            if (i < 0 || i >= count)
                break;
            if (m_viewItems[size_t(i)] && m_viewItems[size_t(i)]->itemEnabled()) {
                setHighlightedIndex(i);
                break;
            }
        }
        // Arrow keys count as handled even when no row could be chosen, except in an empty menu.
        return count > 0;
    }
    if (key == Event::KeyReturn || key == Event::KeyKeypadEnter) {
        // With nothing highlighted the key is left unhandled for the caller.
        if (m_highlighted < 0 || m_highlighted >= count || !m_viewItems[size_t(m_highlighted)])
            return false;
        ZBPopMenuItemView *row = m_viewItems[size_t(m_highlighted)]->view();
        // Sends the row's own action, as a click would. Its enabled state is not tested here, and
        // the pointer can put the highlight on a disabled row, so the receiver has to check its
        // conditions.
        if (row)
            row->sendAction(row->action(), row->target());
        return true;
    }
    return false;
}
