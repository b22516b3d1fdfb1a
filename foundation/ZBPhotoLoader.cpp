/*
 * Reads an image file's header and decodes the file at a wanted size. A request by scale type is
 * first turned into a size computed from the header, then goes to the overload that takes a size,
 * and from there to loadImageByCore; for the small thumb type the embedded thumbnail is tried
 * before that. Files are opened through openSource, which reuses the source that a surrounding
 * ReadOnceScope keeps for the thread. That source and the requested type are thread-local, while
 * the decode statistics are global, behind a mutex and atomics.
 */
#include "ZBPhotoLoader.h"

#include "foundation/ZBDecodeShare.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBNavFileInfo.h"
#include "platform/OperationQueue.h"
#include "platform/UniformTypes.h"
#include "platform/imageio/ImageDestination.h"
#include "platform/imageio/ImageSource.h"

#include "platform/imageio/PixelOps.h"

#include <QGuiApplication>
#include <QScreen>
#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// Types 8 to 11 fit the image into a box; types 1 to 7 divide it by a power of two.
bool isFitType(ImageScaleType t) { return t >= 8 && t <= 11; }

std::atomic<bool> g_counting{false};
std::atomic<int> g_fileReads{0};

// ---- reading once: the source of the file last read on this thread, while a scope lives
struct ReadOnce {
    int depth = 0;
    QString path;
    std::shared_ptr<imageio::ImageSource> source;
};
// Holds one file per thread: opening a second path inside a scope replaces the first, and going
// back to the first reads it again.
thread_local ReadOnce t_readOnce;

// The source of the file; within a scope, the one already read for it.
std::shared_ptr<imageio::ImageSource> openSource(const ZBPathString &path)
{
    if (t_readOnce.depth > 0 && t_readOnce.source && t_readOnce.path == path.path())
        return t_readOnce.source;
    auto source = imageio::ImageSource::createWithPath(path.path());
    // Counts attempts: a file that could not be opened adds one too, a source reused above does
    // not.
    if (g_counting.load(std::memory_order_relaxed))
        ++g_fileReads;
    // A failed open is kept as null, which the test at the top does not accept, so the next call
    // tries the file again.
    if (t_readOnce.depth > 0) {
        t_readOnce.path = path.path();
        t_readOnce.source = source;
    }
    return source;
}

// ---- statistics
std::mutex g_recordsMutex;
QList<ZBPhotoLoader::DecodeRecord> g_records;
thread_local ImageScaleType t_requestType = 0;

void record(const ZBPathString &path, QSize size, bool fullSize, bool derived, bool embedded)
{
    if (!g_counting.load(std::memory_order_relaxed))
        return;
    ZBPhotoLoader::DecodeRecord r;
    r.path = path.path();
    r.type = t_requestType;
    r.size = size;
    r.fullSize = fullSize;
    r.derived = derived;
    r.embedded = embedded;
    std::lock_guard lock(g_recordsMutex);
    g_records.append(r);
}

// Sets the scale type that statistics record for the calls below it on this thread.
struct RequestTypeScope {
    ImageScaleType previous;
    explicit RequestTypeScope(ImageScaleType t) : previous(t_requestType) { t_requestType = t; }
    ~RequestTypeScope() { t_requestType = previous; }
};

// Can give 0 for the short side of a very thin image; loadImage by size handles that case.
QSizeF floorSize(const QSizeF &s) { return QSizeF(std::floor(s.width()), std::floor(s.height())); }

// Both sides must be zero or less. 0 x 0 asks for the full frame, while 256 x 0 is not zero here:
// it stands for a short side that was rounded away.
bool isZeroSize(const QSizeF &s) { return s.width() <= 0 && s.height() <= 0; }

} // namespace

ZBPhotoLoader::ZBPhotoLoader()
{
    // The cast gives null without an application or with a non-GUI one, and the screen is then not
    // asked for.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            m_sizeForCheckLargeFitin = QSizeF(screen->size());
    }
}

bool ZBPhotoLoader::cancelled(const Operation *operation)
{
    // A null operation counts as never cancelled, so callers that have none may pass null.
    return operation && operation->isCancelled();
}

// ---------------------------------------------------------------- header

ZBPhotoLoader::ReadOnceScope::ReadOnceScope() : m_outermost(t_readOnce.depth == 0) { ++t_readOnce.depth; }

