/*
 * Turns ICC profile bytes into lcms transforms to sRGB and runs them over pixel rows, with a plain
 * arithmetic route for CMYK that needs no profile. convertRgbaToSrgb asks iccColorModel for the
 * profile's colour space, picks the matching input kind, builds a ColorTransform through create
 * and passes each row to convertRow in place. OpenProfile owns the lcms handles while a profile is
 * inspected; create takes the context out of it once the transform exists, because the transform
 * lives in that context. Data that does not parse ends as a null transform, an empty string or
 * false.
 */
#include "ColorManagement.h"

#include "ImageSource.h"

#include <lcms2.h>

#include <algorithm>
#include <vector>

namespace imageio {

namespace {

// A profile opened in its own context; closes both on destruction.
struct OpenProfile {
    cmsContext context = nullptr;
    cmsHPROFILE profile = nullptr;
    explicit OpenProfile(const QByteArray &icc)
    {
        // An ICC profile begins with a 128-byte header and a 4-byte tag count, so shorter data
        // cannot hold one; both handles then stay null.
        if (icc.size() < 132)
            return;
        context = cmsCreateContext(nullptr, nullptr);
        if (!context)
            return;
        cmsSetLogErrorHandlerTHR(context, nullptr);
        profile = cmsOpenProfileFromMemTHR(context, icc.constData(), cmsUInt32Number(icc.size()));
    }
    // The profile lives in the context, so it is closed first.
    ~OpenProfile()
    {
        if (profile)
            cmsCloseProfile(profile);
        if (context)
            cmsDeleteContext(context);
    }
    // Gives up ownership of the context so that the destructor leaves it alone; create closes the
    // profile before calling this.
    cmsContext release()
    {
        cmsContext c = context;
        context = nullptr;
        return c;
    }
};

} // namespace

std::unique_ptr<ColorTransform> ColorTransform::create(const QByteArray &icc, IccInput input)
{
    OpenProfile in(icc);
    if (!in.profile)
        return nullptr;
    const cmsColorSpaceSignature space = cmsGetColorSpace(in.profile);
    cmsUInt32Number inFormat = 0;
    cmsUInt32Number outFormat = 0;
    switch (input) {
    case IccInput::Rgba:
        if (space != cmsSigRgbData)
            return nullptr;
        inFormat = TYPE_RGBA_8;
        outFormat = TYPE_RGBA_8;
        break;
    case IccInput::GrayInRgba:
        if (space != cmsSigGrayData)
            return nullptr;
        // lcms sees packed one-byte gray going in and three-byte RGB coming out, so convertRow has
        // to unpack and repack the RGBA pixels around it.
        inFormat = TYPE_GRAY_8;
        outFormat = TYPE_RGB_8;
        break;
    case IccInput::Cmyk:
    case IccInput::CmykInverted:
        if (space != cmsSigCmykData)
            return nullptr;
        inFormat = input == IccInput::Cmyk ? TYPE_CMYK_8 : TYPE_CMYK_8_REV;
        outFormat = TYPE_RGBA_8;
        break;
    }
    cmsHPROFILE srgb = cmsCreate_sRGBProfileTHR(in.context);
    if (!srgb)
        return nullptr;
    cmsHTRANSFORM transform = cmsCreateTransformTHR(in.context, in.profile, inFormat, srgb, outFormat,
                                                    INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
    // A finished transform no longer needs the profiles it was made from, so sRGB is closed here
    // on success and failure alike.
    cmsCloseProfile(srgb);
    if (!transform)
        return nullptr;
    std::unique_ptr<ColorTransform> result(new ColorTransform);
    result->m_input = input;
    result->m_transform = transform;
    cmsCloseProfile(in.profile);
    in.profile = nullptr;
    result->m_context = in.release();
    return result;
}

ColorTransform::~ColorTransform()
{
    // The transform was created inside the context and has to go before it.
    if (m_transform)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
    if (m_context)
        cmsDeleteContext(static_cast<cmsContext>(m_context));
}

void ColorTransform::convertRow(const uint8_t *src, uint8_t *dst, int pixels) const
{
    if (pixels <= 0)
        return;
    auto *transform = static_cast<cmsHTRANSFORM>(m_transform);
    switch (m_input) {
    case IccInput::Rgba:
        if (src != dst)
            for (int i = 0; i < pixels * 4; ++i)
                dst[i] = src[i];
        // Same layout in and out: lcms leaves the alpha bytes alone.
        cmsDoTransform(transform, dst, dst, cmsUInt32Number(pixels));
        break;
    case IccInput::GrayInRgba: {
        // In pieces through stack buffers: a row conversion never allocates.
        uint8_t gray[256];
        uint8_t rgb[256 * 3];
        // A row of 600 pixels goes through as 256, 256 and 88. Each piece's R values are copied
        // out before any of it is written, so src and dst may be the same row.
        for (int start = 0; start < pixels; start += 256) {
            const int n = std::min(256, pixels - start);
            const uint8_t *in = src + size_t(start) * 4;
            uint8_t *out = dst + size_t(start) * 4;
            for (int i = 0; i < n; ++i)
                gray[i] = in[i * 4];
            cmsDoTransform(transform, gray, rgb, cmsUInt32Number(n));
            for (int i = 0; i < n; ++i) {
                out[i * 4 + 3] = in[i * 4 + 3];
                out[i * 4] = rgb[i * 3];
                out[i * 4 + 1] = rgb[i * 3 + 1];
                out[i * 4 + 2] = rgb[i * 3 + 2];
            }
        }
        break;
    }
    case IccInput::Cmyk:
    case IccInput::CmykInverted:
        for (int i = 0; i < pixels; ++i)
            dst[i * 4 + 3] = 255;
        cmsDoTransform(transform, src, dst, cmsUInt32Number(pixels));
        // The transform writes three colour bytes per pixel and skips the fourth, so alpha is set
        // here.
        for (int i = 0; i < pixels; ++i)
            dst[i * 4 + 3] = 255;
        break;
    }
}

QString iccColorModel(const QByteArray &icc)
{
    OpenProfile p(icc);
    if (!p.profile)
        return {};
    switch (cmsGetColorSpace(p.profile)) {
    case cmsSigRgbData:
        return QStringLiteral("RGB");
    case cmsSigGrayData:
        return QStringLiteral("Gray");
    case cmsSigCmykData:
        return QStringLiteral("CMYK");
    default:
        return {};
    }
}

QString iccDescription(const QByteArray &icc)
{
    OpenProfile p(icc);
    if (!p.profile)
        return {};
    const cmsUInt32Number n = cmsGetProfileInfo(p.profile, cmsInfoDescription, "en", "US", nullptr, 0);
    if (n == 0 || n > 65536)
        return {};
    // n counts bytes, not characters. The extra zero element ends the string: 40 bytes with a
    // 4-byte wchar_t make 11 elements.
    std::vector<wchar_t> text(n / sizeof(wchar_t) + 1, 0);
    cmsGetProfileInfo(p.profile, cmsInfoDescription, "en", "US", text.data(), n);
    return QString::fromWCharArray(text.data()).trimmed();
}

void setProfileName(QVariantMap &properties, const QByteArray &icc)
{
    const QString name = iccDescription(icc);
    if (!name.isEmpty())
        properties.insert(key::ProfileName, name);
}

bool convertRgbaToSrgb(const QByteArray &icc, uint8_t *rgba, int width, int height, size_t bytesPerRow)
{
    if (!rgba || width <= 0 || height <= 0)
        return false;
    const QString model = iccColorModel(icc);
    std::unique_ptr<ColorTransform> transform;
    if (model == QLatin1String("RGB"))
        transform = ColorTransform::create(icc, IccInput::Rgba);
    else if (model == QLatin1String("Gray"))
        transform = ColorTransform::create(icc, IccInput::GrayInRgba);
    // A CMYK or unreadable profile leaves the transform null, and this return comes before any
    // pixel is touched.
    if (!transform)
        return false;
    for (int y = 0; y < height; ++y) {
        uint8_t *row = rgba + bytesPerRow * size_t(y);
        transform->convertRow(row, row, width);
    }
    return true;
}

// Brings both storage conventions to light left, then multiplies each channel by black and divides
// by 255 with rounding. For stored C = 128 and K = 55, not inverted, c is 127 and k is 200, and
// (25400 + 127) / 255 gives R = 100.
void cmykRowToRgba(const uint8_t *src, uint8_t *dst, int pixels, bool inverted)
{
    for (int i = 0; i < pixels; ++i) {
        unsigned c = src[i * 4], m = src[i * 4 + 1], y = src[i * 4 + 2], k = src[i * 4 + 3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // Now each value is the amount of light left (255 = no ink).
        dst[i * 4] = uint8_t((c * k + 127) / 255);
        dst[i * 4 + 1] = uint8_t((m * k + 127) / 255);
        dst[i * 4 + 2] = uint8_t((y * k + 127) / 255);
        dst[i * 4 + 3] = 255;
    }
}

} // namespace imageio
