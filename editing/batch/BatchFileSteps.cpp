/*
 * Makes one output from one source file, for batch resize and for batch convert. After checking
 * the settings, a step either copies the source's bytes or decodes them, turns the pixels upright
 * and encodes the result. Whatever is written goes through writeThenPlace, which fills the output
 * first and then lets the step's place function name it. Two things outlive a call: the header
 * kept on the ZBFileInfo and the counter behind number. Cancel is looked at between the costly
 * stages and outranks failure.
 */
#include "editing/batch/BatchFileSteps.h"

#include "kit/BatchOutput.h"
#include "editing/batch/BatchResizeRules.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBImage.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"
#include "foundation/ZBPathTools.h"
#include "platform/OperationQueue.h"
#include "platform/UniformTypes.h"
#include "platform/imageio/PixelBuffer.h"
#include "platform/imageio/PixelOps.h"

#include <QFile>
#include <QImage>

#include <cmath>
#include <cstring>

using namespace BatchResizeKeys;

namespace BatchFileSteps {

namespace {

// A null operation counts as not cancelled, so the steps also run without one.
bool cancelled(const Operation *op)
{
    return op && op->isCancelled();
}

// The result of a step: cancelled wins whatever happened.
BatchResult finish(BatchResult result, const Operation *op)
{
    return cancelled(op) ? BatchResultCancelled : result;
}

// Reuses the header kept on the file unless it is missing or reports the file as modified. A newly
// loaded one is stored back, so the next step on the same file finds it. Null means there was no
// loader or the load failed; a stale header is not handed out in its place.
ZBFileImgBaseInfoPtr freshHeader(ZBFileInfo &file, const Operation *op)
{
    ZBFileImgBaseInfoPtr header = file.imgBaseInfo();
    if (!header || header->fileModified()) {
        ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
        header = loader ? loader->loadImgBaseInfo(file.filePath(), op) : nullptr;
        if (header)
            file.setImgBaseInfo(header);
    }
    return header;
}

QString folderOf(const QString &path)
{
    return ZBPathString::stringByDeletingLastPathComponent(path);
}

using Place = std::function<QString(BatchOutput::PendingOutput &)>;

// Writes an output with write() into the folder, where it has no name until
// place() gives it one (the final path, or empty). Whatever fails or is
// cancelled, nothing is left.
BatchResult writeThenPlace(const QString &folder, const QString &outputName,
                   const std::function<BatchResult(BatchOutput::PendingOutput &, QString *reason)> &write, const Place &place,
                   const Operation *op, QString *reason)
{
    if (cancelled(op))
        return BatchResultCancelled;
    BatchOutput::PendingOutput output(folder, outputName);
    QString why;
    // An output that did not open skips write(), so why stays empty and the reason below comes
    // from the output's own error text.
    BatchResult result = output.isOpen() ? write(output, &why) : BatchResultFailed;
    // The last look at cancel before the output gets a name; past this point place() makes it
    // visible in the folder.
    if (result == BatchResultDone && cancelled(op))
        result = BatchResultCancelled;
    if (result == BatchResultDone && place(output).isEmpty())
        result = BatchResultFailed;
    // The reason is touched only on failure, and the writer's own message goes before the output's
    // general one.
    if (result == BatchResultFailed && reason)
        *reason = why.isEmpty() ? output.errorText() : why;
    return result;
}

// Encodes the whole image in memory before the first byte is written, so an encoding failure costs
// no disk work. The encoder reports through why.
BatchResult writeEncoded(const QImage &image, const QString &folder, const QString &outputName,
                 const std::optional<QVariantMap> &properties, const Place &place, const Operation *op,
                 QString *reason)
{
    return writeThenPlace(folder, outputName, [&](BatchOutput::PendingOutput &output, QString *why) {
        QByteArray bytes;
        if (!ZBImageTools::encodeImage(image, outputName, properties, &bytes, why))
            return BatchResultFailed;
        return output.write(bytes) ? BatchResultDone : BatchResultFailed;
    }, place, op, reason);
}

// The copy polls the operation through the callback, so a large file can stop midway. Its result
// is passed on unchanged, which keeps cancelled apart from failed.
BatchResult writeCopy(const QString &source, const QString &folder, const QString &outputName, const Place &place,
              const Operation *op, QString *reason)
{
    return writeThenPlace(folder, outputName, [&](BatchOutput::PendingOutput &output, QString *) {
        return output.copyFrom(source, [op] { return cancelled(op); });
    }, place, op, reason);
}

QImage toPremultipliedRgba(const QImage &image)
{
    return image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

// A null image or a size with a side below 1 gives a null image. An image that already has the
// size comes back as it is, in its own pixel format.
QImage resizedImage(const QImage &image, const QSize &size)
{
    if (image.isNull() || size.width() <= 0 || size.height() <= 0)
        return QImage();
    if (image.size() == size)
        return image;
    // One growing side is enough to take this path: 100x100 to 200x50 is scaled by Qt, while
    // 100x100 to 50x50 goes on to the reduction below.
    if (size.width() > image.width() || size.height() > image.height())
        return image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Premultiplied colour is weighted by its alpha, so averaging does not pull the hidden colour
    // of transparent pixels into the edges.
    const QImage src = toPremultipliedRgba(image);
    // The deleter given below does nothing: src keeps ownership of the pixels and has to outlive
    // this buffer.
    imageio::PixelBuffer in;
    in.width = src.width();
    in.height = src.height();
    // The buffer shares the image's pixels for as long as the reduction runs.
    in.data = std::shared_ptr<uint8_t[]>(const_cast<uint8_t *>(src.constBits()), [](uint8_t *) {});
    // PixelBuffer expects rows of exactly bytesPerRow(). When the image's rows have another
    // stride, sharing would skew the picture, so the rows are copied one by one into a buffer of
    // its own.
    if (size_t(src.bytesPerLine()) != in.bytesPerRow()) {
        in = imageio::PixelBuffer::allocate(src.width(), src.height());
        if (in.isNull())
            return QImage();
        for (int y = 0; y < src.height(); ++y)
            std::memcpy(in.row(y), src.constScanLine(y), in.bytesPerRow());
    }
    const imageio::PixelBuffer out = imageio::resample(in, size.width(), size.height());
    if (out.isNull())
        return QImage();
    QImage result(out.width, out.height, QImage::Format_RGBA8888_Premultiplied);
    if (result.isNull())
        return QImage();
    // Row by row again, because the two sides may differ in stride.
    for (int y = 0; y < out.height; ++y)
        std::memcpy(result.scanLine(y), out.row(y), out.bytesPerRow());
    return result;
}

// Compares MIME names after mapping the identifier, so different identifiers of one type give the
// same extension. The empty answer is what makes convertOneFile refuse a type.
QString extensionForType(const QString &fileType)
{
    const QString t = UniformTypes::mimeForIdentifier(fileType);
    if (t == u"image/jpeg")
        return QStringLiteral("jpg");
    if (t == u"image/jp2")
        return QStringLiteral("jp2");
    if (t == u"image/png")
        return QStringLiteral("png");
    if (t == u"image/tiff")
        return QStringLiteral("tiff");
    if (t == u"image/bmp")
        return QStringLiteral("bmp");
    return QString();
}

// The counter is fixed at 1 here, so with a name base this is not necessarily the name the run
// ends up using.
QString resizeOutputName(const ZBFileInfo &file, const QVariantMap &settings)
{
    return BatchResizeRules::newFileName(ZBPathString::lastPathComponent(file.filePath().path()),
                                         settings.value(NewNameBase).toString(), settings.value(KeepAlpha).toBool(), 1);
}

// Decides between a plain copy and a full decode, resize, turn and encode. The order matters: the
// target size is worked out from the raw frame, so the image is resized before it is turned. With
// raw 4000x3000, target 800x600 and a quarter turn, the output is 600x800.
BatchResult resizeOneFile(ZBFileInfo &file, const QVariantMap &settings, qint64 *number, const Operation *op,
                  QString *reason, const BatchOutput::Claim *claim)
{
    if (cancelled(op))
        return BatchResultCancelled;
    const QString dst = settings.value(DestFolderPath).toString();
    const QString base = settings.value(NewNameBase).toString();
    const bool keepAlpha = settings.value(KeepAlpha).toBool();
    if (dst.isEmpty() || !BatchResizeRules::usableNameBase(base))
        return BatchResultFailed;
    const ZBFileImgBaseInfoPtr header = freshHeader(file, op);
    if (!header)
        return finish(BatchResultFailed, op);
    const QSizeF raw = header->rawFrameSize();
    const QSizeF target = BatchResizeRules::targetSize(settings, raw);
    if (target.isEmpty())
        return finish(BatchResultFailed, op);
    const qint64 res = BatchResizeRules::resolution(settings);
    const QString path = file.filePath().path();
    const QString oldName = ZBPathString::lastPathComponent(path);
    const bool gif = header->KJCMImageType() == KJCMImageTypeGIF;
    const BatchResizeRules::Action action =
        BatchResizeRules::actionFor(gif, header->KJCMImageType(), raw, target, res, header->dpi(), keepAlpha);

    // A claim counts only without a name base. Without either, the source's name or the next free
    // one is taken; with a base, the name comes from the run's counter, which moves past taken
    // names.
    auto place = [&](BatchOutput::PendingOutput &output) {
        if (claim && base.isEmpty())
            return output.placeOnClaim(*claim);
        if (base.isEmpty())
            return output.placeOnFreeName(BatchResizeRules::newFileName(oldName, base, keepAlpha, 1));
        return output.placeOnNumberedName(
            [&](qint64 n) { return BatchResizeRules::newFileName(oldName, base, keepAlpha, n); }, number);
    };
    // This name goes to the writer and the encoder; the final name is settled by place() and may
    // carry a higher number.
    const QString outputName = BatchResizeRules::newFileName(oldName, base, keepAlpha, number ? *number : 1);

    // With a name base the copy is written even into the source's own folder, since it gets a
    // different name there.
    if (action == BatchResizeRules::Action::Copy) {
        // Into its own folder under its own name there is nothing to write.
        if (base.isEmpty() && BatchOutput::canonicalFolder(folderOf(path)) == BatchOutput::canonicalFolder(dst))
            return finish(BatchResultDone, op);
        return finish(writeCopy(path, dst, outputName, place, op, reason), op);
    }

    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    if (!loader)
        return BatchResultFailed;
    // The loader gets a scale picked from target and raw size. Its result need not match the
    // target, so resizedImage still brings it to the exact size.
    const int k = BatchResizeRules::decodeScaleType(target, raw);
    const ZBImagePtr decoded = loader->loadImage(file.filePath(), k, header, op, nullptr);
    if (!decoded || cancelled(op))
        return finish(BatchResultFailed, op);
    // Rounds to whole pixels but keeps at least one: a target of 200 by 0.4 becomes 200x1 instead
    // of an empty image.
    const QSize size(std::max(1, int(std::lround(target.width()))), std::max(1, int(std::lround(target.height()))));
    QImage image = resizedImage(decoded->convertToImage(), size);
    if (image.isNull())
        return finish(BatchResultFailed, op);
    image = ZBImageTools::imageRotatedByAngle(image, ZBOrientationTransform::ofHeader(header).angleValue());
    if (image.isNull() || cancelled(op))
        return finish(BatchResultFailed, op);
    // The pixels are upright by now, so the source's orientation must not travel along, or viewers
    // would turn the picture again.
    const std::optional<QVariantMap> properties =
        ZBImageTools::createPropertiesFrom(header->properties(), 1, double(res));
    return finish(writeEncoded(image, dst, outputName, properties, place, op, reason), op);
}

// Only the last extension is replaced: "a.b.png" as JPEG gives "a.b.jpg". A dot in first place is
// part of the name, so ".scan" gives ".scan.jpg".
QString convertOutputName(const ZBFileInfo &file, const QString &fileType)
{
    QString stem = ZBPathString::lastPathComponent(file.filePath().path());
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        stem = stem.left(dot);
    return stem + QLatin1Char('.') + extensionForType(fileType);
}

BatchResult convertOneFile(ZBFileInfo &file, const QString &dst, const QString &fileType,
                   const std::optional<QVariantMap> &saveParameters, const Operation *op, QString *reason,
                   const BatchOutput::Claim *claim)
{
    if (cancelled(op))
        return BatchResultCancelled;
    const QString ext = extensionForType(fileType);
    if (dst.isEmpty() || ext.isEmpty())
        return BatchResultFailed;
    const QString path = file.filePath().path();
    const QString outType = UniformTypes::mimeForIdentifier(fileType);
    const QString sourceType = UniformTypes::mimeForIdentifier(PublicObject::getPublicObject()->fileUTIByPath(file.filePath()));
    const QString outputName = convertOutputName(file, fileType);
    auto place = [&](BatchOutput::PendingOutput &output) {
        return claim ? output.placeOnClaim(*claim) : output.placeOnFreeName(outputName);
    };

    // PNG to PNG and BMP to BMP are copied byte for byte and ignore the save parameters. Other
    // types are encoded again even when source and output type agree, so a JPEG saved as JPEG
    // still gets the chosen quality.
    const bool copyable = sourceType == outType && (outType == u"image/png" || outType == u"image/bmp");
    if (copyable) {
        // The source already is the wanted output, so this counts as done and no second file
        // appears beside it.
        if (BatchOutput::canonicalFolder(folderOf(path)) == BatchOutput::canonicalFolder(dst))
            return finish(BatchResultDone, op);
        return finish(writeCopy(path, dst, outputName, place, op, reason), op);
    }

    const ZBFileImgBaseInfoPtr header = freshHeader(file, op);
    if (!header)
        return finish(BatchResultFailed, op);
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    if (!loader)
        return BatchResultFailed;
    const ZBImagePtr decoded = loader->loadImage(file.filePath(), ImageScaleTypeFullSize, header, op, nullptr);
    if (!decoded || cancelled(op))
        return finish(BatchResultFailed, op);
    QImage image = decoded->convertToImage();
    image = ZBImageTools::imageRotatedByAngle(image, ZBOrientationTransform::ofHeader(header).angleValue());
    if (image.isNull())
        return finish(BatchResultFailed, op);
    // Built in two passes: first the source's properties made to fit the turned pixels, then that
    // result combined with the save parameters.
    const std::optional<QVariantMap> upright = ZBImageTools::createPropertiesFrom(header->properties(), 1);
    const std::optional<QVariantMap> properties = ZBImageTools::createPropertiesFrom(upright, saveParameters);
    return finish(writeEncoded(image, dst, outputName, properties, place, op, reason), op);
}

} // namespace BatchFileSteps
