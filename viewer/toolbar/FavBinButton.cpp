/*
 * Paints a toolbar button from images, a turned thumbnail and a count. The setters and the mouse
 * handlers only record state and ask for a repaint; paintEvent() then draws everything from that
 * state. The images are loaded once, by whichever of painting, the size hint or the public
 * rectangle queries comes first. Painting and thumbDrawRect() share the same geometry helpers, so
 * the reported rectangle matches the drawn one.
 */
#include "viewer/toolbar/FavBinButton.h"

#include "foundation/ZBImageTools.h"
#include "foundation/ZBMatrix.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QEnterEvent>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace {
// Rounds outward to whole coordinates: a span from 2.3 to 7.1 becomes 2 to 8.
QRectF integral(const QRectF &r)
{
    const double l = std::floor(r.left()), t = std::floor(r.top());
    return QRectF(l, t, std::ceil(r.right()) - l, std::ceil(r.bottom()) - t);
}

// Never goes below 1 point, because Qt accepts only positive font sizes. From the constructor's 11
// points, the steps of 3 and 7 give 8 and 4.
QFont smaller(const QFont &font, double points)
{
    QFont f = font;
    f.setPointSizeF(std::max(1.0, font.pointSizeF() - points));
    return f;
}
}

FavBinButton::FavBinButton(QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("btnFavoriteBin"));
    QFont f = font();
    f.setPointSizeF(11);
    f.setBold(true);
    setFont(f);
    m_originFont = f;
    m_lastFont = f;
    m_mediumFont = smaller(f, 3);
    m_smallFont = smaller(f, 7);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_Hover);
}

QSize FavBinButton::sizeHint() const
{
    // The hint depends on the box image, so a const method has to trigger the lazy load. The
    // image's size plus 4 leaves 2 points on each side; 52 by 44 stands in when there is no image.
    const_cast<FavBinButton *>(this)->loadImages();
    const QSizeF s = ZBNineSliceImageRep::pointSize(m_thumbBkgrdIcon);
    return s.isEmpty() ? QSize(52, 44) : QSize(int(s.width()) + 4, int(s.height()) + 4);
}

void FavBinButton::loadImages()
{
    if (m_imagesLoaded)
        return;
    // Set before loading, so an image that fails to load is not tried again at every paint.
    m_imagesLoaded = true;
    m_noPhotoIcon = ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("E_LOVEBIN"));
    m_thumbBkgrdIcon = ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("E_LOVEBIN_ON"));
    m_thumbBkgrdIconRoll = ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("E_LOVEBIN_ON_ROLL"));
    m_countBkgrdIcon = ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("E_NUMBER_BG"));
}

void FavBinButton::setPhotoCount(qint64 count)
{
    m_photoCount = count;
    // paintEvent() draws this text on the badge and picks the font by its length.
    setText(count == 0 ? QString() : QString::number(count));
    update();
}

void FavBinButton::setThumb(const QImage &thumb, qint64 angle)
{
    m_thumb = thumb;
    m_thumbAngle = angle;
    update();
}

QRectF FavBinButton::backgroundRect() const
{
    const QSizeF s = ZBNineSliceImageRep::pointSize(m_thumbBkgrdIcon);
    const QRectF b(rect());
    // Whole offsets keep the box off fractional positions: a 48-point image in a 53-point button
    // starts at 2, not 2.5.
    return QRectF(std::floor((b.width() - s.width()) / 2), std::floor((b.height() - s.height()) / 2), s.width(),
                  s.height());
}

QRectF FavBinButton::thumbArea() const
{
    return integral(backgroundRect().adjusted(3, 3, -3, -3));
}

// Takes the bounding size of the rotated thumbnail, so a 40 by 30 image turned by 90 degrees
// counts as 30 by 40. That size is scaled against the area and centred on it. The result is not
// clipped here; both callers intersect it with thumbArea().
void FavBinButton::thumbGeometry(QRectF *drawn, QSizeF *turned) const
{
    const QSizeF size = ZBNineSliceImageRep::pointSize(m_thumb);
    *turned = ZBMatrixApplyToRect(ZBMatrixMakeRotation(double(m_thumbAngle)), QRectF(QPointF(0, 0), size)).size();
    const QRectF area = thumbArea();
    const QSizeF d = ZBImageTools::calcScalingSize(*turned, area.size(), ImageScalingFill);
    *drawn = integral(QRectF(area.center().x() - d.width() / 2, area.center().y() - d.height() / 2, d.width(),
                             d.height()));
}

QRectF FavBinButton::badgeRect() const
{
    const_cast<FavBinButton *>(this)->loadImages();
    const QSizeF badge = ZBNineSliceImageRep::pointSize(m_countBkgrdIcon);
    const QRectF b(rect());
    return QRectF(b.right() - badge.width(), b.bottom() - badge.height(), badge.width(), badge.height());
}

