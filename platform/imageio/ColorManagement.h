#pragma once
// Conversion of embedded ICC profiles to sRGB through lcms2. Each transform
// has its own lcms context, so transforms may be made and used on any thread
// at once (one transform is used by one thread at a time).
#include <QByteArray>
#include <QString>
#include <QVariantMap>
#include <cstdint>
#include <memory>

namespace imageio {

// What the decoder hands to the transform.
enum class IccInput {
    Rgba,          // straight RGBA, converted in place; alpha kept
    GrayInRgba,    // straight RGBA whose R holds the gray value (R = G = B); in place; alpha kept
    Cmyk,          // 4 bytes per pixel C, M, Y, K (0 = no ink); written as opaque RGBA
    CmykInverted,  // as Cmyk, but stored inverted (255 = no ink), as Adobe JPEGs store it
};

class ColorTransform {
public:
    // None when the profile does not parse or its colour space does not suit the input
    // (an RGB profile for Rgba, a gray one for GrayInRgba, a CMYK one for the Cmyk inputs).
    static std::unique_ptr<ColorTransform> create(const QByteArray &icc, IccInput input);
    ~ColorTransform();
    ColorTransform(const ColorTransform &) = delete;
    ColorTransform &operator=(const ColorTransform &) = delete;

    IccInput input() const { return m_input; }

    // Rgba, GrayInRgba: src and dst are the same row (or dst a copy), 4 bytes per pixel.
    // Cmyk inputs: src 4 bytes per pixel, dst 4 bytes per pixel RGBA (alpha 255).
    // Never allocates or throws (safe inside a C decoder's callbacks).
    void convertRow(const uint8_t *src, uint8_t *dst, int pixels) const;

private:
    ColorTransform() = default;
    IccInput m_input = IccInput::Rgba;
    void *m_context = nullptr;     // cmsContext
    void *m_transform = nullptr;   // cmsHTRANSFORM
};

// "RGB", "Gray", "CMYK" for a parseable profile of those spaces; empty otherwise.
QString iccColorModel(const QByteArray &icc);
// The profile's description (English where it has one); empty when none.
QString iccDescription(const QByteArray &icc);
// Puts the profile's description into the properties as ProfileName, when it
// has one.
void setProfileName(QVariantMap &properties, const QByteArray &icc);

// Converts a straight-alpha RGBA buffer (before premultiplying) in place from
// the profile's space to sRGB. Picks Rgba or GrayInRgba from the profile.
// False (pixels unchanged) when the profile is unusable.
bool convertRgbaToSrgb(const QByteArray &icc, uint8_t *rgba, int width, int height, size_t bytesPerRow);

// CMYK to RGBA without a profile (plain complement arithmetic); inverted as above.
void cmykRowToRgba(const uint8_t *src, uint8_t *dst, int pixels, bool inverted);

} // namespace imageio
