#pragma once
// One file's cache of decoded images keyed by ImageScaleType, with the types
// that failed to load and, for an image stored under several types, the mask
// of the other types it stands for. Every operation, the property accessors
// included, holds the record's own lock for its whole run.
#include "foundation/ImageScaleType.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBImage.h"

#include <QHash>
#include <memory>
#include <mutex>

class ZBNavFileInfo;
using ZBNavFileInfoPtr = std::shared_ptr<ZBNavFileInfo>;

class ZBNavFileInfo : public ZBFileInfo {
public:
    explicit ZBNavFileInfo(const ZBPathString &filePath) : ZBFileInfo(filePath) {}

    // None (and *failFlag true) when the type is marked failed, else the image
    // stored under the type, if any.
    ZBImagePtr imageByType(ImageScaleType type, bool *failFlag = nullptr) const;

    // Types 1 to 11 only. No image or failFlag: the type and every type of the
    // mask are marked failed. Else the image is stored under the type and each
    // type 1 to 11 of the mask, and a non-zero mask is recorded for the type.
    void setImage(const ZBImagePtr &image, bool failFlag, ImageScaleType type, qint64 equivalentImageTypeMask);

    // Level 3 clears everything (failures too); level 1 keeps types 8 and 9,
    // level 2 types 8 to 11, each with the types in their recorded masks; any
    // other level does nothing.
    void freeImages(int level);

    // The cached image that best suits drawing at a scale, and in
    // *preferredImageType the type worth loading next (left untouched when
    // nothing but the small thumbnail could be offered).
    ZBImagePtr matchImageByScale(double scale, ImageScaleType *preferredImageType, bool *failFlag) const;

    // Replaces the small thumbnail by a newer decode of the same file version.
    bool updateSmallThumb(const ZBImagePtr &image);

    // A record for the renamed file: the header for the new path, copies of the
    // tables (the images shared). This record stays as it is.
    ZBNavFileInfoPtr navFileInfoByReplaceFilePath(const ZBPathString &filePath) const;

    // The size class 1 to 7 that suits a scale, or 0.
    static ImageScaleType estimateImageScaleTypeNearScale(double scale, bool onlyRealScale);

    QHash<ImageScaleType, ZBImagePtr> images() const;
    void setImages(const QHash<ImageScaleType, ZBImagePtr> &images);
    QHash<ImageScaleType, qint64> equivalentImageTypeMask() const;
    void setEquivalentImageTypeMask(const QHash<ImageScaleType, qint64> &masks);
    qint64 failedImageTypeMask() const;
    void setFailedImageTypeMask(qint64 mask);

private:
    // The same as imageByType for callers already holding the lock.
    ZBImagePtr atomImageByType(ImageScaleType type, bool *failFlag) const;

    mutable std::mutex m_mutex;
    QHash<ImageScaleType, ZBImagePtr> m_images;
    QHash<ImageScaleType, qint64> m_equivalentImageTypeMask;
    qint64 m_failedImageTypeMask = 0;
};