ZBPhotoLoader::ReadOnceScope::~ReadOnceScope()
{
    // The thread's storage outlives the scope, so without this release the bytes would stay in
    // memory until the thread ends.
    if (--t_readOnce.depth == 0) {
        t_readOnce.source.reset();
        t_readOnce.path.clear();
    }
}

// Switching counting off keeps what was gathered so far; resetDecodeRecords clears it.
void ZBPhotoLoader::setDecodeCountingEnabled(bool enabled) { g_counting = enabled; }

QList<ZBPhotoLoader::DecodeRecord> ZBPhotoLoader::decodeRecords()
{
    std::lock_guard lock(g_recordsMutex);
    return g_records;
}

int ZBPhotoLoader::fileReadCount() { return g_fileReads.load(); }

void ZBPhotoLoader::resetDecodeRecords()
{
    std::lock_guard lock(g_recordsMutex);
    g_records.clear();
    g_fileReads = 0;
}

ZBFileImgBaseInfoPtr ZBPhotoLoader::loadImgBaseInfo(const ZBPathString &path, const Operation *) const
{
    const auto source = openSource(path);
    if (!source)
        return {};
    // The raw EXIF, IPTC and XMP blocks travel with the properties, so that a
    // save of the decoded image can put back what the map does not hold.
    const QVariantMap properties = imageio::propertiesWithRawMetadata(source->propertiesAtIndex(0), source->rawMetadata());
    qint64 width = properties.value(QLatin1String(imageio::key::PixelWidth)).toLongLong();
    qint64 height = properties.value(QLatin1String(imageio::key::PixelHeight)).toLongLong();
    // When the properties hold no size, frame 0 is decoded just to measure it. This costs a full
    // decode, but happens only when both sides read as 0.
    if (width == 0 && height == 0) {
        if (const auto frame = source->createImageAtIndex(0)) {
            width = frame->width;
            height = frame->height;
        }
        if (width == 0 && height == 0)
            return {};
    }
    // A missing orientation reads as 0, and the kind below is 0 when no provider is set.
    const qint64 orientation = properties.value(QLatin1String(imageio::key::Orientation)).toLongLong();
    const QString type = source->type();
    const quint64 kind = m_infoProvider ? m_infoProvider->imageTypeToKJCMType(type) : 0;
    const auto date = path.dateModified();
    if (!date)
        return {};
    return ZBFileImgBaseInfo::create(path, type, kind, date, QSizeF(width, height), orientation, properties);
}

// ---------------------------------------------------------------- decoding

ZBFileImgBaseInfoPtr ZBPhotoLoader::currentHeader(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                                  const Operation *operation) const
{
    // A header given for a file that has changed since yields none instead of a silent re-read, so
    // the caller has to load a new header and does not mix old sizes with new pixels.
    if (imageBaseInfo)
        return imageBaseInfo->fileModified() ? ZBFileImgBaseInfoPtr() : imageBaseInfo;
    return loadImgBaseInfo(path, operation);
}

ZBImagePtr ZBPhotoLoader::loadImage(const ZBPathString &path, ImageScaleType imageScaleType,
                                    const ZBFileImgBaseInfoPtr &imageBaseInfo, const Operation *operation,
                                    ImageScaleType *equivalentImageType) const
{
    return loadImage(path, imageScaleType, imageBaseInfo, true, operation, equivalentImageType);
}

