#pragma once
// The pending turn of the image on screen: a rotation angle and two flip
// angles (0 or 180 at rest), all in degrees. Immutable; every change makes a
// new value.
#include <QtGlobal>

// Commands deriving a new angle value.
enum RotateAction : qint64 {
    RotateActionLeft = 1,
    RotateActionRight = 2,
    RotateActionFlipHorizontal = 3,
    RotateActionFlipVertical = 4,
};

class ZBImageRotateAngle {
public:
    ZBImageRotateAngle() = default;
    ZBImageRotateAngle(double angleRotate, double angleHorizontalFlip, double angleVerticalFlip)
        : m_angleRotate(angleRotate), m_angleHorizontalFlip(angleHorizontalFlip), m_angleVerticalFlip(angleVerticalFlip)
    {
    }
    static ZBImageRotateAngle zeroAngle() { return ZBImageRotateAngle(); }

    double angleRotate() const { return m_angleRotate; }
    double angleHorizontalFlip() const { return m_angleHorizontalFlip; }
    double angleVerticalFlip() const { return m_angleVerticalFlip; }

    // True when that flip angle is not 0 (360 counts until normalised).
    bool isHorizontalFlipped() const { return m_angleHorizontalFlip != 0; }
    bool isVerticalFlipped() const { return m_angleVerticalFlip != 0; }
    // A rotation angle that is not a number counts as rotated.
    bool isRotatedOrFlipped() const { return !(m_angleRotate == 0) || isHorizontalFlipped() || isVerticalFlipped(); }

    bool isEqual(const ZBImageRotateAngle &other) const
    {
        return m_angleRotate == other.m_angleRotate && m_angleHorizontalFlip == other.m_angleHorizontalFlip
            && m_angleVerticalFlip == other.m_angleVerticalFlip;
    }
    friend bool operator==(const ZBImageRotateAngle &a, const ZBImageRotateAngle &b) { return a.isEqual(b); }

    // Left: rotation - 90, right: + 90, each negated once per set flip;
    // the flips add 180 to their angle; any other action copies the value.
    ZBImageRotateAngle angleByRotateAction(qint64 action) const;
    // start + (this - start) x fraction for each angle; the fraction is not clamped.
    ZBImageRotateAngle middleAngleFromBeginAngle(const ZBImageRotateAngle &begin, double elapsePercent) const;
    // Each angle truncated to whole degrees and brought into 0..359; an angle
    // that is not a finite number becomes 0.
    ZBImageRotateAngle normalizeAngle() const;
    ZBImageRotateAngle angleByIncreaseAngle(double degrees) const;

    // The normalising rule for one angle.
    static double normalizedDegrees(double degrees);

private:
    double m_angleRotate = 0;
    double m_angleHorizontalFlip = 0;
    double m_angleVerticalFlip = 0;
};
