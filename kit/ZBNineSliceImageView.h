#pragma once
// Views that paint a nine-slice record over their bounds (the top cap at the top).
#include "kit/ZBMultiSliceImageView.h"
#include "kit/ZBNineSliceImageRep.h"

class ZBNineSliceImageNoLayerView : public ZBMultiSliceImageView {
    Q_OBJECT
public:
    explicit ZBNineSliceImageNoLayerView(QWidget *parent = nullptr);

    // Setting the same record again does nothing; another record (even an equal
    // one) is applied. A record without image, or none, leaves nothing to draw.
    void setBackgroundImageRep(const ZBNineSliceImageRepPtr &rep);
    const ZBNineSliceImageRepPtr &bkNineSliceImageRep() const { return m_rep; }

private:
    ZBNineSliceImageRepPtr m_rep;
};

class ZBNineSliceImageView : public ZBNineSliceImageNoLayerView {
    Q_OBJECT
public:
    explicit ZBNineSliceImageView(QWidget *parent = nullptr);
    ZBNineSliceImageView(const QRect &frame, const ZBNineSliceImageRepPtr &backgroundImageRep,
                         QWidget *parent = nullptr);
};
