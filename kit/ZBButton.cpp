/*
 * Draws and runs image buttons whose look follows the pointer, the enabled state and the on/off
 * state. Pointer and state changes only set flags and call update(); painting then picks a visual
 * state, and imageByState_() loads, substitutes and caches its image. Ordinary clicks go through
 * QAbstractButton, with m_actionSent telling the release handlers whether an action was sent.
 * Continuous buttons bypass that path: an event monitor watches for the release and the delegate
 * is told instead. The icon-and-text variant reuses all this and changes only the drawing.
 */
#include "kit/ZBButton.h"

#include "foundation/ZBBlockRepeatTimer.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "kit/FlippedGeometry.h"
#include "kit/MouseTracking.h"
#include "kit/ZBNineSliceImageRep.h"
#include "platform/Clock.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>

namespace {

// Normal has no suffix, so its image is the bare base name, or the base name with "_ON".
QString stateSuffix(int state)
{
    switch (state) {
    case ButtonVisualState::Normal:
        return QString();
    case ButtonVisualState::Roll:
        return QStringLiteral("_ROLL");
    case ButtonVisualState::Push:
        return QStringLiteral("_PUSH");
    case ButtonVisualState::Disabled:
        return QStringLiteral("_DISABLE");
    case ButtonVisualState::Light:
        return QStringLiteral("_LIGHT");
    default:
        return QStringLiteral("?");
    }
}

// The state whose image stands in for a missing one, or -1.
int fallbackState(int combined)
{
    using namespace ButtonVisualState;
    // An On variant falls back to a plain image, never to another On variant; On Normal goes to
    // plain Roll, so that it still differs from the off look. Plain states step down from Disabled
    // to Push, Roll and Normal. With a base name X, a missing X_ON_DISABLE tries X_DISABLE,
    // X_PUSH, X_ROLL and finally X. Light has no substitute. Each chain ends at -1, which bounds
    // the recursion in imageByState_().
    const bool on = combined & OnFlag;
    const int plain = combined & ~OnFlag;
    if (on) {
        switch (plain) {
        case Normal:
        case Roll:
            return Roll;
        case Push:
            return Push;
        case Disabled:
            return Disabled;
        default:
            return -1;
        }
    }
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

}  // namespace

ZBButton::ZBButton(QWidget *parent) : QAbstractButton(parent)
{
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::NoFocus);
    // The release handlers clear this flag, call the base class and then read it, since
    // QAbstractButton does not return whether it sent a click.
    connect(this, &QAbstractButton::clicked, this, [this] { m_actionSent = true; });
}

ZBButton::~ZBButton()
{
    // A hold may still be running when the button is destroyed, so its monitor has to be taken
    // out.
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
}

void ZBButton::setImageName(const QString &imageName)
{
    // QString treats a null and an empty string as equal, hence the separate null tests. Setting
    // the same real name again keeps the loaded images.
    if (!imageName.isNull() && !m_imageName.isNull() && imageName == m_imageName)
        return;
    m_imageName = imageName;
    m_images.clear();
    update();
}

int ZBButton::state() const
{
    if (isCheckable())
        return isChecked() ? 1 : 0;
    return m_state;
}

void ZBButton::setState(int state)
{
    // Comparing through state() covers both kinds of button. A checkable one keeps only 0 or 1, so
    // any nonzero value checks it; another keeps the number as given.
    if (state != this->state()) {
        if (isCheckable())
            setChecked(state != 0);
        else
            m_state = state;
        update();
    }
    updateToolTips();
}

void ZBButton::setVisible(bool visible)
{
    QAbstractButton::setVisible(visible);
    if (visible) {
        // Flags left from before the button was hidden would otherwise show it as rolled over or
        // pressed when it reappears.
        m_isMouseIn = false;
        m_isMouseDown = false;
    }
}

QSize ZBButton::sizeHint() const
{
    // The cast is needed because looking up an image may fill the cache. Without an image the hint
    // is 16 by 16, so a layout still gives the button room.
    const QImage image = const_cast<ZBButton *>(this)->imageByState(ButtonVisualState::Normal);
    const QSizeF s = ZBNineSliceImageRep::pointSize(image);
    return s.isEmpty() ? QSize(16, 16) : s.toSize();
}

QImage ZBButton::imageByState(int visualState)
{
    // The On flag is added only for state 1 with careState set; otherwise the on state looks like
    // the off state.
    int combined = visualState;
    if (m_careState && state() == 1)
        combined |= ButtonVisualState::OnFlag;
    return imageByState_(combined);
}

QImage ZBButton::imageByState_(int combined)
{
    if (m_imageName.isEmpty())
        return QImage();
    const auto cached = m_images.constFind(combined);
    if (cached != m_images.constEnd())
        return *cached;
    const int plain = combined & ~ButtonVisualState::OnFlag;
    // A number outside the known states gives a null image before any name is built from it.
    if (plain < ButtonVisualState::Normal || plain > ButtonVisualState::Light)
        return QImage();
    QString name = m_imageName;
    if (combined & ButtonVisualState::OnFlag)
        name += QStringLiteral("_ON");
    name += stateSuffix(plain);
    QImage image = ZBNineSliceImageRep::loadImageWithoutExtension(name);
    if (image.isNull()) {
        const int fallback = fallbackState(combined);
        if (fallback >= 0)
            image = imageByState_(fallback);
    }
    // A substitute is stored under the state that was asked for, so the fallback chain is walked
    // once. A failed lookup is not stored and is tried again at the next request.
    if (!image.isNull())
        m_images.insert(combined, image);
    return image;
}

