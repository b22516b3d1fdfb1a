/*
 * Fills the widget with a repeated image, redrawing only the dirty rectangle. The setters store
 * the image and decide between stretching and true tiling, and paintEvent follows that choice.
 */
#include "kit/ZBTiledImageView.h"

#include "kit/ZBNineSliceImageRep.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <cmath>

ZBTiledImageView::ZBTiledImageView(QWidget *parent) : QWidget(parent)
{
}

void ZBTiledImageView::setTileImage(const QImage &image)
{
    if (image.cacheKey() == m_tileImage.cacheKey() && image.isNull() == m_tileImage.isNull())
        return;
    m_tileImage = image;
    const QSizeF s = ZBNineSliceImageRep::pointSize(image);
    if ((s.width() <= 1 && s.height() <= 1) || s.isEmpty())
        m_samePixels = true;
    update();
}

void ZBTiledImageView::setTileImageSamePixels(const QImage &image, bool samePixels)
{
    setTileImage(image);
    // Assigned last, because setTileImage may have set the flag for a tiny image and the caller's
    // value is to win.
    m_samePixels = samePixels;
}

void ZBTiledImageView::paintEvent(QPaintEvent *event)
{
    if (m_tileImage.isNull())
        return;
    const QSizeF tile = ZBNineSliceImageRep::pointSize(m_tileImage);
    if (tile.isEmpty())
        return;
    QPainter painter(this);
    const QPixmap pixmap = QPixmap::fromImage(m_tileImage);
    if (m_samePixels) {
        // Every position gives the same pixels: stretch over the dirty part.
        painter.drawPixmap(QRectF(event->rect()), pixmap, QRectF(pixmap.rect()));
        return;
    }
    // The offset of the first tile so that a tile's bottom edge meets the view's bottom.
    const qreal yOffset = std::fmod(tile.height() - std::fmod(height(), tile.height()), tile.height());
    // A view 100 high with tiles of 32 has yOffset 32 - 4 = 28. A dirty part at y 10 then starts
    // at row 38 mod 32 = 6 of the tile, so partial repaints line up with what is already drawn.
    painter.drawTiledPixmap(QRectF(event->rect()), pixmap,
                            QPointF(std::fmod(event->rect().x(), tile.width()),
                                    std::fmod(event->rect().y() + yOffset, tile.height())));
}
