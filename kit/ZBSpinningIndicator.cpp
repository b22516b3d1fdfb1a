#include "kit/ZBSpinningIndicator.h"

#include "foundation/ZBBlockRepeatTimer.h"

#include <QPainter>
#include <QtMath>

ZBSpinningIndicator::ZBSpinningIndicator(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

ZBSpinningIndicator::~ZBSpinningIndicator() = default;

void ZBSpinningIndicator::startAnimation()
{
    if (isAnimating())
        return;
    if (!m_timer)
        m_timer = std::make_unique<ZBBlockRepeatTimer>();
    m_timer->start(1.0 / 12.0, nullptr,
                   [this](bool *) {
                       m_phase = (m_phase + 1) % 12;
                       update();
                   },
                   nullptr);
}

void ZBSpinningIndicator::stopAnimation()
{
    if (m_timer)
        m_timer->stop();
    update();
}

bool ZBSpinningIndicator::isAnimating() const
{
    return m_timer && m_timer->isTimerRunning();
}

void ZBSpinningIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const qreal side = qMin(width(), height());
    p.translate(width() / 2.0, height() / 2.0);
    const qreal outer = side / 2.0;
    const qreal inner = outer * 0.45;
    QPen pen(Qt::white);
    pen.setWidthF(qMax(1.5, side / 10.0));
    pen.setCapStyle(Qt::RoundCap);
    for (int i = 0; i < 12; ++i) {
        // The newest spoke is brightest; the others fade behind it.
        const int age = (m_phase - i + 12) % 12;
        QColor c = Qt::white;
        c.setAlphaF(isAnimating() ? qMax(0.15, 1.0 - age / 12.0) : 0.35);
        pen.setColor(c);
        p.setPen(pen);
        p.save();
        p.rotate(i * 30.0);
        p.drawLine(QPointF(0, -inner), QPointF(0, -outer + pen.widthF() / 2));
        p.restore();
    }
}
