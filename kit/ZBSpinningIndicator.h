#pragma once
// The spinning wait indicator: the control that hosts a spinner cell and
// steps its phase by one spoke every 1/12 s while animated; at rest
// otherwise. Ticks run on Clock::current().
#include "kit/RQIndeterminateProgressIndicatorCell.h"

#include <QWidget>
#include <memory>

class ZBBlockRepeatTimer;

class ZBSpinningIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ZBSpinningIndicator(QWidget *parent = nullptr);
    ~ZBSpinningIndicator() override;

    void startAnimation();
    void stopAnimation();
    bool isAnimating() const;
    // The spoke the phase stands at (0 to 11).
    int phase() const;
    const RQIndeterminateProgressIndicatorCell &cell() const { return m_cell; }

    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ZBBlockRepeatTimer> m_timer;
    RQIndeterminateProgressIndicatorCell m_cell;
};