int ZBButton::currentVisualState() const
{
    // The order sets the priority: a disabled button never shows a press, and a press outranks the
    // rollover. Light is not among the results, because drawRect() paints it as a separate layer.
    if (!isEnabled())
        return ButtonVisualState::Disabled;
    if (m_isMouseDown)
        return ButtonVisualState::Push;
    if (m_isMouseIn)
        return ButtonVisualState::Roll;
    return ButtonVisualState::Normal;
}

void ZBButton::setToolTipForStateOff(const QString &stateOff, const QString &stateOn)
{
    m_stateOffToolTips = stateOff;
    m_stateOnToolTips = stateOn;
    updateToolTips();
}

// QWidget::setToolTip() is not virtual, so a call through a base pointer skips this and leaves the
// two stored texts as they were; the next updateToolTips() would then put a stored text back.
void ZBButton::setToolTip(const QString &toolTip)
{
    m_stateOffToolTips = toolTip;
    m_stateOnToolTips = toolTip;
    QAbstractButton::setToolTip(toolTip);
}

void ZBButton::updateToolTips()
{
    QAbstractButton::setToolTip(state() != 0 && m_careState ? m_stateOnToolTips : m_stateOffToolTips);
}

bool ZBButton::trackingAllowed() const
{
    return mouseTrackingActive(this, m_trackingActiveInActiveApp);
}

void ZBButton::mouseEntered()
{
    if (!isEnabled())
        return;
    m_isMouseIn = true;
    update();
    if (m_buttonDelegate)
        m_buttonDelegate->buttonMouseEntered(this);
}

void ZBButton::mouseExited()
{
    if (!isEnabled())
        return;
    m_isMouseIn = false;
    update();
    if (m_buttonDelegate)
        m_buttonDelegate->buttonMouseExited(this);
}

void ZBButton::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    // Only entering is subject to the tracking rule. Leaving is not, so a rollover that began
    // while tracking was allowed can still end after it no longer is.
    if (trackingAllowed())
        mouseEntered();
}

void ZBButton::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    mouseExited();
}

void ZBButton::updateButtonRolloverState()
{
    // This only ever clears the rollover; a pointer that has come to lie over the button is left
    // to the enter event.
    if (!m_isMouseIn)
        return;
    if (!window() || !isVisible() || !rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_isMouseIn = false;
        update();
    }
}

void ZBButton::normalizeRollState()
{
    m_isMouseIn = false;
    m_isMouseDown = false;
    update();
}

// Runs inside the monitor's callback, before the release reaches the button. Setting
// m_absorbRelease makes mouseReleaseEvent() swallow that same release.
void ZBButton::endHold()
{
    m_isMouseDown = false;
    update();
    if (m_buttonDelegate)
        m_buttonDelegate->buttonMouseUp(this);
    if (m_eventMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
    m_eventMonitor.reset();
    m_absorbRelease = true;
}

void ZBButton::mousePressEvent(QMouseEvent *event)
{
    if (!isEnabled() || event->button() != Qt::LeftButton) {
        QAbstractButton::mousePressEvent(event);
        return;
    }
    m_isMouseDown = true;
    update();
    if (m_continuous) {
        // The base class is not called here, so QAbstractButton never sees itself as pressed and
        // sends no click for the hold.
        event->accept();
        // A monitor left from a hold whose release never arrived is removed first, so two are
        // never active for one button.
        if (m_eventMonitor)
            ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_eventMonitor);
        m_absorbRelease = false;
        // While the hold lasts every event is swallowed. The release itself is
        // let through to this button only (the press made it the window's mouse
        // grabber), which absorbs it, so no action is sent and the window's
        // grab ends with it.
        QPointer<ZBButton> self(this);
        m_eventMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
            Event::AnyEventMask, [self](const Event &e) {
                // Once the button is gone, events must pass, or the monitor would go on swallowing
                // the application's input.
                if (!self)
                    return false;
                if (e.type() == Event::LeftMouseUp) {
                    self->endHold();
                    return false;
                }
                return true;
            });
        if (m_buttonDelegate)
            m_buttonDelegate->buttonMouseDown(this);
        return;
    }
    QAbstractButton::mousePressEvent(event);
}

void ZBButton::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_absorbRelease && event->button() == Qt::LeftButton) {
        m_absorbRelease = false;
        event->accept();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    m_actionSent = false;
    // A slot run by the click may delete the button, so no member is touched after the base call
    // until this pointer has been checked.
    QPointer<ZBButton> self(this);
    QAbstractButton::mouseReleaseEvent(event);
    if (!self)
        return;
    // Released outside the button, the base class sends no click; the flag stays false and only
    // the pressed look is dropped. The press flag is cleared after the click, so the button still
    // counts as pressed while its slots run.
    if (m_actionSent)
        afterAction();
    m_isMouseDown = false;
    update();
}