ZBImagePtr ZBPhotoLoader::loadImage(const ZBPathString &path, ImageScaleType type,
                                    const ZBFileImgBaseInfoPtr &imageBaseInfo, bool multipleFramesFlag,
                                    const Operation *operation, ImageScaleType *equivalentImageType) const
{
    // Only types 1 to 11 exist here; type 0, which means no type, is refused as well.
    if (type < 1 || type > 11)
        return {};
    // Opened before the header is read, so that the header, the embedded thumbnail and a decode on
    // this thread can share one reading of the file.
    const ReadOnceScope readOnce;
    const RequestTypeScope requestType(type);
    const ZBFileImgBaseInfoPtr header = currentHeader(path, imageBaseInfo, operation);
    if (!header)
        return {};

    // The embedded thumbnail is the cheap way. When there is none, the code falls through to a
    // normal decode into the 256 box, unless the thumbnail failed because of a cancel.
    if (type == ImageScaleTypeSmallThumb) {
        if (ZBImagePtr thumb = loadThumbByCore(path, header, operation)) {
            if (equivalentImageType)
                *equivalentImageType = 0;
            return thumb;
        }
        if (cancelled(operation))
            return {};
    }

    QSizeF want;
    ImageScaleType equivalent = 0;
    bool multi = multipleFramesFlag;
    if (!isFitType(type)) {
        want = imageSizeByScaleType(type, header);
    } else {
        // A fit may turn into one of the power-of-two types; equivalent then holds that type, so
        // the caller can learn that the result equals a plain reduction.
        want = calcPreferredImageSizeForImageScaleType(type, header, &equivalent);
        if (type == ImageScaleTypeSmallThumb || type == ImageScaleTypeFit256)
            multi = false;
    }
    // A side below 1 makes the overload below resample its decode, so the result no longer matches
    // a power-of-two type.
    if (want.width() < 1 || want.height() < 1)
        equivalent = 0;

    ZBImagePtr image = loadImage(path, header, want, multi, operation);
    // Written only on success; after a failed decode the caller's variable keeps its value.
    if (image && equivalentImageType)
        *equivalentImageType = equivalent;
    return image;
}

ZBImagePtr ZBPhotoLoader::loadImage(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                                    const QSizeF &wantImageSize, bool multipleFramesFlag,
                                    const Operation *operation) const
{
    // The header is checked again here, also when the overload by type has just done so; a file
    // changed in between gives none.
    const ZBFileImgBaseInfoPtr header = currentHeader(path, imageBaseInfo, operation);
    if (!header)
        return {};

    QSizeF decodeSize = wantImageSize;
    bool resample = false;
    // The codec cannot be asked for a side of 0. For a raw frame of 10000 x 10 and a wanted 256 x
    // 0, the decode size becomes 1000 x 1, the same shape with a short side of 1, and resizeImage
    // then brings the result to 256 x 1.
    if (!isZeroSize(wantImageSize) && (wantImageSize.width() < 1 || wantImageSize.height() < 1)) {
        const QSizeF raw = header->rawFrameSize();
        if (raw.width() <= 0 || raw.height() <= 0)
            return {};
        decodeSize = wantImageSize.width() < 1 ? QSizeF(1, raw.height() / raw.width())
                                               : QSizeF(raw.width() / raw.height(), 1);
        resample = true;
    }
    if (cancelled(operation))
        return {};
    ZBImagePtr image = loadImageByCore(path, header, decodeSize, multipleFramesFlag, operation);
    // A cancel during the decode discards even a finished image.
    if (!image || cancelled(operation))
        return {};
    if (resample)
        image = resizeImage(image, wantImageSize, operation);
    return image;
}

