#include "foundation/ZBNavFileInfo.h"

#include <cmath>

namespace {

constexpr double kOctaveLow = 0.35;
constexpr double kOctaveHigh = 0.65;

} // namespace

ZBImagePtr ZBNavFileInfo::atomImageByType(ImageScaleType type, bool *failFlag) const
{
    const bool failed = type != 0 && (m_failedImageTypeMask & imageScaleTypeBit(type)) != 0;
    if (failFlag)
        *failFlag = failed;
    if (failed)
        return nullptr;
    return m_images.value(type);
}

ZBImagePtr ZBNavFileInfo::imageByType(ImageScaleType type, bool *failFlag) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return atomImageByType(type, failFlag);
}

void ZBNavFileInfo::setImage(const ZBImagePtr &image, bool failFlag, ImageScaleType type, qint64 equivalentImageTypeMask)
{
    if (type < 1 || type > ImageScaleTypeLast)
        return;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!image || failFlag) {
        m_failedImageTypeMask |= imageScaleTypeBit(type) | equivalentImageTypeMask;
        return;
    }
    m_images.insert(type, image);
    if (equivalentImageTypeMask != 0) {
        for (ImageScaleType t = 1; t <= ImageScaleTypeLast; ++t) {
            if (equivalentImageTypeMask & imageScaleTypeBit(t))
                m_images.insert(t, image);
        }
        m_equivalentImageTypeMask.insert(type, equivalentImageTypeMask);
    }
}

void ZBNavFileInfo::freeImages(int level)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (level == 3) {
        m_images.clear();
        m_equivalentImageTypeMask.clear();
        m_failedImageTypeMask = 0;
        return;
    }
    if (level != 1 && level != 2)
        return;
    const ImageScaleType lastKept = (level == 1) ? ImageScaleTypeFit256 : ImageScaleTypeFitScreen;
    qint64 keep = 0;
    for (ImageScaleType t = ImageScaleTypeSmallThumb; t <= lastKept; ++t)
        keep |= imageScaleTypeBit(t) | m_equivalentImageTypeMask.value(t, 0);
    for (ImageScaleType t = 1; t <= ImageScaleTypeLast; ++t) {
        if (keep & imageScaleTypeBit(t))
            continue;
        m_images.remove(t);
        m_equivalentImageTypeMask.remove(t);
    }
}

ImageScaleType ZBNavFileInfo::estimateImageScaleTypeNearScale(double scale, bool onlyRealScale)
{
    // Not a number, zero or negative: no class.
    if (!(scale > 0))
        return 0;
    const double l = std::log2(std::min(scale, 1.0));
    double c = std::floor(l);
    const double f = l - c;
    if (f > kOctaveLow) {
        if (!onlyRealScale && 1 - f > kOctaveLow)
            return 0;
        c += 1;
    }
    const double type = 1 - c;
    if (type < 1 || type > ImageScaleTypeSmallestReduced)
        return 0;
    return ImageScaleType(type);
}

ZBImagePtr ZBNavFileInfo::matchImageByScale(double scale, ImageScaleType *preferredImageType, bool *failFlag) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const double s = std::min(scale, 1.0);
    // A zero scale, or one that is not a positive number, gets the small thumbnail.
    if (!(s > 0))
        return atomImageByType(ImageScaleTypeSmallThumb, failFlag);

    const double l = std::log2(s);
    ImageScaleType above = 0, below = 0;
    double distAbove = 1000, distBelow = 1000;
    // Types in increasing order, so that equal distances resolve the same way every time.
    for (ImageScaleType k = 1; k <= ImageScaleTypeLast; ++k) {
        const ZBImagePtr image = atomImageByType(k, nullptr);
        if (!image)
            continue;
        const double g = std::log2(image->scaleOfOriginal());
        if (!std::isfinite(g))
            continue;
        if (g >= l) {
            if (g - l < distAbove) {
                distAbove = g - l;
                above = k;
            }
        } else if (l - g < distBelow) {
            distBelow = l - g;
            below = k;
        }
    }

    ImageScaleType chosen = 0;
    const double octA = std::floor(distAbove), octB = std::floor(distBelow);
    if (octA != octB) {
        chosen = (octB < octA) ? below : above;
    } else {
        const double fa = distAbove - octA, fb = distBelow - octB;
        if (fa <= kOctaveHigh)
            chosen = above;
        else if (fb <= kOctaveLow)
            chosen = below;
        else
            chosen = (fb - kOctaveLow < fa - kOctaveHigh) ? below : above;
    }
    if (chosen == 0)
        return atomImageByType(ImageScaleTypeSmallThumb, failFlag);

    if (failFlag)
        *failFlag = false;
    if (preferredImageType) {
        *preferredImageType = 0;
        const ZBFileImgBaseInfoPtr header = imgBaseInfo();
        const ImageScaleType wanted = (header && header->KJCMImageType() == KJCMImageTypeGIF)
            ? ImageScaleTypeFullSize
            : estimateImageScaleTypeNearScale(s, true);
        if (wanted != chosen)
            *preferredImageType = wanted;
    }
    return m_images.value(chosen);
}

bool ZBNavFileInfo::updateSmallThumb(const ZBImagePtr &image)
{
    if (!image)
        return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    const ZBImagePtr current = atomImageByType(ImageScaleTypeSmallThumb, nullptr);
    if (!current || !current->originalImgBaseInfo()
        || !current->originalImgBaseInfo()->isEqual(image->originalImgBaseInfo()))
        return false;
    if (m_equivalentImageTypeMask.value(ImageScaleTypeSmallThumb, 0) & imageScaleTypeBit(ImageScaleTypeFit256))
        return false;
    m_images.insert(ImageScaleTypeSmallThumb, image);
    return true;
}

ZBNavFileInfoPtr ZBNavFileInfo::navFileInfoByReplaceFilePath(const ZBPathString &filePath) const
{
    auto record = std::make_shared<ZBNavFileInfo>(filePath);
    if (const ZBFileImgBaseInfoPtr header = imgBaseInfo())
        record->setImgBaseInfo(header->fileImgBaseInfoByReplaceFilePath(filePath));
    std::lock_guard<std::mutex> lock(m_mutex);
    record->m_images = m_images;
    record->m_equivalentImageTypeMask = m_equivalentImageTypeMask;
    record->m_failedImageTypeMask = m_failedImageTypeMask;
    return record;
}

QHash<ImageScaleType, ZBImagePtr> ZBNavFileInfo::images() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_images;
}

void ZBNavFileInfo::setImages(const QHash<ImageScaleType, ZBImagePtr> &images)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_images = images;
}

QHash<ImageScaleType, qint64> ZBNavFileInfo::equivalentImageTypeMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_equivalentImageTypeMask;
}

void ZBNavFileInfo::setEquivalentImageTypeMask(const QHash<ImageScaleType, qint64> &masks)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_equivalentImageTypeMask = masks;
}

qint64 ZBNavFileInfo::failedImageTypeMask() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_failedImageTypeMask;
}

void ZBNavFileInfo::setFailedImageTypeMask(qint64 mask)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failedImageTypeMask = mask;
}
