/*
 * Loads one file's images on worker threads and puts finished results into the file's cache entry.
 * createOperation() turns away duplicates and wraps run() in an operation; run() resizes a larger
 * cached image when it finds one, and otherwise reads the header and decodes the file. Results
 * travel to the main thread as events, held weakly so that a queued load does not keep its
 * listener alive. run() writes the header into the entry itself but leaves the image to a separate
 * store() call.
 */
#include "viewer/navigate/NavFileLoad.h"

#include "foundation/KJCMImageType.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "platform/MainThread.h"

namespace {

// The low 24 bits with bit 7 (0x80) clear. store() passes it as the mask when a small thumbnail
// load fails; other failures pass 0.
constexpr qint64 kFailedAllButSmallThumbMask = 0xFFFF7F;

ZBPhotoLoader *photoLoader() { return PublicObject::getPublicObject()->photoLoader(); }

// Runs the block on the main thread if the events still live then.
void reportOnMainThread(const std::weak_ptr<const NavFileLoadEvents> &events,
                        std::function<void(const NavFileLoadEvents &)> report)
{
    std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock(
        [events, report = std::move(report)] {
            // The lock also keeps the events alive until the report has returned.
            if (const auto live = events.lock())
                report(*live);
        },
        false);
}

} // namespace

QVariantMap NavLoadResult::toUserInfo() const
{
    QVariantMap info;
    info.insert(QStringLiteral("filePath"), QVariant::fromValue(filePath));
    info.insert(QStringLiteral("result"), int(outcome));
    info.insert(QStringLiteral("ImageScaleType"), type);
    // Without an image both keys below are absent, so readers have to check for them.
    if (image) {
        info.insert(QStringLiteral("image"), QVariant::fromValue(image));
        info.insert(QStringLiteral("equivalentImageScaleType"), equivalentType);
    }
    return info;
}

QString NavFileLoad::operationName(ImageScaleType type, const ZBPathString &path)
{
    return QStringLiteral("load ") + QString::number(type) + QLatin1Char(' ') + path.path();
}

std::shared_ptr<ZBBlockOperation> NavFileLoad::createOperation(const ZBNavFileInfoPtr &info, ImageScaleType type,
                                                               bool highPriority,
                                                               const std::shared_ptr<const NavFileLoadEvents> &events)
{
    if (!info)
        return nullptr;
    const qint64 bit = imageScaleTypeBit(type);
    // A type whose bit is 0 is not caught here; for it only the cache check below prevents a
    // repeat.
    if (bit && (m_requestedMask & bit))
        return nullptr;
    bool failed = false;
    if (info->imageByType(type, &failed) || failed)
        return nullptr;
    // Set only once the request is accepted, so a refused one leaves no trace. Nothing here clears
    // a bit again: a type whose operation was cancelled still counts as asked for.
    m_requestedMask |= bit;

    std::weak_ptr<const NavFileLoadEvents> weakEvents = events;
    auto op = ZBBlockOperation::blockOperationWithBlock(
        [info, type, weakEvents](ZBBlockOperation *operation) { run(info, type, operation, weakEvents); });
    op->setQueuePriority(highPriority ? Operation::Normal : Operation::Low);
    op->setName(operationName(type, info->filePath()));
    return op;
}

// Runs on a worker thread: touches only the file's entry and the loader; the
// events are reached on the main thread, and only while they live.
void NavFileLoad::run(const ZBNavFileInfoPtr &info, ImageScaleType type, ZBBlockOperation *operation,
                      const std::weak_ptr<const NavFileLoadEvents> &events)
{
    bool failed = false;
    // Checked again because another load may have filled the entry while this one waited in the
    // queue. This exit sends no event.
    if (info->imageByType(type, &failed) || failed)
        return;
    ZBPhotoLoader *loader = photoLoader();
    const ZBPathString path = info->filePath();
    // The header read and the decode share one reading of the file.
    const ZBPhotoLoader::ReadOnceScope readOnce;

    NavLoadResult result;
    result.filePath = path;
    result.type = type;

    ZBImagePtr larger;
    if (type >= 2 && type <= ImageScaleTypeSmallestReduced) {
        // Lower type numbers are searched from the nearest down, so type 3 tries 2 and then 1. A
        // hit saves reading the file.
        for (ImageScaleType s = type - 1; s >= 1 && !larger; --s)
            larger = info->imageByType(s);
    }
    // A finished image counts as Done even if the operation was cancelled meanwhile; cancellation
    // matters only when there is no image.
    const auto outcomeOf = [operation](const ZBImagePtr &image) {
        if (image)
            return NavLoadResult::Done;
        return operation->isCancelled() ? NavLoadResult::Cancelled : NavLoadResult::Failed;
    };
    if (larger) {
        // The target size comes from the original file's header, not from the dimensions of the
        // cached image being reduced.
        const QSizeF size = ZBPhotoLoader::imageSizeByScaleType(type, larger->originalImgBaseInfo());
        result.image = loader->resizeImage(larger, size, operation);
        result.outcome = outcomeOf(result.image);
    } else {
        if (!info->imgBaseInfo()) {
            // Loads of the file running at once keep one header (the first
            // stored), so that they share their decodes.
            const ZBFileImgBaseInfoPtr read = loader->loadImgBaseInfo(path, operation);
            if (!info->imgBaseInfo())
                info->setImgBaseInfo(read);
            if (!operation->isCancelled())
                reportOnMainThread(events, [path](const NavFileLoadEvents &e) {
                    if (e.headerRead)
                        e.headerRead(path);
                });
        }
        // Taken from the entry again, since another load's header may have been kept instead of
        // the one read here. With no header the decode is skipped and the outcome is Failed, or
        // Cancelled if the operation was.
        const ZBFileImgBaseInfoPtr header = info->imgBaseInfo();
        if (header && !operation->isCancelled())
            result.image = loader->loadImage(path, type, header, operation, &result.equivalentType);
        result.outcome = outcomeOf(result.image);
        if (result.image && type == ImageScaleTypeFit256)
            makeSmallThumb(result.image, path, operation, events);
    }
    // loadImage() was handed a pointer to this field, so it is reset in case a type was written
    // without an image.
    if (!result.image)
        result.equivalentType = ImageScaleTypeNone;

    // Sent for every outcome, including Failed and Cancelled, so the receiver has to look at the
    // outcome.
    performOnMainThread([events, result] {
        if (const auto live = events.lock(); live && live->loaded)
            live->loaded(result);
    });
}

