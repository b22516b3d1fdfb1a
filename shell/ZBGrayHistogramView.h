#pragma once
// The histogram view of the properties window: its sliced background and the
// three channel curves of the shown record, rendered once per record into a
// cached 256-pixel-wide image that is stretched into the bounds less 1 point.
#include "kit/ZBMultiSliceImageView.h"
#include "shell/ZBGrayHistogram.h"

class ZBGrayHistogramView : public ZBMultiSliceImageView {
    Q_OBJECT
public:
    explicit ZBGrayHistogramView(QWidget *parent = nullptr);

    // Copies the record and asks for a redraw, unless both the shown and the
    // new record are marked empty.
    void setGrayHistogramDataInfos(const ZBGrayHistogramDataInfos &infos);
    const ZBGrayHistogramDataInfos &grayHistogramDataInfos() const { return m_dataInfos; }
    // The bounds inset by 1 point on every side.
    QRectF histogramRect() const;
    QImage createGrayHistogramImage() const;
    // The cached rendering (null until first drawn).
    const QImage &imageGrayHistogram() const { return m_imageGrayHistogram; }

protected:
    void drawRect(QPainter *painter, const QRectF &dirtyRect) override;

private:
    ZBGrayHistogramDataInfos m_dataInfos;
    bool m_dataDirty = false;
    QImage m_imageGrayHistogram;
};
