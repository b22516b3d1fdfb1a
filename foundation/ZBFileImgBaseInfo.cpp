/*
 * Fills and queries the immutable header of an image file. The constructor derives the display
 * angle, the mirror flag and the frame delay once from the orientation and the properties; both
 * factory methods go through it, so these values cannot drift from their source. fileModified and
 * fileSize go back to the file system on each call, while the other queries use just the stored
 * values.
 */
#include "foundation/ZBFileImgBaseInfo.h"

#include "foundation/ZBMatrix.h"
#include "platform/imageio/ImageSource.h"

#include <QFile>
#include <sys/stat.h>

ZBFileImgBaseInfo::ZBFileImgBaseInfo(const ZBPathString &filePath, const QString &imageUTI, quint64 kjcmImageType,
                                     const std::optional<ZBFileDate> &fileModificationDate,
                                     const QSizeF &rawFrameSize, qint64 orientation, const QVariantMap &properties)
    : m_filePath(filePath)
    , m_imageUTI(imageUTI)
    , m_kjcmImageType(kjcmImageType)
    , m_fileModificationDate(fileModificationDate)
    , m_rawFrameSize(rawFrameSize)
    , m_rawOrientation(orientation == 0 ? 1 : orientation)
    , m_properties(properties)
{
    // The tag is followed whatever the stored shape: a portrait frame tagged
    // 6 or 8 is a landscape picture (guessing "already turned" from the
    // shape would show such files on their side).
    m_orientationAngle = angleByOrientation(m_rawOrientation);
    m_orientationMirrored = isMirroredByOrientation(m_rawOrientation);

    const QVariant gif = properties.value(QLatin1String(imageio::key::GIFDictionary));
    // Without a GIF dictionary or its DelayTime entry the delay keeps the default of 0.03 from the
    // class.
    if (gif.isValid()) {
        const QVariantMap gifMap = gif.toMap();
        const auto it = gifMap.constFind(QStringLiteral("DelayTime"));
        if (it != gifMap.constEnd())
            m_delayTime = double(it->toFloat());
    }
}

ZBFileImgBaseInfoPtr ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(const QSizeF &rawFrameSize,
                                                                                   const QVariantMap &properties)
{
    return create(ZBPathString::memoryFilePathString(), QString(), 0, std::nullopt, rawFrameSize, 1, properties);
}

ZBFileImgBaseInfoPtr ZBFileImgBaseInfo::fileImgBaseInfoByReplaceFilePath(const ZBPathString &filePath) const
{
    // The old modification date is carried over. A rename leaves a file's modification time alone,
    // so fileModified stays false for the new path.
    return create(filePath, m_imageUTI, m_kjcmImageType, m_fileModificationDate, m_rawFrameSize, m_rawOrientation,
                  m_properties);
}

// Mirrored orientations share the angle of a plain one (4 with 3, 5 with 6, 7 with 8), and
// isMirroredByOrientation tells them apart. Orientation 4, for instance, is a half turn plus a
// left-right mirror, which equals an upside-down flip.
qint64 ZBFileImgBaseInfo::angleByOrientation(qint64 orientation)
{
    switch (orientation) {
    case 3:
    case 4:
        return 180;
    case 5:
    case 6:
        return 90;
    case 7:
    case 8:
        return 270;
    default:
        return 0;
    }
}

bool ZBFileImgBaseInfo::isMirroredByOrientation(qint64 orientation)
{
    return orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
}

bool ZBFileImgBaseInfo::fileModified() const
{
    if (m_filePath.isMemoryFilePathString())
        return false;
    const std::optional<ZBFileDate> now = m_filePath.dateModified();
    if (!now || !m_fileModificationDate)
        return true;
    // Any difference counts, not just a later time, so a file replaced by an older copy is noticed
    // too.
    return *now != *m_fileModificationDate;
}

bool ZBFileImgBaseInfo::isEqual(const ZBFileImgBaseInfo *other) const
{
    // Without a date a header does not even equal itself, which holds for in-memory headers.
    if (!other || !m_fileModificationDate || !other->m_fileModificationDate)
        return false;
    return m_filePath == other->m_filePath && *m_fileModificationDate == *other->m_fileModificationDate;
}

qint64 ZBFileImgBaseInfo::fileSize() const
{
    if (m_filePath.isMemoryFilePathString() || m_filePath.isEmpty())
        return 0;
    struct stat st;
    // stat follows symbolic links, so a link reports the size of its target.
    if (::stat(m_filePath.fileSystemRepresentation().constData(), &st) != 0)
        return 0;
    return qint64(st.st_size);
}

QSizeF ZBFileImgBaseInfo::dpi() const
{
    return QSizeF(m_properties.value(QLatin1String(imageio::key::DPIWidth)).toFloat(),
                  m_properties.value(QLatin1String(imageio::key::DPIHeight)).toFloat());
}

QRectF ZBFileImgBaseInfo::frameRect() const
{
    // A 4000 x 3000 frame with orientation 6 has angle 90 and gives a 3000 x 4000 box. The mirror
    // is left out because it does not change the size.
    return ZBMatrixApplyToRect(ZBMatrixMakeRotation(double(m_orientationAngle)), rawFrameRect());
}
