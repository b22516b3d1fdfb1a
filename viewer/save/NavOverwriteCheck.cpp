/*
 * Finds the first reason why a file may not be replaced by its turned image, going from the
 * extension through the file system to the picture itself. The file is opened to count its frames
 * only when the header gives no type or says TIFF.
 */
#include "viewer/save/NavOverwriteCheck.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBPathTools.h"

#include "platform/imageio/ImageSource.h"
#include "foundation/SupportedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>
#include <unistd.h>

NavOverwriteCheck::Reason NavOverwriteCheck::reasonForPath(const QString &path, const ZBFileImgBaseInfoPtr &header)
{
    if (!SupportedFiles::checkSupportForFilePath(path, SupportedFiles::allowedWriteFileTypes(), std::nullopt))
        return NotAWrittenType;
    const QByteArray native = ZBPathString::fileSystemRepresentation(path);
    struct stat st;
    // stat() follows links, so a dangling one ends here. This has to precede the access test,
    // which would report a missing file as unwritable; NavSaveController treats the two reasons
    // differently.
    if (::stat(native.constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return NotARegularFile;
    if (::access(native.constData(), W_OK) != 0)
        return FileNotWritable;
    // A link's target is replaced: its own folder must take the new file.
    const QString resolved = ZBPathTools::resolvedPath(path);
    const QString folder = ZBPathString::stringByDeletingLastPathComponent(
        resolved.isEmpty() ? ZBPathString::absolutePath(path) : resolved);
    if (::access(ZBPathString::fileSystemRepresentation(folder).constData(), W_OK | X_OK) != 0)
        return FolderNotWritable;

    if (header) {
        const QVariantMap &p = header->properties();
        // A header without a depth reads as 0 and passes.
        if (p.value(QLatin1String(imageio::key::Depth)).toInt() > 8)
            return DeepSamples;
        if (p.value(QLatin1String(imageio::key::ColorModel)).toString() == QLatin1String("CMYK"))
            return Cmyk;
    }
    // Of the written types only TIFF holds pages; GIF is not written in place.
    const QString type = header ? header->imageUTI() : QString();
    if (type.isEmpty() || type == QLatin1String("image/tiff")) {
        const std::shared_ptr<imageio::ImageSource> source = imageio::ImageSource::createWithPath(path);
        // A file that yields no image source is not refused here.
        if (source && source->count() > 1)
            return SeveralFrames;
    }
    return CanOverwrite;
}
