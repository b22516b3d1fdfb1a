#include "foundation/ZBOrientationTransform.h"

#include "foundation/ZBImageTools.h"

#include <cmath>

ZBOrientationTransform ZBOrientationTransform::ofHeader(const ZBFileImgBaseInfo *header)
{
    if (!header)
        return ZBOrientationTransform();
    return ZBOrientationTransform(double(header->orientationAngle()), header->orientationMirrored());
}

ZBOrientationTransform ZBOrientationTransform::ofOrientation(qint64 orientation)
{
    return ZBOrientationTransform(double(ZBFileImgBaseInfo::angleByOrientation(orientation)),
                                  ZBFileImgBaseInfo::isMirroredByOrientation(orientation));
}

ZBImageRotateAngle ZBOrientationTransform::composedWith(const ZBImageRotateAngle &pending) const
{
    // Pending flips x turn(r) x orientation. Unmirrored, the two turns add.
    // A left-right mirror M passes a turn by reversing it (turn(r) M =
    // M turn(-r)), and M is itself a horizontal flip, which commutes with the
    // pending flips: the whole is turn(angle - r), then flips (h + 180, v).
    if (!m_mirrored)
        return pending.angleByIncreaseAngle(m_angle).normalizeAngle();
    return ZBImageRotateAngle(m_angle - pending.angleRotate(), pending.angleHorizontalFlip() + 180,
                              pending.angleVerticalFlip())
        .normalizeAngle();
}

ZBMatrix ZBOrientationTransform::matrix() const
{
    const ZBMatrix turn = ZBMatrixMakeRotation(m_angle);
    return m_mirrored ? ZBMatrixConcat(ZBMatrixMakeHorizontalFlip(180), turn) : turn;
}

QImage ZBOrientationTransform::mirroredForTurn(const QImage &stored) const
{
    if (!m_mirrored || stored.isNull())
        return stored;
    // turn(a) X = M turn(a) gives X = turn(-a) M turn(a): M itself for a
    // half or no turn, the top-to-bottom mirror for a quarter turn.
    const bool quarter = std::fmod(std::abs(m_angle), 180.0) == 90.0;
    return ZBImageTools::imageRotatedByAngle(stored, quarter ? ZBImageRotateAngle(0, 0, 180)
                                                             : ZBImageRotateAngle(0, 180, 0));
}
