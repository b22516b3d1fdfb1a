#pragma once
// A normalised angle value (a turn clockwise on screen, then the flips) as one
// of the eight quarter-turn transforms a JPEG can take without re-encoding.
#include "foundation/ZBImageRotateAngle.h"
#include "platform/imageio/JpegLosslessTurn.h"

#include <optional>

class ZBQuarterTurn {
public:
    // None when the angle is not a whole number of quarter turns.
    static std::optional<imageio::QuarterTurn> of(const ZBImageRotateAngle &angle);
};
