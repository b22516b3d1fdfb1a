/*
 * Advances the spinner cell's phase from a repeating timer and repaints after each step. Stopping
 * keeps the phase, so the next start goes on from the same spoke.
 */
#include "kit/ZBSpinningIndicator.h"

#include "foundation/ZBBlockRepeatTimer.h"

#include <QPainter>
#include <cmath>

ZBSpinningIndicator::ZBSpinningIndicator(QWidget *parent) : QWidget(parent)
{
    // Clicks pass through to whatever lies beneath the indicator.
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

ZBSpinningIndicator::~ZBSpinningIndicator() = default;

void ZBSpinningIndicator::startAnimation()
{
    if (isAnimating())
        return;
    if (!m_timer)
        m_timer = std::make_unique<ZBBlockRepeatTimer>();
    m_cell.setSpinning(true);
    m_timer->start(m_cell.animationDelay(), nullptr,
                   [this](bool *) {
                       m_cell.setDoubleValue(std::fmod(m_cell.doubleValue() + 1.0 / 12.0, 1.0));
                       update();
                   },
                   nullptr);
}

void ZBSpinningIndicator::stopAnimation()
{
    if (m_timer)
        m_timer->stop();
    m_cell.setSpinning(false);
    update();
}

bool ZBSpinningIndicator::isAnimating() const
{
    return m_timer && m_timer->isTimerRunning();
}

// Rounding absorbs the drift of repeated 1/12 steps, and a value just under 1 rounds to 12, which
// the modulo turns into spoke 0.
int ZBSpinningIndicator::phase() const { return int(std::lround(m_cell.doubleValue() * 12)) % 12; }

void ZBSpinningIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    m_cell.drawWithFrame(&p, QRectF(rect()));
}
