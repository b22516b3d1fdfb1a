#pragma once
// The clip area around the photo bin strip: its centre line is where the
// current item sits. A mouse wheel steps to the neighbour; a trackpad swipe
// scrolls the strip freely and settles on an item 0.05 s after the last
// event of the gesture (fingers lifted, momentum over) or at once when the
// momentum reaches an end of the strip. Right clicks are swallowed.
#include "kit/ZBNineSliceImageView.h"

#include <memory>

class PhotoBinView;
class ZBBlockTimer;

class PhotoBinScrollView : public ZBNineSliceImageView {
    Q_OBJECT
public:
    explicit PhotoBinScrollView(QWidget *parent = nullptr);
    ~PhotoBinScrollView() override;

    PhotoBinView *photoBinView() const { return m_photoBinView; }
    // The strip becomes a child; it keeps the clip area's height.
    void setPhotoBinView(PhotoBinView *view);

    // The gesture steps, by the platform's phase bits (began 1, ended 8,
    // cancelled 16) and momentum phase bits (began 1, ended 8, cancelled 16).
    void scrollWheel(int phase, int momentumPhase, double deltaX, double deltaY);
    void startGestureScrollTimer();
    void endGestureScroll();
    bool gestureTimerRunning() const;
    bool inPhaseScrollSession() const { return m_inPhaseScrollSession; }

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PhotoBinView *m_photoBinView = nullptr;
    std::unique_ptr<ZBBlockTimer> m_gestureScrollTimer;
    bool m_inPhaseScrollSession = false;
    double m_lastScrollDelta = 0;
};
