#pragma once
// The arithmetic and naming of batch resize, without a window: the classic
// sizes, the box turned to each image, the target size, whether a file is
// copied or encoded, the decode scale, and the output names.
#include <QList>
#include <QSizeF>
#include <QString>
#include <QVariantMap>

#include <functional>

namespace BatchResizeKeys {
inline const QString ClassicSizeType = QStringLiteral("ClassicSizeType");
inline const QString ClassicSizeWidth = QStringLiteral("ClassicSizeWidth");
inline const QString ClassicSizeHeight = QStringLiteral("ClassicSizeHeight");
inline const QString CustomSizeUnitType = QStringLiteral("CustomSizeUnitType");
inline const QString CustomSizeWidth = QStringLiteral("CustomSizeWidth");
inline const QString CustomSizeHeight = QStringLiteral("CustomSizeHeight");
inline const QString CustomSizePercent = QStringLiteral("CustomSizePercent");
inline const QString Dpi = QStringLiteral("Dpi");
inline const QString NotEnlarge = QStringLiteral("NotEnlarge");
inline const QString KeepAlpha = QStringLiteral("KeepAlpha");
inline const QString NewNameBase = QStringLiteral("NewNameBase");
inline const QString DestFolderPath = QStringLiteral("DestFolderPath");
} // namespace BatchResizeKeys

class BatchResizeRules {
public:
    // The classic sizes in menu order: (0, 0) Custom, (-1, -1) a separator.
    static const QList<QSizeF> &arraySizesFitInto();
    static constexpr qint64 UnitPixels = 0;
    static constexpr qint64 UnitPercent = 1;
    static constexpr qint64 MaxPercent = 500;

    // The settings with their defaults filled in and their numbers clamped to
    // what the sheet's fields can hold (a stored file may say anything).
    static QVariantMap settingsWithDefaults(const QVariantMap &stored, const QString &picturesFolder);

    // The box for a source of raw size S: the classic or custom box, turned
    // so its longer side lies along the source's longer side.
    static QSizeF boxForSource(const QVariantMap &settings, const QSizeF &rawSize);
    // The target size: the source fitted into its box; never larger than the
    // source with "NotEnlarge".
    static QSizeF targetSize(const QVariantMap &settings, const QSizeF &rawSize);
    // The resolution to write: the integer of "Dpi", 0 for none.
    static qint64 resolution(const QVariantMap &settings);

    enum class Action { Copy, Encode };
    // GIF files are always copied; a new size or resolution encodes; else
    // JPEG is copied, and with "KeepAlpha" PNG, TIFF and BMP too.
    static Action actionFor(bool isGif, quint64 kjImageType, const QSizeF &rawSize, const QSizeF &target,
                            qint64 resolution, const QSizeF &fileDpi, bool keepAlpha);
    // The largest reduction k (1..7: 1/2^(k-1)) whose longer side still
    // reaches the target's longer side.
    static int decodeScaleType(const QSizeF &target, const QSizeF &rawSize);

    // "<stem>.<ext>": the stem is base+number with a base, else the old
    // name's; gif/jpg/jpeg (and with keepAlpha png/bmp/tif/tiff) keep their
    // extension as written, every other becomes "jpg".
    static QString newFileName(const QString &oldName, const QString &nameBase, bool keepAlpha, qint64 number);

    // The name of the output for a given number, and whether a name base is
    // one that can stand in a file name (no "/", not starting with ".").
    static bool usableNameBase(const QString &nameBase);
};
