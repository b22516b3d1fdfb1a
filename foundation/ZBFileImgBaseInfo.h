#pragma once
// The header of one image file as it was read: which file, its type, its
// modification date, the stored pixel size of the first frame, the EXIF
// orientation and the display angle and mirror derived from it, the
// properties of the first frame and the frame delay of an animation. Immutable; shared as
// ZBFileImgBaseInfoPtr and read from any thread.
#include "foundation/KJCMImageType.h"
#include "foundation/ZBFileDate.h"
#include "foundation/ZBPathString.h"

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class ZBFileImgBaseInfo;
using ZBFileImgBaseInfoPtr = std::shared_ptr<const ZBFileImgBaseInfo>;

class ZBFileImgBaseInfo {
public:
    // imageUTI is the file's type as a MIME name ("image/jpeg"); an
    // orientation of 0 is stored as 1.
    ZBFileImgBaseInfo(const ZBPathString &filePath, const QString &imageUTI, quint64 kjcmImageType,
                      const std::optional<ZBFileDate> &fileModificationDate, const QSizeF &rawFrameSize,
                      qint64 orientation, const QVariantMap &properties);

    static ZBFileImgBaseInfoPtr create(const ZBPathString &filePath, const QString &imageUTI, quint64 kjcmImageType,
                                       const std::optional<ZBFileDate> &fileModificationDate,
                                       const QSizeF &rawFrameSize, qint64 orientation, const QVariantMap &properties)
    {
        return std::make_shared<const ZBFileImgBaseInfo>(filePath, imageUTI, kjcmImageType, fileModificationDate,
                                                         rawFrameSize, orientation, properties);
    }

    // A header for an image that exists only in memory ("$memoryfile$", no
    // type, no date, orientation 1).
    static ZBFileImgBaseInfoPtr createMemoryFileImgBaseInfoWithRawFrameSize(const QSizeF &rawFrameSize,
                                                                           const QVariantMap &properties);

    // The same header for another path (after a rename).
    ZBFileImgBaseInfoPtr fileImgBaseInfoByReplaceFilePath(const ZBPathString &filePath) const;

    // EXIF orientation to display angle: 3, 4 -> 180; 5, 6 -> 90; 7, 8 -> 270; else 0.
    static qint64 angleByOrientation(qint64 orientation);
    // True for the orientations that mirror the picture after its turn: 2, 4, 5 and 7.
    static bool isMirroredByOrientation(qint64 orientation);

    // False for an in-memory image; else true when the file's modification
    // date (read now, at full precision) cannot be read or differs from the
    // stored one.
    bool fileModified() const;
    // Same path and an equal modification date; a header without a date equals nothing.
    bool isEqual(const ZBFileImgBaseInfo *other) const;
    bool isEqual(const ZBFileImgBaseInfoPtr &other) const { return isEqual(other.get()); }
    // Size in bytes read now; 0 when it cannot be read.
    qint64 fileSize() const;
    // (DPIWidth, DPIHeight) of the properties, 0 for a missing entry.
    QSizeF dpi() const;

    QRectF rawFrameRect() const { return QRectF(QPointF(0, 0), m_rawFrameSize); }
    // The raw rectangle turned by the orientation angle (its bounding box).
    QRectF frameRect() const;
    QSizeF frameSize() const { return frameRect().size(); }

    const ZBPathString &filePath() const { return m_filePath; }
    const QString &imageUTI() const { return m_imageUTI; }
    quint64 KJCMImageType() const { return m_kjcmImageType; }   // a KJCMImageTypeValue
    const std::optional<ZBFileDate> &fileModificationDate() const { return m_fileModificationDate; }
    QSizeF rawFrameSize() const { return m_rawFrameSize; }
    qint64 rawOrientation() const { return m_rawOrientation; }
    qint64 orientationAngle() const { return m_orientationAngle; }
    // The picture is mirrored left to right after the turn by
    // orientationAngle() (orientations 2, 4, 5 and 7).
    bool orientationMirrored() const { return m_orientationMirrored; }
    const QVariantMap &properties() const { return m_properties; }
    double delayTime() const { return m_delayTime; }

private:
    ZBPathString m_filePath;
    QString m_imageUTI;
    quint64 m_kjcmImageType = 0;
    std::optional<ZBFileDate> m_fileModificationDate;
    QSizeF m_rawFrameSize;
    qint64 m_rawOrientation = 1;
    qint64 m_orientationAngle = 0;
    bool m_orientationMirrored = false;
    QVariantMap m_properties;
    double m_delayTime = 0.03;
};