ZBImagePtr ZBPhotoLoader::loadImageByCore(const ZBPathString &path, const ZBFileImgBaseInfoPtr &header,
                                          const QSizeF &wantImageSize, bool multipleFramesFlag,
                                          const Operation *operation)
{
    if (!header)
        return {};
    // Either 0 x 0 or exactly the raw size means the stored frame; everything else takes the
    // codec's reduced decode, bounded by the longer side.
    const bool full = isZeroSize(wantImageSize) || wantImageSize == header->rawFrameSize();
    const imageio::CancelCheck check = [operation] { return cancelled(operation); };
    const int maxPixelSize = int(std::max(wantImageSize.width(), wantImageSize.height()));
    const QSizeF raw = header->rawFrameSize();
    const bool gif = header->KJCMImageType() == KJCMImageTypeGIF;

    // A still image of a file read once (its header): one decode per size, shared.
    if (!gif && raw.width() >= 1 && raw.height() >= 1 && header->filePath() == path && !path.isMemoryFilePathString()) {
        const QSize rawSize(int(raw.width()), int(raw.height()));
        // The size the decode will have, not the one asked for, so that requests with different
        // boxes but equal results meet in the same share entry.
        const QSize target = full ? rawSize : imageio::fitSize(rawSize.width(), rawSize.height(), maxPixelSize);
        // The key is made from the header, which is why the condition above demands that the
        // header belongs to this very path.
        const ZBDecodeShare::FileKey key{header};
        ZBDecodeShare::Origin origin = ZBDecodeShare::Origin::Decoded;
        const std::optional<imageio::PixelBuffer> frame = ZBDecodeShare::shared().obtain(
            key, target, full,
            [&]() -> std::optional<imageio::PixelBuffer> {
                // The source is opened only when a decode from the file is needed; a result taken
                // from the share reads nothing here.
                const auto source = openSource(path);
                if (!source)
                    return std::nullopt;
                return full ? source->createImageAtIndex(0, check) : source->createThumbnailAtIndex(0, maxPixelSize, check);
            },
            check, &origin);
        if (!frame || frame->isNull() || cancelled(operation))
            return {};
        record(path, QSize(frame->width, frame->height), full, origin == ZBDecodeShare::Origin::Derived, false);
        return std::make_shared<ZBImage>(QList<ZBBitmapPtr>{std::make_shared<ZBBitmap>(*frame)}, header);
    }

    const auto source = openSource(path);
    if (!source)
        return {};
    // Several frames come only from a GIF decoded at full size with the flag set. A reduced GIF
    // gives its first frame alone.
    const int frameCount = (multipleFramesFlag && gif && full) ? source->count() : 1;
    QList<ZBBitmapPtr> bitmaps;
    QList<double> delays;
    for (int i = 0; i < frameCount; ++i) {
        const auto frame = full ? source->createImageAtIndex(i, check)
                                : source->createThumbnailAtIndex(i, maxPixelSize, check);
        // A frame that fails to decode is left out together with its delay, which keeps the two
        // lists in step; the call fails only when no frame at all is left.
        if (frame && !frame->isNull()) {
            bitmaps.append(std::make_shared<ZBBitmap>(*frame));
            if (frameCount > 1) {
                // Each frame plays for its own delay.
                const QVariantMap gif =
                    source->propertiesAtIndex(i).value(QLatin1String(imageio::key::GIFDictionary)).toMap();
                const QVariant delay = gif.value(QStringLiteral("DelayTime"));
                // A frame without a delay of its own takes the header's.
                delays.append(delay.isValid() ? delay.toDouble() : header->delayTime());
            }
        }
        if (cancelled(operation))
            return {};
    }
    if (bitmaps.isEmpty())
        return {};
    record(path, QSize(bitmaps.first()->width(), bitmaps.first()->height()), full, false, false);
    auto image = std::make_shared<ZBImage>(bitmaps, header);
    if (delays.size() > 1)
        image->setFrameDelayTimes(delays);
    return image;
}

ZBImagePtr ZBPhotoLoader::loadThumbByCore(const ZBPathString &path, const ZBFileImgBaseInfoPtr &header,
                                          const Operation *operation)
{
    if (!header)
        return {};
    const auto source = openSource(path);
    if (!source)
        return {};
    const auto thumb = source->copyEmbeddedThumbnail(256);
    if (!thumb || thumb->isNull())
        return {};
    // Recorded before any turning below, so the size is that of the thumbnail as stored in the
    // file.
    record(path, QSize(thumb->width, thumb->height), false, false, true);
    auto image = std::make_shared<ZBImage>(QList<ZBBitmapPtr>{std::make_shared<ZBBitmap>(*thumb)}, header);
    const QSizeF raw = header->rawFrameSize();
    // A square image has no orientation to compare, so its thumbnail is used as it is.
    if (raw.width() == raw.height())
        return image;
    if (cancelled(operation))
        return {};
    const bool rawLandscape = raw.width() > raw.height();
    const bool thumbLandscape = thumb->width > thumb->height;
    // The thumbnail should lie the way the raw frame does. With a raw frame of 4000 x 3000 and a
    // thumbnail of 120 x 160 the two disagree, and the thumbnail is turned by the angle of the
    // file's orientation, or by 270 when that angle is 0.
    if (rawLandscape != thumbLandscape) {
        qint64 angle = ZBFileImgBaseInfo::angleByOrientation(header->rawOrientation());
        if (angle == 0)
            angle = 270;
        const QImage turned = ZBImageTools::imageRotatedByAngle(image->convertToImage(), angle);
        if (turned.isNull())
            return {};
        image = std::make_shared<ZBImage>(turned, header);
    }
    return image;
}