void NavFileLoad::makeSmallThumb(const ZBImagePtr &image, const ZBPathString &path, ZBBlockOperation *operation,
                                 const std::weak_ptr<const NavFileLoadEvents> &events)
{
    // An image already within 160 by 160 needs no smaller copy: 160x120 stops here, 161x100 goes
    // on.
    if (!image || path.isEmpty() || (image->width() <= 160 && image->height() <= 160))
        return;
    // Keeps the proportions, so 256x192 becomes 160x120.
    const QSizeF size = ZBImageTools::calcScalingSize(QSizeF(image->width(), image->height()), QSizeF(160, 160),
                                                      ImageScalingFitInsideNoEnlarge);
    ZBImagePtr thumb = photoLoader()->resizeImage(image, size, operation);
    if (!thumb)
        return;
    reportOnMainThread(events, [path, thumb](const NavFileLoadEvents &e) {
        if (e.smallThumbMade)
            e.smallThumbMade(path, thumb);
    });
}

// Returns with stored false when the result is cancelled, the type is already cached or marked
// failed, or the header does not match. The mask collects further types that the same image, or
// the same failure, also settles.
NavFileLoad::Stored NavFileLoad::store(const ZBNavFileInfoPtr &entry, const NavLoadResult &result, bool current)
{
    Stored out;
    const ImageScaleType type = result.type;
    if (!entry || result.outcome == NavLoadResult::Cancelled)
        return out;
    bool failed = false;
    if (entry->imageByType(type, &failed) || failed)
        return out;

    qint64 mask = 0;
    if (result.outcome == NavLoadResult::Failed) {
        mask = type == ImageScaleTypeSmallThumb ? kFailedAllButSmallThumbMask : 0;
    } else {
        const ZBImagePtr &image = result.image;
        if (!image)
            return out;
        const ImageScaleType equivalent = result.equivalentType;
        if (equivalent != 0)
            mask |= imageScaleTypeBit(equivalent);
        const ZBFileImgBaseInfoPtr source = image->originalImgBaseInfo();
        const ZBFileImgBaseInfoPtr header = entry->imgBaseInfo();
        if (!header) {
            entry->setImgBaseInfo(source);
            out.headerLearned = true;
        } else if (!header->isEqual(source)) {
            return out;   // decoded from an older state of the file
        }
        // A small picture can come out at the same size for several types. If a 100x80 image is
        // also the preferred size for a larger type, that type's bit joins the mask and needs no
        // decode of its own.
        if (source && (type == ImageScaleTypeSmallThumb || type == ImageScaleTypeFit256 ||
                       type == ImageScaleTypeFit1024x768)) {
            const bool gif = source->KJCMImageType() == KJCMImageTypeGIF;
            // For a GIF, a small thumbnail may stand in only for ImageScaleTypeFit256, and a
            // Fit256 image for no further type.
            if (!(gif && type == ImageScaleTypeFit256)) {
                for (ImageScaleType g = type + 1; g <= ImageScaleTypeFitScreen; ++g) {
                    if (gif && type == ImageScaleTypeSmallThumb && g != ImageScaleTypeFit256)
                        continue;
                    ImageScaleType e = ImageScaleTypeNone;
                    const QSizeF size = photoLoader()->calcPreferredImageSizeForImageScaleType(g, source, &e);
                    // The test against 0 keeps two absent equivalents from counting as a match.
                    // Sizes must agree exactly in both directions.
                    if ((e == equivalent && e != 0) ||
                        (size.width() == double(image->width()) && size.height() == double(image->height())))
                        mask |= imageScaleTypeBit(g);
                }
            }
        }
    }
    // The range starts at full size, so a full-size image of a file that is not current is not
    // kept either. stored still becomes true then, and a header learned above stays in the entry.
    if (!(type >= ImageScaleTypeFullSize && type <= ImageScaleTypeSmallestReduced) || current)
        entry->setImage(result.image, result.outcome == NavLoadResult::Failed, type, mask);
    out.stored = true;
    return out;
}
