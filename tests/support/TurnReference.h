#pragma once
// References for turned pictures: a picture turned by Qt's own transforms
// (independent of the code under test) and the mean difference of two
// pictures per channel.
#include "platform/imageio/JpegLosslessTurn.h"

#include <QImage>

namespace turntest {

QImage turnedByQt(const QImage &image, imageio::QuarterTurn turn);
// Mean absolute difference per channel (0..255); huge when the sizes differ.
double meanDifference(const QImage &a, const QImage &b);

} // namespace turntest
