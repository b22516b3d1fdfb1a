#pragma once
// What a file's orientation does to its stored pixels, and the whole
// transform from stored pixels to the picture shown once the user's pending
// turn is added.
//
// The orientation turns the stored picture by its display angle (clockwise
// on screen) and then, for the mirrored orientations, mirrors it left to
// right: 2 mirrors, 4 turns 180 and mirrors, 5 turns 90 and mirrors, 7 turns
// 270 and mirrors. The pending turn (a turn, then flips on screen axes)
// applies to the picture as the orientation shows it. A mirror never changes
// a bounding box: sizes follow the angle alone.
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBImageRotateAngle.h"
#include "foundation/ZBMatrix.h"

#include <QImage>

class ZBOrientationTransform {
public:
    ZBOrientationTransform() = default;
    // A plain turn converts implicitly: every angle-only caller keeps working.
    ZBOrientationTransform(double angle, bool mirrored = false) : m_angle(angle), m_mirrored(mirrored) {}

    // The header's display angle and mirror; no change without a header.
    static ZBOrientationTransform ofHeader(const ZBFileImgBaseInfo *header);
    static ZBOrientationTransform ofHeader(const ZBFileImgBaseInfoPtr &header) { return ofHeader(header.get()); }
    // An EXIF orientation number (1 to 8; any other counts as 1).
    static ZBOrientationTransform ofOrientation(qint64 orientation);

    double angle() const { return m_angle; }
    bool isMirrored() const { return m_mirrored; }
    bool isIdentity() const { return m_angle == 0 && !m_mirrored; }

    // Stored pixels to the picture shown, as one normalised angle value for
    // ZBImageTools and the image views: the orientation, then the pending turn.
    ZBImageRotateAngle composedWith(const ZBImageRotateAngle &pending) const;
    // The orientation alone as an angle value.
    ZBImageRotateAngle angleValue() const { return composedWith(ZBImageRotateAngle::zeroAngle()); }
    // The orientation on coordinates about the picture's centre (y down):
    // the turn, then the mirror. Exact at whole multiples of 90 degrees.
    ZBMatrix matrix() const;

    // For a view that takes a stored picture and a turn angle: the picture
    // with the mirror done before the turn (left to right for no or a half
    // turn, top to bottom for a quarter turn), so that turning it by angle()
    // shows it as the orientation does. The very same picture unmirrored.
    QImage mirroredForTurn(const QImage &stored) const;

private:
    double m_angle = 0;
    bool m_mirrored = false;
};