ZBImagePtr ZBPhotoLoader::createImageByImageRef(const QImage &imageRef, const ZBFileImgBaseInfoPtr &header)
{
    if (imageRef.isNull() || !header)
        return {};
    return std::make_shared<ZBImage>(imageRef, header);
}

// Nearest-neighbour scaling of the first frame only; the other frames of an animation are dropped.
// Gives none for a 0 x 0 target, or when the file has changed since its header was read.
ZBImagePtr ZBPhotoLoader::resizeImage(const ZBImagePtr &image, const QSizeF &toSize, const Operation *) const
{
    if (!image || isZeroSize(toSize) || !image->originalImgBaseInfo() || image->originalImgBaseInfo()->fileModified())
        return {};
    if (image->frameCount() == 0)
        return {};
    const imageio::PixelBuffer &src = image->frameDatas().first();
    if (src.isNull())
        return {};
    // Fractions are cut off, but a side never drops below one pixel; a target of 256 x 0 relies on
    // this.
    const qint64 tw = std::max<qint64>(1, qint64(toSize.width()));
    const qint64 th = std::max<qint64>(1, qint64(toSize.height()));
    auto bitmap = ZBBitmap::initEmptyBitmapWithPixelArrayFormat(ZBBitmap::kPixelArrayFormatRGBA8888, tw, th);
    if (!bitmap || bitmap->dataBits().isNull())
        return {};
    const imageio::PixelBuffer &dst = bitmap->dataBits();
    const double sx = double(src.width) / double(tw);
    const double sy = double(src.height) / double(th);
    for (qint64 y = 0; y < th; ++y) {
        uint8_t *out = dst.row(int(y));
        const qint64 syy = qint64(double(y) * sy);
        for (qint64 x = 0; x < tw; ++x) {
            // Rounds down to the source pixel: from 1000 to 256 columns sx is 3.90625, so column
            // 255 reads source column 996.
            const qint64 sxx = qint64(double(x) * sx);
            if (sxx < 0 || syy < 0 || sxx >= src.width || syy >= src.height) {
                // A position outside the source becomes opaque white instead of a read past the
                // buffer.
                std::memset(out + x * 4, 255, 4);
                continue;
            }
            std::memcpy(out + x * 4, src.row(int(syy)) + sxx * 4, 4);
        }
    }
    return std::make_shared<ZBImage>(QList<ZBBitmapPtr>{bitmap}, image->originalImgBaseInfo());
}

// ---------------------------------------------------------------- sizes

QSizeF ZBPhotoLoader::imageSizeByScaleType(ImageScaleType type, const ZBFileImgBaseInfoPtr &header)
{
    if (!header || type < 1 || type > 7)
        return QSizeF(0, 0);
    // Type 1 divides by 1, type 4 by 8, type 7 by 64. The sides are rounded up, so a width of 1001
    // at type 4 gives (1001 + 7) / 8 = 126, and a side of at least 1 never becomes 0.
    const qint64 d = qint64(1) << (type - 1);
    const QSizeF raw = header->rawFrameSize();
    return QSizeF(std::floor((raw.width() + d - 1) / d), std::floor((raw.height() + d - 1) / d));
}

QSizeF ZBPhotoLoader::calcPreferredImageSizeForImageScaleType(ImageScaleType type, const ZBFileImgBaseInfoPtr &header,
                                                              ImageScaleType *equivalentImageType) const
{
    auto setEquivalent = [&](ImageScaleType e) {
        if (equivalentImageType)
            *equivalentImageType = e;
    };
    setEquivalent(0);
    if (!header || !isFitType(type))
        return QSizeF(0, 0);
    const bool gif = header->KJCMImageType() == KJCMImageTypeGIF;
    // For the two larger boxes a GIF keeps its raw size, because loadImageByCore delivers all
    // frames only at full size.
    if (gif && (type == ImageScaleTypeFit1024x768 || type == ImageScaleTypeFitScreen)) {
        setEquivalent(1);
        return header->rawFrameSize();
    }
    QSizeF box(256, 256);
    if (type == ImageScaleTypeFit1024x768)
        box = m_sizeForCheckSmallFitin;
    else if (type == ImageScaleTypeFitScreen)
        box = m_sizeForCheckLargeFitin;
    if (!gif) {
        // A still image prefers the power-of-two reduction estimated for the box. The size
        // returned is then that of the reduction, not the exact fit.
        const ImageScaleType e = estimateImageScaleTypeNearSize(box, header);
        if (e >= 1 && e <= 7) {
            setEquivalent(e);
            return imageSizeByScaleType(e, header);
        }
    }
    return floorSize(ZBImageTools::calcScalingSize(header->rawFrameSize(), box, ImageScalingFitInsideNoEnlarge));
}

