/*
 * Turns a file's data and a bit mask into the two texts of the summary line, and divides the
 * line's width between them. Bit 0x1 belongs to fileName(), and formatExifString() handles the
 * other bits. The layout works on plain numbers, so callers measure the texts first. Nothing here
 * keeps state between calls.
 */
#include "viewer/toolbar/NavFileInfoFormat.h"

#include "foundation/ZBExifInfoFormat.h"

#include "foundation/ZBPathString.h"

#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>

namespace NavFileInfoFormat {

QString fileName(const ZBFileImgBaseInfoPtr &info, qint64 mask)
{
    if (!info || !(mask & 0x1))
        return {};
    return ZBPathString::displayString(ZBPathString::lastPathComponent(info->filePath().path()));
}

QString formatExifString(const ZBFileImgBaseInfoPtr &info, qint64 mask,
                         const std::function<std::optional<QDateTime>(const QString &path)> &creationDate)
{
    if (!info || mask == 0)
        return {};
    const ZBExifInfoFormat exif(info->properties());
    QString out;
    // The text is produced only when its bit is set, so an unselected field costs no lookup. The
    // separator goes in only between two non-empty values: with 0x2 and 0x10 set but no maker
    // known, the result is just "4000x3000".
    auto append = [&](qint64 bit, const std::function<std::optional<QString>()> &text) {
        if (!(mask & bit))
            return;
        const std::optional<QString> t = text();
        if (!t || t->isEmpty())
            return;
        if (!out.isEmpty())
            out += kSeparator;
        out += *t;
    };
    append(0x2, [&]() -> std::optional<QString> {
        const QSizeF s = info->frameSize();
        return QStringLiteral("%1x%2").arg(qint64(std::trunc(s.width()))).arg(qint64(std::trunc(s.height())));
    });
    append(0x4, [&]() -> std::optional<QString> {
        // The date taken wins; the creation date is looked up only when there is none.
        if (std::optional<QString> taken = exif.stringFromTakenTime())
            return taken;
        const QString path = info->filePath().path();
        std::optional<QDateTime> created;
        if (creationDate) {
            created = creationDate(path);
        } else {
            // Asked by the name's own bytes (QFileInfo would read another file's).
            struct statx st;
            // The call can succeed on a file system that records no creation time, so the returned
            // mask must be checked too. Symbolic links are followed, and nanoseconds are cut to
            // milliseconds.
            if (::statx(AT_FDCWD, ZBPathString::fileSystemRepresentation(path).constData(), 0, STATX_BTIME, &st) == 0
                && (st.stx_mask & STATX_BTIME))
                created = QDateTime::fromMSecsSinceEpoch(qint64(st.stx_btime.tv_sec) * 1000 + st.stx_btime.tv_nsec / 1000000);
        }
        if (!created || !created->isValid())
            return std::nullopt;
        return ZBExifInfoFormat::stringFromDate(*created, false);
    });
    append(0x8, [&]() -> std::optional<QString> { return ZBExifInfoFormat::stringFromFileSize(quint64(info->fileSize())); });
    append(0x10, [&] { return exif.maker(); });
    append(0x20, [&] { return exif.model(); });
    // The order of these calls, not the bit's value, sets the place in the line: the lens follows
    // the model although its bit is the highest.
    append(0x40000, [&] { return exif.lensModel(); });
    append(0x40, [&] { return exif.stringFromFNumber(); });
    append(0x80, [&] { return exif.stringFromExposureTime(); });
    append(0x100, [&] { return exif.stringFromISOWithISOPrefix(true); });
    append(0x200, [&] { return exif.stringFromExposureBias(); });
    append(0x400, [&] { return exif.stringFromFocalLength(); });
    append(0x800, [&] { return exif.stringFromFlash(); });
    append(0x1000, [&] { return exif.stringFromMeteringMode(); });
    append(0x2000, [&] { return exif.stringFromExposureProgram(); });
    append(0x4000, [&] { return exif.stringFromWhiteBalance(); });
    append(0x8000, [&] { return exif.stringFromBrightness(); });
    append(0x10000, [&] { return exif.stringFromContrast(); });
    append(0x20000, [&] { return exif.stringFromSaturation(); });
    return out;
}

QString restField(const QString &name, const QString &rest)
{
    if (!name.isEmpty() && !rest.isEmpty())
        return kSeparator + rest;
    return rest;
}

Layout layout(double viewWidth, double marginLeft, double marginRight, double nameTextWidth, double restTextWidth)
{
    // Adds 5 spare points to the rounded text width, so 120.4 becomes 125.
    double nameW = std::floor(std::round(nameTextWidth) + 5);
    double restW = std::floor(std::round(restTextWidth) + 5);
    const double inner = viewWidth - marginLeft - marginRight;
    const double avail = inner - restW;
    // The name gives way first, but not below 100. With 500 points inside the margins and a name
    // of 250, a rest of 300 cuts the name to 200; a rest of 450 would leave only 50, so the name
    // gets 100 and the rest 400.
    if (nameW > avail) {
        if (avail >= 100) {
            nameW = avail;
        } else {
            nameW = 100;
            restW = inner - 100;
        }
    }
    // The pair is centred in the whole view; the margins only limit its width.
    const double x = (viewWidth - (nameW + restW)) / 2;
    return Layout{x, nameW, x + nameW, restW};
}

}
