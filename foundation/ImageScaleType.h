#pragma once
// The size classes of a decoded image. 1 full size, 2 to 7 the full size
// reduced by 2^(t-1), 8 the small (embedded) thumbnail, 9 fitted into
// 256 x 256, 10 fitted into 1024 x 768, 11 fitted into the main screen.
// Bit t-1 of a type mask stands for type t.
#include <QtGlobal>

using ImageScaleType = qint64;

inline constexpr ImageScaleType ImageScaleTypeNone = 0;
inline constexpr ImageScaleType ImageScaleTypeFullSize = 1;
inline constexpr ImageScaleType ImageScaleTypeSmallestReduced = 7;
inline constexpr ImageScaleType ImageScaleTypeSmallThumb = 8;
inline constexpr ImageScaleType ImageScaleTypeFit256 = 9;
inline constexpr ImageScaleType ImageScaleTypeFit1024x768 = 10;
inline constexpr ImageScaleType ImageScaleTypeFitScreen = 11;
inline constexpr ImageScaleType ImageScaleTypeLast = 11;

// The mask bit of a type; 0 for a type without one.
inline constexpr qint64 imageScaleTypeBit(ImageScaleType type)
{
    return (type >= 1 && type <= 63) ? (qint64(1) << (type - 1)) : 0;
}