QRectF FavBinButton::thumbDrawRect() const
{
    const_cast<FavBinButton *>(this)->loadImages();
    if (m_photoCount < 1 || m_thumb.isNull())
        return {};
    QRectF drawn;
    QSizeF turned;
    thumbGeometry(&drawn, &turned);
    return drawn.intersected(thumbArea());
}

void FavBinButton::paintEvent(QPaintEvent *)
{
    loadImages();
    QPainter p(this);
    // The opacity stays on the painter for the whole paint, so a pressed button fades together
    // with its thumbnail and badge.
    p.setOpacity(m_isMouseDown ? 0.3 : 1.0);
    const QRectF b(rect());
    auto drawAtOwnSize = [&](const QImage &image, const QPointF &origin) {
        p.drawImage(QRectF(origin, ZBNineSliceImageRep::pointSize(image)), image, QRectF(image.rect()));
    };
    // With no favorites neither the badge nor a thumbnail that is still set gets drawn.
    if (m_photoCount < 1) {
        const QSizeF s = ZBNineSliceImageRep::pointSize(m_noPhotoIcon);
        const QRectF r = integral(QRectF((b.width() - s.width()) / 2, (b.height() - s.height()) / 2, s.width(),
                                         s.height()));
        drawAtOwnSize(m_noPhotoIcon, r.topLeft());
        return;
    }
    drawAtOwnSize(m_isMouseIn ? m_thumbBkgrdIconRoll : m_thumbBkgrdIcon, backgroundRect().topLeft());

    if (!m_thumb.isNull()) {
        QRectF drawn;
        QSizeF turned;
        thumbGeometry(&drawn, &turned);
        const QSizeF size = ZBNineSliceImageRep::pointSize(m_thumb);
        // An empty turned size would make the scale below divide by zero.
        if (turned.width() > 0 && turned.height() > 0) {
            const QRectF area = thumbArea();
            // The clip and the transform apply to the thumbnail alone; without the matching
            // restore() the badge would be drawn turned and cut off.
            p.save();
            p.setClipRect(drawn.intersected(area));
            p.setRenderHint(QPainter::Antialiasing, true);
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
            // Painter transforms act on the image in reverse order: its centre goes to the origin,
            // then it is turned, scaled and moved to the middle of the area. Scaling therefore
            // follows the turn and works along the screen's axes, which is why it divides by the
            // turned size and not by the image's own.
            p.translate(std::floor(area.center().x()), std::floor(area.center().y()));
            p.scale(drawn.width() / turned.width(), drawn.height() / turned.height());
            // y points down: a positive angle turns clockwise on screen, as the display angle means.
            p.rotate(double(m_thumbAngle));
            p.translate(-std::floor(size.width() / 2), -std::floor(size.height() / 2));
            p.drawImage(QRectF(QPointF(0, 0), size), m_thumb, QRectF(m_thumb.rect()));
            p.restore();
        }
    }

    // The badge sits in the lower right corner.
    const QRectF badgeRect = this->badgeRect();
    drawAtOwnSize(m_countBkgrdIcon, badgeRect.topLeft());

    // Longer numbers get smaller fonts to fit the badge: "7" is drawn at 11 points, "42" at 8, and
    // "128" or longer at 4.
    const QString title = text();
    QFont font;
    QRectF textRect;
    // Moves are given y-up; on screen y points down.
    if (title.size() <= 1) {
        font = m_originFont;
        textRect = badgeRect.translated(-1, 1);
    } else if (title.size() == 2) {
        font = m_mediumFont;
        textRect = badgeRect.translated(-1, 0);
    } else {
        font = m_smallFont;
        textRect = badgeRect.translated(-1, -3);
    }
    if (font != m_lastFont)
        m_lastFont = font;
    p.setFont(m_lastFont);
    p.setPen(Qt::white);
    p.drawText(textRect, Qt::AlignCenter | Qt::TextSingleLine, title);
}

void FavBinButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // A disabled button shows no hover; changeEvent() clears what was set before it was disabled.
    if (!isEnabled())
        return;
    m_isMouseIn = true;
    update();
}

void FavBinButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    if (!isEnabled())
        return;
    m_isMouseIn = false;
    m_isMouseDown = false;
    update();
}

void FavBinButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    m_isMouseDown = true;
    update();
    QAbstractButton::mousePressEvent(event);
}

void FavBinButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base class emits clicked() in here, so its slots still see isMouseDown() as true.
    QAbstractButton::mouseReleaseEvent(event);
    m_isMouseDown = false;
    update();
}

void FavBinButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    // The enter and leave handlers do nothing while the button is disabled, so a hover or press
    // left set here would still show after it is enabled again.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_isMouseIn = false;
        m_isMouseDown = false;
        update();
    }
}

bool FavBinButton::event(QEvent *event)
{
    // Clearing the tip keeps the last accessible name, so the button does not become nameless.
    if (event->type() == QEvent::ToolTipChange && !toolTip().isEmpty())
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}
