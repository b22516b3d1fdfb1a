#pragma once
// The spinning wait indicator: twelve spokes turning while animated, still
// otherwise. Ticks run on Clock::current().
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
    int phase() const { return m_phase; }

    QSize sizeHint() const override { return QSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::unique_ptr<ZBBlockRepeatTimer> m_timer;
    int m_phase = 0;
};
