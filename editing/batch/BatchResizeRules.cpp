/*
 * Turns the stored resize settings and the facts of one image into decisions: its target size, the
 * resolution to write, copy or encode, the decode reduction and the output name.
 * settingsWithDefaults has to come first, because the later functions read the map without
 * fallbacks. boxForSource feeds targetSize, whose result is the target that actionFor and
 * decodeScaleType take. Nothing is kept between calls but the constant list of sizes.
 */
#include "editing/batch/BatchResizeRules.h"

#include "foundation/KJCMImageType.h"
#include "foundation/ZBImageTools.h"


#include <algorithm>
#include <cmath>

using namespace BatchResizeKeys;

namespace {

// Typed values: at most four digits.
constexpr qint64 kMaxTyped = 9999;

// A missing or unreadable value gives the fallback, while a readable one out of range moves to the
// nearer limit: for a width, "abc" gives 1024, 0 gives 1 and 20000 gives 9999.
qint64 clampNumber(const QVariant &v, qint64 fallback, qint64 low, qint64 high)
{
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (!v.isValid() || !ok)
        return fallback;
    return std::clamp(n, low, high);
}

QString extensionOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading or trailing dot does not count, so ".profile" and "photo." have no extension.
    // stemOf makes the same test, so the two split a name at the same dot.
    return dot > 0 && dot < name.size() - 1 ? name.mid(dot + 1) : QString();
}

QString stemOf(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 && dot < name.size() - 1 ? name.left(dot) : name;
}

} // namespace

const QList<QSizeF> &BatchResizeRules::arraySizesFitInto()
{
    static const QList<QSizeF> sizes = {
        {0, 0}, {-1, -1}, {320, 240}, {640, 480}, {800, 600}, {1024, 768}, {1280, 1024}, {-1, -1},
        {1280, 800}, {1440, 900}, {1680, 1050}, {-1, -1}, {1280, 720}, {1920, 1080},
    };
    return sizes;
}

QVariantMap BatchResizeRules::settingsWithDefaults(const QVariantMap &stored, const QString &picturesFolder)
{
    // Starting from the stored map keeps keys that are not handled here.
    QVariantMap s = stored;
    if (stored.isEmpty()) {
        s = {{ClassicSizeType, true},   {ClassicSizeWidth, 1024}, {ClassicSizeHeight, 768},
             {CustomSizeUnitType, 0},   {CustomSizeWidth, 1024},  {CustomSizeHeight, 768},
             {CustomSizePercent, 100},  {Dpi, QString()},          {NotEnlarge, true},
             {KeepAlpha, true},         {NewNameBase, QString()},  {DestFolderPath, picturesFolder}};
        return s;
    }
    s[ClassicSizeType] = stored.value(ClassicSizeType, true).toBool();
    s[ClassicSizeWidth] = clampNumber(stored.value(ClassicSizeWidth), 1024, 1, kMaxTyped);
    s[ClassicSizeHeight] = clampNumber(stored.value(ClassicSizeHeight), 768, 1, kMaxTyped);
    s[CustomSizeUnitType] = clampNumber(stored.value(CustomSizeUnitType), 0, UnitPixels, UnitPercent);
    s[CustomSizeWidth] = clampNumber(stored.value(CustomSizeWidth), 1024, 1, kMaxTyped);
    s[CustomSizeHeight] = clampNumber(stored.value(CustomSizeHeight), 768, 1, kMaxTyped);
    s[CustomSizePercent] = clampNumber(stored.value(CustomSizePercent), 100, 1, MaxPercent);
    const qint64 dpi = clampNumber(stored.value(Dpi), 0, 0, kMaxTyped);
    // Zero means no resolution and is kept as an empty string, which also leaves the sheet's field
    // blank.
    s[Dpi] = dpi > 0 ? QString::number(dpi) : QString();
    s[NotEnlarge] = stored.value(NotEnlarge, true).toBool();
    s[KeepAlpha] = stored.value(KeepAlpha, true).toBool();
    s[NewNameBase] = stored.value(NewNameBase).toString().left(32);
    // A missing folder gets the default; a stored empty string converts and stays.
    if (!s.value(DestFolderPath).canConvert<QString>())
        s[DestFolderPath] = picturesFolder;
    return s;
}

