/*
 * Draws a menu row whose title and icon names come from the menu's data source, reached through
 * the row's item. The item is held by a guarded pointer, and without an item, menu or data source
 * the names are empty and no icon is drawn. Background colours and images are cached by state;
 * awakeFromNib empties these caches and rereads the title, so custom colours have to be set after
 * it. Disabling by the delegate changes what drawnState and updateButtonUI show, not the button's
 * own state.
 */
#include "kit/ZBPopMenuItemView.h"

#include "kit/FlippedGeometry.h"
#include "kit/KitLabels.h"
#include "kit/PopMenuLayout.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBPopMenuView.h"
#include "kit/ZBPopMenuViewItem.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

using namespace ButtonVisualState;

ZBPopMenuItemView::ZBPopMenuItemView(QWidget *parent) : ZBSimButtonBase(parent)
{
}

void ZBPopMenuItemView::setTxtItemTitle(QLabel *field)
{
    m_txtItemTitle = field;
    if (field) {
        field->setTextFormat(Qt::PlainText);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ZBPopMenuItemView::awakeFromNib()
{
    if (m_txtItemTitle)
        m_txtItemTitle->setText(itemTitle());
    m_bkgrdColors.clear();
    m_buttonImages.clear();
    m_checkButtonImages.clear();
    // Overwrites a normal colour set earlier, whereas the push colour survives.
    if (m_txtItemTitle)
        m_itemTitleNormalColor = KitLabels::color(m_txtItemTitle);
}

void ZBPopMenuItemView::setItemTitleNormalColor(const QColor &normal, const QColor &push)
{
    if (normal.isValid())
        m_itemTitleNormalColor = normal;
    if (push.isValid())
        m_itemTitlePushColor = push;
}

void ZBPopMenuItemView::setItemBkgrdRollColor(const QColor &color)
{
    // Written straight into the colour cache, where bkColorByState finds it before its built-in
    // Roll colour.
    if (color.isValid())
        m_bkgrdColors.insert(Roll, color.toRgb());
}

QString ZBPopMenuItemView::iconImageName(bool check) const
{
    ZBPopMenuView *menu = m_popMenuViewItem ? m_popMenuViewItem->popMenuView() : nullptr;
    if (!menu || !menu->dataSource())
        return QString();
    return menu->dataSource()->popMenuViewIconImageNameForRepresentedObjectCheckIcon(
        menu, m_popMenuViewItem->representedObject(), check);
}

QString ZBPopMenuItemView::itemTitle() const
{
    ZBPopMenuView *menu = m_popMenuViewItem ? m_popMenuViewItem->popMenuView() : nullptr;
    if (!menu || !menu->dataSource())
        return QString();
    return menu->dataSource()->popMenuView(menu, m_popMenuViewItem->representedObject());
}

double ZBPopMenuItemView::buttonIconWidth()
{
    // The width is taken from the Normal image whatever state the row is in, so the title does not
    // shift as the state changes.
    const QImage image = imageByState(Normal, !checkButtonImageName().isEmpty());
    return image.isNull() ? 0 : ZBNineSliceImageRep::pointSize(image).width();
}

double ZBPopMenuItemView::itemWidthToFit()
{
    const QString title = m_txtItemTitle ? m_txtItemTitle->text() : QString();
    const double titleWidth = m_txtItemTitle ? QFontMetricsF(m_txtItemTitle->font()).horizontalAdvance(title) : 0;
    return PopMenuLayout::itemWidthToFit(titleWidth, buttonIconWidth());
}

QColor ZBPopMenuItemView::bkColorByState(int state)
{
    const auto cached = m_bkgrdColors.constFind(state);
    if (cached != m_bkgrdColors.constEnd())
        return *cached;
    // Without a stored colour, Roll is a dark grey at 38/255 opacity, about 15 percent, Push is
    // opaque cyan and other states are transparent.
    QColor color(Qt::transparent);
    if (state == Roll)
        color = QColor::fromRgbF(42 / 255.0f, 42 / 255.0f, 42 / 255.0f, 38 / 255.0f);
    else if (state == Push)
        color = QColor::fromRgbF(0, 1, 1, 1);
    m_bkgrdColors.insert(state, color);
    return color;
}

QImage ZBPopMenuItemView::imageByState(int state, bool forCheckButton)
{
    const QString base = forCheckButton ? checkButtonImageName() : buttonImageName();
    if (base.isEmpty())
        return QImage();
    // The cache is keyed by state, not by image name: a name that changes later has no effect on a
    // state already loaded until awakeFromNib clears the cache.
    QHash<int, QImage> &cache = forCheckButton ? m_checkButtonImages : m_buttonImages;
    const auto cached = cache.constFind(state);
    if (cached != cache.constEnd())
        return *cached;
    QImage image;
    switch (state) {
    case Normal:
        image = ZBNineSliceImageRep::loadImageWithoutExtension(base);
        break;
    case Roll:
        image = ZBNineSliceImageRep::loadImageWithoutExtension(base + QLatin1Char('R'));
        if (image.isNull())
            image = imageByState(Normal, forCheckButton);
        break;
    case Push:
        image = ZBNineSliceImageRep::loadImageWithoutExtension(base + QLatin1Char('P'));
        break;
    case Disabled:
        // The suffix here is a lower-case "d", unlike the "D" of ZBNormalCustomButton, which
        // matters where file names are case-sensitive.
        image = ZBNineSliceImageRep::loadImageWithoutExtension(base + QLatin1Char('d'));
        break;
    default:
        break;
    }
    if (!image.isNull())
        cache.insert(state, image);
    return image;
}

bool ZBPopMenuItemView::enabledByDelegate() const
{
    // A row without an item counts as enabled.
    return !m_popMenuViewItem || m_popMenuViewItem->itemEnabled();
}

int ZBPopMenuItemView::drawnState() const
{
    return enabledByDelegate() ? visualState() : Disabled;
}

void ZBPopMenuItemView::updateButtonUI()
{
    ZBSimButtonBase::updateButtonUI();
    if (!m_txtItemTitle)
        return;
    QColor color = m_itemTitleNormalColor;
    // Disabling outranks the push colour, so a disabled row keeps its grey title while pressed.
    if (!enabledByDelegate())
        color = KitLabels::disabledControlTextColor();
    else if (visualState() == Push && m_itemTitlePushColor.isValid())
        color = m_itemTitlePushColor;
    if (color.isValid())
        KitLabels::setColor(m_txtItemTitle, color);
}

void ZBPopMenuItemView::setHighlighted(bool highlighted)
{
    // An unchanged highlight returns early and spares the update.
    if (isMouseIn() == highlighted)
        return;
    setMouseIn(highlighted);
    updateButtonUI();
}

void ZBPopMenuItemView::layoutTitle()
{
    if (!m_txtItemTitle)
        return;
    // With a 12-wide icon the title starts at x 22. In a row 20 high, a title 16 high gets y 3
    // measured upwards, which flips to y 1.
    const double icon = buttonIconWidth() + 10;
    const double titleHeight = m_txtItemTitle->height();
    // Measured upwards: the title's middle a point above the row's middle.
    const QRectF up(icon, height() / 2.0 - titleHeight / 2 + 1, width() - icon, titleHeight);
    m_txtItemTitle->setGeometry(FlippedGeometry::flipRect(up, height()).toRect());
}

void ZBPopMenuItemView::resizeEvent(QResizeEvent *event)
{
    ZBSimButtonBase::resizeEvent(event);
    // The title is placed here and nowhere else in this class, so a new icon width moves it at the
    // next resize.
    layoutTitle();
    updateButtonUI();
}

void ZBPopMenuItemView::paintEvent(QPaintEvent *)
{
    const int state = drawnState();
    QPainter painter(this);
    painter.fillRect(rect(), bkColorByState(state));
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    auto draw = [&](const QImage &image) {
        if (image.isNull())
            return;
        const QSizeF s = ZBNineSliceImageRep::pointSize(image);
        // Both kinds of icon share this spot at the left edge. The floor keeps the top on a whole
        // unit: an image 16 high in a row 21 high starts at 2, not 2.5.
        painter.drawImage(QRectF(5, std::floor((height() - s.height()) / 2), s.width(), s.height()), image);
    };
    // The check mark is drawn first, so a plain icon that is also present lies over it.
    if (m_popMenuViewItem && m_popMenuViewItem->itemChecked())
        draw(imageByState(state, true));
    draw(imageByState(state, false));
}
