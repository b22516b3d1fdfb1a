#include "foundation/ZBQuarterTurn.h"

#include <array>
#include <cmath>

namespace {

// A transform of the plane, y down, as the integer matrix (a b; c d):
// (x, y) goes to (a x + b y, c x + d y).
using Matrix = std::array<int, 4>;

Matrix multiply(const Matrix &l, const Matrix &r)
{
    return {l[0] * r[0] + l[1] * r[2], l[0] * r[1] + l[1] * r[3], l[2] * r[0] + l[3] * r[2],
            l[2] * r[1] + l[3] * r[3]};
}

// Whole quarter turns in 0..3 of a degree value; none for any other angle.
std::optional<int> quarters(double degrees)
{
    if (!std::isfinite(degrees))
        return std::nullopt;
    const double q = degrees / 90.0;
    if (q != std::floor(q))
        return std::nullopt;
    return ((int(std::fmod(q, 4.0)) % 4) + 4) % 4;
}

} // namespace

std::optional<imageio::QuarterTurn> ZBQuarterTurn::of(const ZBImageRotateAngle &angle)
{
    const auto turn = quarters(angle.angleRotate());
    const auto h = quarters(angle.angleHorizontalFlip());
    const auto v = quarters(angle.angleVerticalFlip());
    if (!turn || !h || !v || (*h % 2) || (*v % 2))
        return std::nullopt;
    // A quarter turn clockwise on screen (y down) takes (x, y) to (-y, x).
    Matrix m{1, 0, 0, 1};
    for (int i = 0; i < *turn; ++i)
        m = multiply({0, -1, 1, 0}, m);
    if (*h == 2)
        m = multiply({-1, 0, 0, 1}, m);
    if (*v == 2)
        m = multiply({1, 0, 0, -1}, m);

    using imageio::QuarterTurn;
    static const std::pair<Matrix, QuarterTurn> table[] = {
        {{1, 0, 0, 1}, QuarterTurn::None},        {{-1, 0, 0, 1}, QuarterTurn::FlipHorizontal},
        {{1, 0, 0, -1}, QuarterTurn::FlipVertical}, {{0, 1, 1, 0}, QuarterTurn::Transpose},
        {{0, -1, -1, 0}, QuarterTurn::Transverse},  {{0, -1, 1, 0}, QuarterTurn::Rotate90},
        {{-1, 0, 0, -1}, QuarterTurn::Rotate180},   {{0, 1, -1, 0}, QuarterTurn::Rotate270},
    };
    for (const auto &[matrix, result] : table)
        if (matrix == m)
            return result;
    return std::nullopt;
}
