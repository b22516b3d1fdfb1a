#pragma once
// Turns image files into decoded images: reads a file's header and decodes it
// at one ImageScaleType (a power-of-two reduction, the embedded thumbnail, or
// a fit into one of three boxes) through the image I/O layer. Reduced sizes
// use the codec's own reduction, never a full decode scaled afterwards.
// Every call takes the operation it runs in and gives none as soon as it sees
// that operation cancelled. Any number of threads may call it at once.
#include "foundation/ImageScaleType.h"
#include "foundation/ZBBitmap.h"
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBImage.h"
#include "foundation/ZBPathString.h"

#include <QImage>
#include <QList>
#include <QSize>
#include <QSizeF>
#include <QString>
#include <memory>
#include <mutex>
#include <vector>

class Operation;

// What the loader asks about types.
class ZBPhotoLoaderInfoProvider {
public:
    virtual ~ZBPhotoLoaderInfoProvider() = default;
    virtual quint64 imageTypeToKJCMType(const QString &imageType) const = 0;
    virtual QString fileUTIByPath(const ZBPathString &path) const = 0;
};

class ZBPhotoLoader {
public:
    // The box of type 11 is the primary screen's size in points, read now
    // ((0, 0) without a screen).
    ZBPhotoLoader();

    ZBPhotoLoaderInfoProvider *infoProvider() const { return m_infoProvider; }
    void setInfoProvider(ZBPhotoLoaderInfoProvider *provider) { m_infoProvider = provider; }
    QSizeF sizeForCheckSmallFitin() const { return m_sizeForCheckSmallFitin; }
    QSizeF sizeForCheckLargeFitin() const { return m_sizeForCheckLargeFitin; }
    // Tests fix the screen box.
    void setSizeForCheckLargeFitin(const QSizeF &size) { m_sizeForCheckLargeFitin = size; }

    // ---- Header ----
    ZBFileImgBaseInfoPtr loadImgBaseInfo(const ZBPathString &path, const Operation *operation) const;

    // ---- Decoding ----
    ZBImagePtr loadImage(const ZBPathString &path, ImageScaleType imageScaleType,
                         const ZBFileImgBaseInfoPtr &imageBaseInfo, const Operation *operation,
                         ImageScaleType *equivalentImageType) const;
    ZBImagePtr loadImage(const ZBPathString &path, ImageScaleType imageScaleType,
                         const ZBFileImgBaseInfoPtr &imageBaseInfo, bool multipleFramesFlag,
                         const Operation *operation, ImageScaleType *equivalentImageType) const;
    ZBImagePtr loadImage(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                         const QSizeF &wantImageSize, bool multipleFramesFlag, const Operation *operation) const;
    static ZBImagePtr loadImageByCore(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                      const QSizeF &wantImageSize, bool multipleFramesFlag,
                                      const Operation *operation);
    static ZBImagePtr loadThumbByCore(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                      const Operation *operation);
    static ZBImagePtr createImageByImageRef(const QImage &imageRef, const ZBFileImgBaseInfoPtr &imageBaseInfo);
    ZBImagePtr resizeImage(const ZBImagePtr &image, const QSizeF &toSize, const Operation *operation) const;

    // ---- Size arithmetic ----
    static QSizeF imageSizeByScaleType(ImageScaleType imageScaleType, const ZBFileImgBaseInfoPtr &imageBaseInfo);
    QSizeF calcPreferredImageSizeForImageScaleType(ImageScaleType imageScaleType,
                                                  const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                                  ImageScaleType *equivalentImageType) const;
    static ImageScaleType estimateImageScaleTypeNearSize(const QSizeF &size, const ZBFileImgBaseInfoPtr &imageBaseInfo);
    bool isSmallFitinTypeByCheckSize(const QSizeF &viewSize) const;

    // ---- Reading a file once ----
    // While a scope lives on a thread, the header read and the decodes of one
    // file on that thread share one reading of the file's bytes (and its
    // parsed source). Scopes nest; the outermost one lets the bytes go.
    class ReadOnceScope {
    public:
        ReadOnceScope();
        ~ReadOnceScope();
        ReadOnceScope(const ReadOnceScope &) = delete;
        ReadOnceScope &operator=(const ReadOnceScope &) = delete;

    private:
        bool m_outermost;
    };

    // ---- Decode statistics (benchmarks; nothing is counted while off) ----
    struct DecodeRecord {
        QString path;
        ImageScaleType type = 0;   // the scale type asked for (0: a size without a type)
        QSize size;                // of the result
        bool fullSize = false;     // the frame at its stored size
        bool derived = false;      // made from another decode of the file, not from the file
        bool embedded = false;     // the file's embedded thumbnail
    };
    static void setDecodeCountingEnabled(bool enabled);
    static QList<DecodeRecord> decodeRecords();
    // Readings of a file's bytes (header reads and decodes together).
    static int fileReadCount();
    static void resetDecodeRecords();

    // ---- Others ----
    bool isRawFile(const ZBPathString &path) const;
    static bool hasAlphaByKJCMType(quint64 kjcmImageType);
    void premultiplyAlpha(MBITMAP *bitmap);
    const uint8_t *preMtTable();

private:
    static bool cancelled(const Operation *operation);
    // The given header while its file is unchanged (none once it changed), else a fresh read.
    ZBFileImgBaseInfoPtr currentHeader(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                       const Operation *operation) const;

    ZBPhotoLoaderInfoProvider *m_infoProvider = nullptr;
    QSizeF m_sizeForCheckSmallFitin{1024, 768};
    QSizeF m_sizeForCheckLargeFitin;
    std::once_flag m_tableOnce;
    std::vector<uint8_t> m_preMtTable;
};
