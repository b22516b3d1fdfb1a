/*
 * Produces the cropped picture and, for the output actions, writes it to disk, without touching
 * any widget. run takes an already cropped picture, or gets the full-size one from the record or
 * the loader and hands it to cropFullSizeImage. The result then goes back in memory or is saved
 * with properties taken from its own header. Cancellation is looked at between the long steps, and
 * a run that cannot finish goes through one helper that tells a cancelled job from a failed one.
 */
#include "editing/crop/CropSaveJob.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"
#include "platform/OperationQueue.h"

#include <QFileInfo>
#include <cmath>

namespace CropSaveJob {

namespace {

bool isCancelled(const Operation *operation) { return operation && operation->isCancelled(); }

// The operation's state outranks the reason: a step that failed because the job was cancelled
// gives -2, not -1, though the text is stored with it.
CropJobOutput failed(const Operation *operation, const QString &why)
{
    CropJobOutput out;
    out.result = isCancelled(operation) ? -2 : -1;
    out.failure = why;
    return out;
}

// Starts from the source's properties with the orientation set to 1, because the pixels are
// upright by then; with the old value they would be turned a second time when shown.
ZBFileImgBaseInfoPtr memoryHeader(const QSizeF &size, const ZBFileImgBaseInfoPtr &source)
{
    const std::optional<QVariantMap> props =
        ZBImageTools::createPropertiesFrom(source ? std::optional<QVariantMap>(source->properties()) : std::nullopt, 1);
    return ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(size, props.value_or(QVariantMap()));
}

}  // namespace

ZBImagePtr cropFullSizeImage(const ZBImagePtr &F, const ZBImageRotateAngle &pendingTurn, const QRectF &rawRect)
{
    if (!F || rawRect.isEmpty())
        return nullptr;
    const ZBFileImgBaseInfoPtr &header = F->originalImgBaseInfo();
    const ZBImageRotateAngle a = ZBOrientationTransform::ofHeader(header).composedWith(pendingTurn);
    const QRectF whole(0, 0, double(F->width()), double(F->height()));
    if (whole.isEmpty() || whole.intersected(rawRect).isEmpty())
        return nullptr;
    if (whole.size() == rawRect.size() && rawRect.topLeft() == QPointF(0, 0) && !a.isRotatedOrFlipped()) {
        // The whole upright picture: an image object of its own over the same
        // pixels, so that the viewer's image keeps its header.
        auto t = std::make_shared<ZBImage>(*F);
        t->setOriginalImgBaseInfo(memoryHeader(rawRect.size(), header));
        return t;
    }
    QImage p = F->cropImage(rawRect);
    if (p.isNull())
        return nullptr;
    if (a.isRotatedOrFlipped())
        p = ZBImageTools::imageRotatedByAngle(p, a);
    if (p.isNull())
        return nullptr;
    // The size is read after the turn: a 300 x 200 cut turned a quarter gets a 200 x 300 header.
    auto t = std::make_shared<ZBImage>(p, memoryHeader(QSizeF(p.size()), header));
    return t->frameCount() > 0 ? t : nullptr;
}

CropJobOutput run(const ZBNavFileInfoPtr &record, const ZBImageRotateAngle &pendingTurn, const QString &target,
                  const std::optional<QVariantMap> &saveParameters, int action, const ZBImagePtr &alreadyCropped,
                  const QRectF &rawRect, const Operation *operation)
{
    ZBImagePtr t = alreadyCropped;
    if (!t) {
        if (!record || rawRect.size() == QSizeF(0, 0))
            return failed(operation, QStringLiteral("no rectangle"));
        // A record that reports an earlier failure is not decoded again.
        bool failFlag = false;
        ZBImagePtr F = record->imageByType(ImageScaleTypeFullSize, &failFlag);
        if (!F && !failFlag) {
            if (ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader())
                F = loader->loadImage(record->filePath(), ImageScaleTypeFullSize, record->imgBaseInfo(), operation,
                                      nullptr);
        }
        if (!F)
            return failed(operation, QStringLiteral("the picture could not be read"));
        t = cropFullSizeImage(F, pendingTurn, rawRect);
        if (!t)
            return failed(operation, QStringLiteral("the rectangle lies outside the picture"));
    }
    if (isCancelled(operation))
        return failed(operation, QString());
    CropJobOutput out;
    if (action == CropSaveActionCrop) {
        out.result = 0;
        out.image = t;
        return out;
    }
    if (target.isEmpty())
        return failed(operation, QStringLiteral("no file to write"));
    // Asked before the write, which would make the answer true in any case. exists() follows links
    // and is false for a dangling one, so a link is tested on its own.
    const bool existed = QFileInfo::exists(target) || QFileInfo(target).isSymLink();
    const QImage p = t->convertToImage();
    if (isCancelled(operation))
        return failed(operation, QString());
    const ZBFileImgBaseInfoPtr &header = t->originalImgBaseInfo();
    const std::optional<QVariantMap> properties = ZBImageTools::createPropertiesFrom(
        header ? std::optional<QVariantMap>(header->properties()) : std::nullopt, saveParameters);
    QString why;
    if (!ZBImageTools::saveImage(p, target, properties, &why))
        return failed(operation, why.isEmpty() ? QStringLiteral("the file could not be written") : why);
    // A thumbnail that cannot be loaded leaves thumb null and the job still succeeds.
    if (action == CropSaveActionFavorite) {
        if (ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader())
            out.thumb = loader->loadImage(ZBPathString(target, false), ImageScaleTypeSmallThumb, nullptr, operation,
                                          nullptr);
    }
    out.result = 0;
    out.image = t;
    out.existed = existed;
    return out;
}

}  // namespace CropSaveJob