ImageScaleType ZBPhotoLoader::estimateImageScaleTypeNearSize(const QSizeF &size, const ZBFileImgBaseInfoPtr &header)
{
    if (!header)
        return 0;
    const QSizeF raw = header->rawFrameSize();
    // The scale is taken from the floored width: a fit 1024 wide from a raw width of 4000 gives
    // 0.256. A width floored to 0 gives no type.
    const QSizeF fit = floorSize(ZBImageTools::calcScalingSize(raw, size, ImageScalingFitInsideNoEnlarge));
    if (fit.width() <= 0 || raw.width() <= 0)
        return 0;
    return ZBNavFileInfo::estimateImageScaleTypeNearScale(fit.width() / raw.width(), false);
}

bool ZBPhotoLoader::isSmallFitinTypeByCheckSize(const QSizeF &viewSize) const
{
    if (viewSize.width() <= 0 || viewSize.height() <= 0)
        return true;
    const QSizeF screen = m_sizeForCheckLargeFitin;
    // True when the view is at least as close, by ratio, to the 1024 x 768 box as to the screen.
    // On a 1920 x 1080 screen a view of 1280 x 720 compares 1.5 with 0.9375 and gives true; a view
    // filling the screen compares 1 with about 1.41 and gives false.
    return std::min(screen.width() / viewSize.width(), screen.height() / viewSize.height())
           >= std::min(viewSize.width() / 1024.0, viewSize.height() / 768.0);
}

// ---------------------------------------------------------------- others

bool ZBPhotoLoader::isRawFile(const ZBPathString &path) const
{
    if (!m_infoProvider)
        return false;
    return UniformTypes::conformsTo(m_infoProvider->fileUTIByPath(path), QStringLiteral("public.camera-raw-image"));
}

// Every kind except 2 counts as having alpha, including the 0 a header gets without a provider.
bool ZBPhotoLoader::hasAlphaByKJCMType(quint64 kjcmImageType) { return kjcmImageType != 2; }

// Builds the table on the first call, once even when several threads arrive together. The pointer
// stays valid as long as the loader lives. Entry r * 256 + c holds r * c / 255, rounded to nearest
// for r from 0 up; r may also be negative, down to -255.
const uint8_t *ZBPhotoLoader::preMtTable()
{
    std::call_once(m_tableOnce, [this] {
        m_preMtTable.resize(511 * 256);
        for (int r = -255; r <= 255; ++r)
            for (int c = 0; c < 256; ++c)
                m_preMtTable[size_t(r + 255) * 256 + c] = uint8_t((127 + r * c) / 255);
    });
    return m_preMtTable.data() + 255 * 256;   // row 0 in the middle
}

// Works in place and only on RGBA8888, leaving other bitmaps untouched. Alpha itself is not
// changed, so a second call on the same bitmap would darken the colours again.
void ZBPhotoLoader::premultiplyAlpha(MBITMAP *bitmap)
{
    if (!bitmap || bitmap->dwPixelArrayFormat != ZBBitmap::kPixelArrayFormatRGBA8888 || bitmap->lHeight <= 0
        || !bitmap->pPlane[0])
        return;
    const uint8_t *table = preMtTable();
    for (qint64 y = 0; y < bitmap->lHeight; ++y) {
        uint8_t *p = bitmap->pPlane[0] + y * bitmap->lPitch[0];
        for (qint64 x = 0; x < bitmap->lWidth; ++x, p += 4) {
            // The alpha value picks the row and the colour the column: alpha 128 and colour 200
            // give (127 + 25600) / 255 = 100.
            const uint8_t *row = table + ptrdiff_t(p[3]) * 256;
            p[0] = row[p[0]];
            p[1] = row[p[1]];
            p[2] = row[p[2]];
        }
    }
}
