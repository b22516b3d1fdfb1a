#include "kit/ZBNormalCheckButton.h"

#include "kit/FlippedGeometry.h"
#include "kit/KitLabels.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>

using namespace ButtonVisualState;

namespace {

// Goes after "_ON", so a checked box under the pointer asks for "icon_chck_ON_ROLL", which the
// loader lower-cases.
QString suffix(int plain)
{
    switch (plain) {
    case Roll:
        return QStringLiteral("_ROLL");
    case Push:
        return QStringLiteral("_PUSH");
    case Disabled:
        return QStringLiteral("_DISABLE");
    default:
        return QString();
    }
}

}  // namespace

ZBNormalCheckButton::ZBNormalCheckButton(QWidget *parent) : ZBSimButtonBase(parent)
{
    m_textButtonTitle = KitLabels::makeTitleField(this, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    // 15 + 16 + 5 puts the title at x 36. Changing the icon margin later moves the image but not
    // this field.
    m_textButtonTitle->move(m_iconLeftMargin + 16 + 5, 0);
    awakeFromNib();
}

void ZBNormalCheckButton::setTextButtonTitle(QLabel *field)
{
    m_textButtonTitle = field;
    if (field) {
        field->setTextFormat(Qt::PlainText);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    awakeFromNib();
}

void ZBNormalCheckButton::awakeFromNib()
{
    if (m_textButtonTitle)
        m_buttonTitleNormalColor = KitLabels::color(m_textButtonTitle);
}

void ZBNormalCheckButton::setState(int state)
{
    // Images for a checked box are used only for the value 1; any other value draws as unchecked.
    m_checkState = state;
    update();
}

void ZBNormalCheckButton::setImageName(const QString &imageName)
{
    if (imageName == m_imageName && !m_imageName.isNull())
        return;
    m_imageName = imageName;
    update();
}

int ZBNormalCheckButton::imageFallbackState(int combined)
{
    const int plain = combined & ~OnFlag;
    if (plain < Normal || plain > Disabled)
        return -1;
    if (combined & OnFlag)
        return plain == Normal ? Roll : plain;
    switch (plain) {
    case Roll:
        return Normal;
    case Push:
        return Roll;
    case Disabled:
        return Push;
    default:
        return -1;
    }
}

QImage ZBNormalCheckButton::imageByState(int visualState) const
{
    return imageByState_(m_checkState == 1 ? (visualState | OnFlag) : visualState);
}

QImage ZBNormalCheckButton::imageByState_(int combined) const
{
    const int plain = combined & ~OnFlag;
    if (m_imageName.isEmpty() || plain < Normal || plain > Disabled)
        return QImage();
    QString name = m_imageName;
    if (combined & OnFlag)
        name += QStringLiteral("_ON");
    const QImage image = ZBNineSliceImageRep::loadImageWithoutExtension(name + suffix(plain));
    if (!image.isNull())
        return image;
    const int fallback = imageFallbackState(combined);
    // The recursion ends because the flag is dropped at the first step and the unchecked chain
    // runs Disabled, Push, Roll, Normal, then -1. A checked Disabled box thus tries up to five
    // images.
    return fallback >= 0 ? imageByState_(fallback) : QImage();
}

QRectF ZBNormalCheckButton::imageRect(const QSizeF &s) const
{
    // Measured upwards: the image's bottom edge a point above the middle less half its height.
    const QRectF up(m_iconLeftMargin, height() / 2.0 + 1 - s.height() / 2, s.width(), s.height());
    // In a view 20 high, a 16-point image spans 3 to 19 upwards, which is y 1 to 17 after the
    // flip.
    return FlippedGeometry::integralRect(FlippedGeometry::flipRect(up, height()));
}

void ZBNormalCheckButton::setTitle(const QString &title)
{
    if (m_textButtonTitle)
        m_textButtonTitle->setText(title);
    // Text or font changed directly on the label does not resize anything; updateButtonFrame must
    // then be called as well.
    updateButtonFrame();
}

QString ZBNormalCheckButton::title() const
{
    return m_textButtonTitle ? m_textButtonTitle->text() : QString();
}

void ZBNormalCheckButton::updateButtonFrame()
{
    // Without a title field both stay 0 and the width asked for is 4 + 5 = 9.
    qreal x = 0;
    qreal textWidth = 0;
    if (m_textButtonTitle) {
        x = m_textButtonTitle->x();
        textWidth = QFontMetricsF(m_textButtonTitle->font()).horizontalAdvance(m_textButtonTitle->text());
    }
    // A text 50.4 wide at x 36 rounds to 50: the field becomes 54 wide and the button 36 + 50 + 4
    // + 5 = 95, leaving 5 points right of the field.
    const int rounded = int(FlippedGeometry::roundHalfAway(textWidth));
    if (m_textButtonTitle)
        m_textButtonTitle->setGeometry(int(x), 0, rounded + 4, height());
    resize(buttonWidthForTitle(x, textWidth), height());
}

int ZBNormalCheckButton::buttonWidthForTitle(qreal fieldX, qreal titleWidth)
{
    return int(fieldX + FlippedGeometry::roundHalfAway(titleWidth) + 4 + 5);
}

void ZBNormalCheckButton::updateButtonUI()
{
    if (m_textButtonTitle) {
        const QColor color =
            visualState() == Disabled ? KitLabels::disabledControlTextColor() : m_buttonTitleNormalColor;
        if (color.isValid())
            KitLabels::setColor(m_textButtonTitle, color);
    }
    // The image is picked in paintEvent from the visual state, so a state change shows only after
    // a repaint.
    update();
}

void ZBNormalCheckButton::paintEvent(QPaintEvent *)
{
    const QImage image = imageByState(visualState());
    // With no image to be found the focus ring is left out too, as it is placed around the image's
    // box.
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRectF box = imageRect(ZBNineSliceImageRep::pointSize(image));
    painter.drawImage(box, image);
    if (hasFocus()) {
        // Where the keyboard is: a ring around the box.
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(-2, -2, 2, 2), 3, 3);
    }
}
