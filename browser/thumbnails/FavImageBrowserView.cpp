/*
 * Gives the picture grid its own cell drawing, scrollers, selection frame and menu handling. The
 * view passes copying and menu validation to its delegate when that delegate is of the extended
 * kind, and otherwise does nothing for a copy and uses the base class for validation. Cells are
 * painted by the grid itself, while the shadow frame is a separate widget lying above them, so its
 * middle has to be masked away. Copy and Select All share one validation helper that delegates can
 * call.
 */
#include "browser/thumbnails/FavImageBrowserView.h"
#include "kit/MainActionType.h"
#include "platform/Resources.h"

#include "kit/ZBNineSliceImageView.h"

#include <QPainter>
#include <QRegion>

void FavImageBrowserCell::draw(QPainter &painter, const ImageBrowserLayout &layout, qsizetype index,
                               const QString &title, const QPixmap &picture, bool failed, bool titled,
                               const QColor &titleColor)
{
    if (!picture.isNull()) {
        // The size is in device-independent units, so a 200-pixel pixmap with ratio 2 is laid out
        // as 100 units wide.
        painter.drawPixmap(layout.imageFrame(index, picture.deviceIndependentSize()).topLeft(), picture);
    } else {
        // The placeholder is a box inset by 10 on all sides, reddish after a failed load and faint
        // white while there is no picture for another reason.
        const QRectF box = layout.imageBoxFrame(index).adjusted(10, 10, -10, -10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(failed ? QColor(110, 45, 45, 150) : QColor(255, 255, 255, 18));
        painter.drawRoundedRect(box, 4, 4);
    }
    if (!titled)
        return;
    const QRectF frame = layout.titleFrame(index);
    QFont font = painter.font();
    font.setPointSizeF(9);
    painter.setFont(font);
    painter.setPen(titleColor);
    // Six units less than the frame leaves about three free at either end of the centred text: a
    // frame 100 wide allows 94. Cutting the middle keeps the start of the name and its extension
    // readable.
    const QString text = painter.fontMetrics().elidedText(title, Qt::ElideMiddle, int(frame.width() - 6));
    painter.drawText(frame, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text);
}

FavImageBrowserView::FavImageBrowserView(QWidget *parent) : ZBImageBrowserView(parent)
{
    // The scroll area takes ownership of the new bars and deletes the ones they replace.
    setVerticalScrollBar(new FavBrowserViewScroller(this));
    setHorizontalScrollBar(new FavBrowserViewHorScroller(this));
    reloadData();
}

FavImageBrowserViewDelegate *FavImageBrowserView::favDelegate() const
{
    // Null both when there is no delegate and when it is of another type, so callers have one case
    // to test.
    return dynamic_cast<FavImageBrowserViewDelegate *>(delegate());
}

void FavImageBrowserView::copy()
{
    if (FavImageBrowserViewDelegate *d = favDelegate())
        d->imageBrowserViewCopy(this);
}

bool FavImageBrowserView::validateStandardCommand(const QString &command)
{
    // Cleared first, so that a title from an earlier command does not linger when this one goes
    // unhandled.
    m_lastTitle.clear();
    if (FavImageBrowserViewDelegate *d = favDelegate()) {
        bool handled = false;
        QString title;
        const bool answer = d->imageBrowserViewValidateMenuItem(this, command, &title, &handled);
        // The delegate's answer counts only when it says it handled the command; a plain false
        // would otherwise disable items that the base class knows how to judge.
        if (handled) {
            m_lastTitle = title;
            return answer;
        }
    }
    return ZBImageBrowserView::validateStandardCommand(command);
}

Qt::DropActions FavImageBrowserView::sourceOperationMask(bool outsideApplication) const
{
    // Other applications are offered a copy only, so a drop there cannot ask for the files to be
    // moved or linked.
    return outsideApplication ? Qt::DropActions(Qt::CopyAction)
                              : Qt::DropActions(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction);
}

void FavImageBrowserView::drawCell(QPainter &painter, qsizetype index, const ImageBrowserItem *item,
                                   const QPixmap &picture, bool failed)
{
    FavImageBrowserCell::draw(painter, gridLayout(), index, item->imageTitle(), picture, failed,
                              cellsStyleMask() & CellsStyleTitled, titleColor());
}

FavBrowserExtraItemViewController::FavBrowserExtraItemViewController()
    : ZBImageBrowserExtraItemViewController(new ZBNineSliceImageNoLayerView)
{
    view()->setObjectName(QStringLiteral("FavImageBrowserItemExtraView"));
    // The frame covers the cell, so mouse events must pass through it to the grid for clicks and
    // drags to work.
    view()->setAttribute(Qt::WA_TransparentForMouseEvents);
}

const ZBNineSliceImageRepPtr &FavBrowserExtraItemViewController::shadowBackground(bool selected)
{
    // One image per state, loaded on first use and shared by all cells; a load that gives null is
    // tried again at the next call.
    static ZBNineSliceImageRepPtr plain, on;
    ZBNineSliceImageRepPtr &rep = selected ? on : plain;
    if (!rep) {
        rep = ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
            selected ? QStringLiteral("BG_ThumShadow_on") : QStringLiteral("BG_ThumShadow"), QPointF(15, 15),
            QPointF(19, 18));
    }
    return rep;
}

void FavBrowserExtraItemViewController::updateUIWithCellFrame(const QRectF &, const QRectF &cellImageFrame,
                                                              bool selected)
{
    auto *v = static_cast<ZBNineSliceImageNoLayerView *>(view());
    if (!v)
        return;
    v->setBackgroundImageRep(shadowBackground(selected));
    // The frame lies on the grid, which draws the picture beneath it: the
    // picture's own rectangle is cut out of the frame so that it shows as it is.
    const QRegion mask = QRegion(v->rect()) - QRegion(cellImageFrame.translated(-QPointF(v->pos())).toAlignedRect());
    // The mask is in the view's own coordinates: with the view at (40, 30), a picture at (50, 45)
    // is cut out at (10, 15). Rounding outwards keeps the frame off partly covered edge pixels. An
    // unchanged mask is not set again, which spares needless updates.
    if (v->mask() != mask)
        v->setMask(mask);
}

FavBrowserViewScroller::FavBrowserViewScroller(QWidget *parent) : ZBImageScroller(Qt::Vertical, parent)
{
    setKnobImageName(QStringLiteral("BT_ScrPicThm"), QStringLiteral("BT_ScrPicThmR"));
}

FavBrowserViewHorScroller::FavBrowserViewHorScroller(QWidget *parent) : ZBImageScroller(Qt::Horizontal, parent)
{
    setKnobImageName(QStringLiteral("BT_ScrPicThmh"), QStringLiteral("BT_ScrPicThmhR"));
}

// The answer says whether the item is enabled and handled says whether it was recognised, so a
// disabled Copy is false with handled true, while an unknown command is false with handled false
// and its title untouched. Both out pointers may be null.
bool FavImageBrowserViewDelegate::validateCopyAndSelectAll(const QString &command, QString *title, bool *handled,
                                                           const std::function<bool(int)> &canDoAction)
{
    const bool copy = command == QLatin1String("copy:");
    if (!copy && command != QLatin1String("selectAll:")) {
        if (handled)
            *handled = false;
        return false;
    }
    if (title)
        *title = Resources::string(copy ? QStringLiteral("IDS_MENU_Copy") : QStringLiteral("IDS_MENU_SelectAll"));
    if (handled)
        *handled = true;
    // An empty check function leaves the item recognised and titled but disabled.
    return canDoAction && canDoAction(copy ? MainActionTypeCopy : MainActionTypeSelectAll);
}
