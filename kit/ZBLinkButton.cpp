/*
 * Shows a link by recolouring a title label as the visual state changes. awakeFromNib samples the
 * label's colour when a label is attached, and updateButtonUI switches between that colour and the
 * roll colour. m_ownTitleLayout marks the built-in label, which is stretched over the button on
 * resize and deleted when another takes its place; a label handed in keeps its own geometry.
 */
#include "kit/ZBLinkButton.h"

#include "kit/KitLabels.h"

#include <QLabel>

ZBLinkButton::ZBLinkButton(QWidget *parent) : ZBSimButtonBase(parent)
{
    m_textButtonTitle = KitLabels::makeTitleField(this, QColor(120, 180, 255), Qt::AlignLeft | Qt::AlignVCenter);
    m_ownTitleLayout = true;
    awakeFromNib();
    resetCursorRects();
}

void ZBLinkButton::setTextButtonTitle(QLabel *field)
{
    // The built-in label passed back in must survive, as it is stored again below; from then on it
    // is no longer resized with the button.
    if (m_textButtonTitle && m_ownTitleLayout && m_textButtonTitle != field)
        delete m_textButtonTitle;
    m_textButtonTitle = field;
    m_ownTitleLayout = false;
    if (field) {
        field->setTextFormat(Qt::PlainText);
        field->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    awakeFromNib();
}

void ZBLinkButton::awakeFromNib()
{
    // A colour given to the label later is not noticed until this runs again.
    if (m_textButtonTitle)
        m_normalTextColor = KitLabels::color(m_textButtonTitle);
}

void ZBLinkButton::setTitle(const QString &title)
{
    if (m_textButtonTitle)
        m_textButtonTitle->setText(title);
}

QString ZBLinkButton::title() const
{
    return m_textButtonTitle ? m_textButtonTitle->text() : QString();
}

void ZBLinkButton::updateButtonUI()
{
    if (!m_rollTextColor.isValid() || !m_textButtonTitle)
        return;
    const int visual = visualState();
    const bool rolled = visual == ButtonVisualState::Roll || visual == ButtonVisualState::Push;
    const QColor color = rolled ? m_rollTextColor : m_normalTextColor;
    if (color.isValid())
        KitLabels::setColor(m_textButtonTitle, color);
}

void ZBLinkButton::resetCursorRects()
{
    if (isEnabled())
        setCursor(Qt::PointingHandCursor);
    else
        ZBSimButtonBase::resetCursorRects();
}

void ZBLinkButton::changeEvent(QEvent *event)
{
    ZBSimButtonBase::changeEvent(event);
    // The cursor depends on isEnabled(), so it is chosen anew on each switch.
    if (event->type() == QEvent::EnabledChange)
        resetCursorRects();
}

void ZBLinkButton::resizeEvent(QResizeEvent *event)
{
    ZBSimButtonBase::resizeEvent(event);
    if (m_textButtonTitle && m_ownTitleLayout)
        m_textButtonTitle->setGeometry(rect());
}