QSizeF BatchResizeRules::boxForSource(const QVariantMap &settings, const QSizeF &raw)
{
    QSizeF box;
    if (settings.value(ClassicSizeType).toBool())
        box = QSizeF(settings.value(ClassicSizeWidth).toDouble(), settings.value(ClassicSizeHeight).toDouble());
    else if (settings.value(CustomSizeUnitType).toLongLong() == UnitPercent) {
        const double pct = settings.value(CustomSizePercent).toDouble();
        // 50 percent of 3000 x 2000 gives 1500 x 1000. This box already lies like the source, so
        // the turn below leaves it unchanged.
        box = QSizeF(pct * raw.width() / 100.0, pct * raw.height() / 100.0);
    } else
        box = QSizeF(settings.value(CustomSizeWidth).toDouble(), settings.value(CustomSizeHeight).toDouble());
    const double longer = std::max(box.width(), box.height());
    const double shorter = std::min(box.width(), box.height());
    // A 1024 x 768 box becomes 768 x 1024 for a 2000 x 3000 source.
    return raw.width() > raw.height() ? QSizeF(longer, shorter) : QSizeF(shorter, longer);
}

QSizeF BatchResizeRules::targetSize(const QVariantMap &settings, const QSizeF &raw)
{
    // Written as negated comparisons so that NaN is refused too; the result is then an invalid
    // size.
    if (!(raw.width() > 0) || !(raw.height() > 0))
        return {};
    QSizeF t = ZBImageTools::calcScalingSize(raw, boxForSource(settings, raw), ImageScalingFitInside);
    // A 640 x 480 source in a 1024 x 768 box comes back at its raw size, so actionFor sees no
    // change of size and can choose Copy.
    if (settings.value(NotEnlarge).toBool())
        t = QSizeF(std::min(t.width(), raw.width()), std::min(t.height(), raw.height()));
    return t;
}

qint64 BatchResizeRules::resolution(const QVariantMap &settings)
{
    const QString dpi = settings.value(Dpi).toString().trimmed();
    if (dpi.isEmpty())
        return 0;
    bool ok = false;
    const qint64 v = dpi.toLongLong(&ok);
    return ok && v > 0 ? v : 0;
}

BatchResizeRules::Action BatchResizeRules::actionFor(bool isGif, quint64 kj, const QSizeF &raw, const QSizeF &target,
                                                     qint64 res, const QSizeF &fileDpi, bool keepAlpha)
{
    if (isGif)
        return Action::Copy;
    // Both axes must match: a file at 72 x 96 dpi is encoded again for a resolution of 72. Zero
    // asks for no change.
    const bool newResolution = res != 0 && (double(res) != fileDpi.width() || double(res) != fileDpi.height());
    if (newResolution || target != raw)
        return Action::Encode;
    // These cases agree with the extensions newFileName keeps; a PNG without keepAlpha is encoded
    // and named "jpg".
    if (kj == KJCMImageTypeJPEG
        || (keepAlpha && (kj == KJCMImageTypePNG || kj == KJCMImageTypeTIFF || kj == KJCMImageTypeBMP)))
        return Action::Copy;
    return Action::Encode;
}

int BatchResizeRules::decodeScaleType(const QSizeF &target, const QSizeF &raw)
{
    // Rounded down so that a fraction of a pixel does not cost a reduction step: with a 6000
    // source, a target of 1500.4 still allows 1500.
    const double m = std::floor(std::max(target.width(), target.height()));
    const double l = std::max(raw.width(), raw.height());
    int k = 1;
    // The quotient falls with c, so the last hit is the largest reduction. For 6000 to 1024 the
    // sides are 6000, 3000, 1500, 750, which gives k = 3. A target larger than the source leaves k
    // at 1.
    for (int c = 1; c <= 7; ++c)
        if (l / std::pow(2.0, c - 1) >= m)
            k = c;
    return k;
}

QString BatchResizeRules::newFileName(const QString &oldName, const QString &nameBase, bool keepAlpha, qint64 number)
{
    if (oldName.isEmpty())
        return QString();
    QString ext = extensionOf(oldName);
    const QString lower = ext.toLower();
    const bool kept = lower == u"gif" || lower == u"jpg" || lower == u"jpeg" ||
                      (keepAlpha && (lower == u"png" || lower == u"bmp" || lower == u"tif" || lower == u"tiff"));
    if (!kept)
        ext = QStringLiteral("jpg");
    // The number counts only with a base: "trip" and 7 give "trip7.jpg" for "scan.heic", while an
    // empty base gives "scan.jpg".
    const QString stem = nameBase.isEmpty() ? stemOf(oldName) : nameBase + QString::number(number);
    return stem + QLatin1Char('.') + ext;
}

bool BatchResizeRules::usableNameBase(const QString &nameBase)
{
    // Empty is accepted, since it means that the files keep their old stems.
    return nameBase.isEmpty() || (!nameBase.contains(QLatin1Char('/')) && !nameBase.contains(QChar(0)) &&
                                  !nameBase.startsWith(QLatin1Char('.')));
}