// QAbstractButton clicks on the release of the space key, so a keyboard click needs the same
// follow-up as one by mouse.
void ZBButton::keyReleaseEvent(QKeyEvent *event)
{
    m_actionSent = false;
    QPointer<ZBButton> self(this);
    QAbstractButton::keyReleaseEvent(event);
    if (self && m_actionSent)
        afterAction();
}

void ZBButton::afterAction()
{
    m_actionSent = false;
    // The action may have moved or hidden the button, in which case no leave event can be relied
    // on to end the rollover.
    updateButtonRolloverState();
    // A click on a checkable button has changed its state by now, so the other tooltip may be due.
    if (m_careState)
        updateToolTips();
}

void ZBButton::changeEvent(QEvent *event)
{
    QAbstractButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void ZBButton::setLight(bool light)
{
    if (light == m_light)
        return;
    m_light = light;
    if (!light) {
        if (m_lightRepeatTimer)
            m_lightRepeatTimer->stop();
        m_lightAlpha = 0;
        update();
        return;
    }
    m_lightAlpha = 0;
    update();
    const double t0 = Clock::current().now();
    if (!m_lightRepeatTimer)
        m_lightRepeatTimer = std::make_unique<ZBBlockRepeatTimer>();
    m_lightRepeatTimer->start(
        1.0 / 60.0, nullptr,
        [this, t0](bool *) {
            // The opacity follows elapsed time, not a count of ticks, so late ticks do not slow
            // the pulse. Even half periods fade out and odd ones fade in: e = 0.25 gives n = 0, p
            // = 0.5 and alpha 0.5; e = 0.5 gives n = 1, p = 0 and alpha 0; e = 0.6 gives p = 0.2
            // and alpha 0.2; at e = 1 it is back at 1.
            const double e = Clock::current().now() - t0;
            const double n = std::trunc(e / 0.5);
            const double p = (e - n * 0.5) / 0.5;
            m_lightAlpha = std::fmod(n, 2.0) != 0 ? p : 1 - p;
            update();
        },
        nullptr);
}

void ZBButton::drawImage(QPainter *painter, const QImage &image, double fraction)
{
    if (image.isNull())
        return;
    const QSizeF s = ZBNineSliceImageRep::pointSize(image);
    // The target uses the size in points and the source rectangle the size in pixels, so an image
    // with more pixels than points is scaled down to fit. A 20 wide image in a 30 wide button
    // starts at 5; one wider than the button gets a negative origin and is cut off at both sides.
    const QRectF target = FlippedGeometry::integralRect(
        QRectF((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height()));
    painter->save();
    painter->setOpacity(fraction);
    painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image, QRectF(image.rect()));
    painter->restore();
}

void ZBButton::drawRect(QPainter *painter)
{
    // The light is painted first so that the button's own image lies over it.
    if (m_light)
        drawImage(painter, imageByState(ButtonVisualState::Light), m_lightAlpha);
    drawImage(painter, imageByState(currentVisualState()), 1.0);
}

void ZBButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    drawRect(&painter);
}

ZBIconTextButton::ZBIconTextButton(QWidget *parent) : ZBButton(parent)
{
}

void ZBIconTextButton::drawImage(QPainter *painter, const QImage &image, double fraction)
{
    if (image.isNull())
        return;
    const QSizeF s = ZBNineSliceImageRep::pointSize(image);
    // titleRect() depends on this width, which is known only once an image has been drawn; until
    // then it is 0. With the light on, the state image is drawn last and its width is the one
    // kept.
    m_iconWidth = int(s.width());
    const QRectF target = FlippedGeometry::integralRect(QRectF(0, (height() - s.height()) / 2, s.width(), s.height()));
    painter->save();
    painter->setOpacity(fraction);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter->drawImage(target, image, QRectF(image.rect()));
    painter->restore();
}

QRectF ZBIconTextButton::titleRect() const
{
    const QFontMetricsF fm(font());
    const qreal tw = fm.horizontalAdvance(text());
    const qreal th = fm.height();
    // With a 16 wide icon and a 40 wide text, the title starts at 21 and is 45 wide.
    return QRectF(m_iconWidth + 5, std::floor(height() / 2.0 - th / 2), tw + 5, th);
}

void ZBIconTextButton::drawRect(QPainter *painter)
{
    // The base class has to draw first, because its call to drawImage() sets the icon width that
    // places the title.
    ZBButton::drawRect(painter);
    if (text().isEmpty())
        return;
    painter->save();
    painter->setPen(Qt::white);
    painter->setFont(font());
    painter->drawText(titleRect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
    painter->restore();
}

bool ZBButton::event(QEvent *event)
{
    // Clearing the tooltip keeps the last accessible name, so the button does not become nameless
    // to screen readers.
    if (event->type() == QEvent::ToolTipChange && !toolTip().isEmpty())
        setAccessibleName(toolTip());
    return QAbstractButton::event(event);
}
