#pragma once
// A self-sizing bubble: one line of plain text on a nine-slice background,
// optionally with a spinning wait indicator in front of the text, centred in
// its parent (or kept at its left edge).
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBSpinningIndicator.h"

#include <QLabel>
#include <QPointer>
#include <memory>

class ZBBlockTimer;

// The bubble's geometry, measured upwards (from the bottom edge of the parent
// for the frame, of the bubble for its subviews).
struct ZBBubbleLayout {
    QRectF frame;
    QPointF indicatorOrigin;  // only meaningful when waiting
    QRectF textFrame;
};

class ZBBkgrdImageTextView : public ZBNineSliceImageView {
    Q_OBJECT
public:
    explicit ZBBkgrdImageTextView(QWidget *parent = nullptr);
    ~ZBBkgrdImageTextView() override;

    // The bubble's size and place for a parent of bounds superBounds, a text of
    // textSize (unrounded), an indicator of indicatorSize shown when waiting,
    // and the background's left and right cap widths.
    static ZBBubbleLayout calcLayout(const QRectF &superBounds, const QSizeF &textSize, bool waiting,
                                     const QSizeF &indicatorSize, double leftCap, double rightCap, bool alignLeft);

    // The text field (shown as plain text) and the optional indicator become children of the bubble.
    void setTextField(QLabel *textField);
    QLabel *textField() const { return m_textField; }
    void setWaitingIndicator(ZBSpinningIndicator *indicator);
    ZBSpinningIndicator *waitingIndicator() const { return m_waitingIndicator; }

    void setText(const QString &text);
    // A null text shows an empty text.
    void setText(const QString &text, bool showWaiting);
    void stopDelayRunWaitingAnimationTimer();
    void updateFrame();

    bool alignLeft() const { return m_alignLeft; }
    void setAlignLeft(bool alignLeft) { m_alignLeft = alignLeft; }
    // Stored only; the sizing does not consult it.
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double minWidth) { m_minWidth = minWidth; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void watchParent();

    QPointer<QLabel> m_textField;
    QPointer<ZBSpinningIndicator> m_waitingIndicator;
    double m_minWidth = 0;
    bool m_alignLeft = false;
    std::unique_ptr<ZBBlockTimer> m_delayRunWaitingAnimationTimer;
    QPointer<QWidget> m_watchedParent;
};

class ZBOverlapIntroTipsView;

class ZBOverlapIntroTipsViewDelegate {
public:
    virtual ~ZBOverlapIntroTipsViewDelegate() = default;
    virtual void mouseDownOnOverlapIntroTipsView(ZBOverlapIntroTipsView *) {}
};

// The background of the first-use tips that lie over other views: clicks and
// scrolling stop here; a click is reported to the delegate.
class ZBOverlapIntroTipsView : public ZBNineSliceImageView {
    Q_OBJECT
public:
    explicit ZBOverlapIntroTipsView(QWidget *parent = nullptr);
    ZBOverlapIntroTipsViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBOverlapIntroTipsViewDelegate *delegate) { m_delegate = delegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    ZBOverlapIntroTipsViewDelegate *m_delegate = nullptr;
};
