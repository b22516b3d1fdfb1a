#include "kit/ZBNormalCustomButton.h"

#include "kit/KitLabels.h"
#include "kit/ZBMultiSliceImageView.h"

#include <QLabel>
#include <QPainter>

using namespace ButtonVisualState;

ZBNormalCustomButton::ZBNormalCustomButton(QWidget *parent) : ZBSimButtonBase(parent)
{
    m_textButtonTitle = KitLabels::makeTitleField(this, Qt::white, Qt::AlignCenter);
    m_ownTitleLayout = true;
    setBkgrdImageName(QStringLiteral("BT_DLG"), QPointF(10, 10), QPointF(10, 10));
    // Must follow the label's creation: it stores white as the Normal colour, which
    // updateButtonTitleColor falls back on.
    awakeFromNib();
}

void ZBNormalCustomButton::setTextButtonTitle(QLabel *field)
{
    // The constructor's own label is deleted when another replaces it, while a label supplied from
    // outside is left alone. Passing the built-in label back keeps it but ends its automatic
    // resizing.
    if (m_textButtonTitle && m_ownTitleLayout && m_textButtonTitle != field)
        delete m_textButtonTitle;
    m_textButtonTitle = field;
    m_ownTitleLayout = false;
    if (field) {
        field->setTextFormat(Qt::PlainText);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
}

void ZBNormalCustomButton::awakeFromNib()
{
    if (m_textButtonTitle)
        m_dictTitleVisualStateColors.insert(Normal, KitLabels::color(m_textButtonTitle));
}

void ZBNormalCustomButton::setBkgrdImageName(const QString &name, const QPointF &sliceSizeLeftTop,
                                             const QPointF &sliceSizeRightBottom)
{
    // The null test lets the first call through even for an empty name, which would compare equal
    // to the unset one.
    if (!m_bkgrdImageName.isNull() && name == m_bkgrdImageName)
        return;
    m_sliceLeftTop = sliceSizeLeftTop;
    m_sliceRightBottom = sliceSizeRightBottom;
    m_bkgrdImageName = name;
    // The cached images were cut with the former name and caps, so they must go before the button
    // updates.
    m_bkgrdImageReps.clear();
    updateButtonUI();
}

// With base "BT_DLG", OnFlag | Push gives "BT_DLG_onP" and plain Normal gives "BT_DLG" itself.
QString ZBNormalCustomButton::backgroundImageName(const QString &baseName, int combined)
{
    QString name = baseName;
    if (combined & OnFlag)
        name += QStringLiteral("_on");
    switch (combined & ~OnFlag) {
    case Roll:
        return name + QLatin1Char('R');
    case Push:
        return name + QLatin1Char('P');
    case Disabled:
        return name + QLatin1Char('D');
    default:
        return name;
    }
}

// The steps cannot loop: On Disabled leads to Disabled, then Push, then Normal, then -1, which
// ends the recursion in imageByState.
int ZBNormalCustomButton::backgroundFallbackState(int combined)
{
    const int plain = combined & ~OnFlag;
    if (plain < Normal || plain > Disabled)
        return -1;
    if (combined & OnFlag)
        return plain == Normal ? Roll : plain;
    switch (plain) {
    case Roll:
    case Push:
        return Normal;
    case Disabled:
        return Push;
    default:
        return -1;
    }
}

ZBNineSliceImageRepPtr ZBNormalCustomButton::imageByState(int combined)
{
    const auto cached = m_bkgrdImageReps.constFind(combined);
    if (cached != m_bkgrdImageReps.constEnd())
        return *cached;
    const int plain = combined & ~OnFlag;
    if (plain < Normal || plain > Disabled || (combined & ~(OnFlag | 3)) != 0)
        return nullptr;
    ZBNineSliceImageRepPtr rep;
    const QImage image = ZBNineSliceImageRep::loadImageWithoutExtension(backgroundImageName(m_bkgrdImageName, combined));
    if (!image.isNull()) {
        rep = ZBNineSliceImageRep::make(image, m_sliceLeftTop, m_sliceRightBottom);
    } else {
        const int fallback = backgroundFallbackState(combined);
        if (fallback >= 0)
            rep = imageByState(fallback);
    }
    if (rep)
        m_bkgrdImageReps.insert(combined, rep);
    return rep;
}

void ZBNormalCustomButton::setTitle(const QString &title)
{
    if (m_textButtonTitle)
        m_textButtonTitle->setText(title);
}

QString ZBNormalCustomButton::title() const
{
    return m_textButtonTitle ? m_textButtonTitle->text() : QString();
}

void ZBNormalCustomButton::setTitleColor(const QColor &color)
{
    setTitleColor(color, Normal);
}

void ZBNormalCustomButton::setTitleColor(const QColor &color, int forVisualState)
{
    // An invalid colour is ignored, so a stored colour can be replaced here but not removed.
    if (!color.isValid() || !m_textButtonTitle)
        return;
    m_dictTitleVisualStateColors.insert(forVisualState, color);
    updateButtonTitleColor();
}

void ZBNormalCustomButton::setTitleColorForStateOn(const QColor &color)
{
    // On Disabled is left out and so takes the colour found for plain Disabled.
    for (int state : {OnFlag | Normal, OnFlag | Roll, OnFlag | Push})
        setTitleColor(color, state);
}

void ZBNormalCustomButton::updateButtonTitleColor()
{
    if (!m_textButtonTitle)
        return;
    // Tries the exact state, then the state without OnFlag, then the kit's disabled colour or the
    // Normal colour. With just Normal stored, On Push misses twice and ends at Normal.
    const int k = visualStateWithCheckOnState(true);
    QColor color = m_dictTitleVisualStateColors.value(k);
    if (!color.isValid() && (k & OnFlag))
        color = m_dictTitleVisualStateColors.value(k & ~OnFlag);
    if (!color.isValid()) {
        if ((k & ~OnFlag) == Disabled)
            color = KitLabels::disabledControlTextColor();
        else
            color = m_dictTitleVisualStateColors.value(Normal);
    }
    if (color.isValid() && color != KitLabels::color(m_textButtonTitle))
        KitLabels::setColor(m_textButtonTitle, color);
}

void ZBNormalCustomButton::updateButtonUI()
{
    ZBSimButtonBase::updateButtonUI();
    updateButtonTitleColor();
}

void ZBNormalCustomButton::paintEvent(QPaintEvent *)
{
    const ZBNineSliceImageRepPtr rep = imageByState(visualStateWithCheckOnState(true));
    if (!rep)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    ZBMultiSliceImageView::drawMultiSliceImageImage(&painter, *rep, QRectF(rect()));
}

void ZBNormalCustomButton::resizeEvent(QResizeEvent *event)
{
    ZBSimButtonBase::resizeEvent(event);
    // A label supplied through setTextButtonTitle keeps the geometry its own layout gave it.
    if (m_textButtonTitle && m_ownTitleLayout)
        m_textButtonTitle->setGeometry(rect());
}
