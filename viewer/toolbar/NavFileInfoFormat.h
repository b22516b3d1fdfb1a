#pragma once
// The texts and the layout of the viewer's one-line file summary: the file
// name, then the fields chosen in the options (bit 1 << FileInfoType),
// joined by " | " in a fixed order, and the two fields centred side by side.
#include "foundation/ZBFileImgBaseInfo.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

namespace NavFileInfoFormat {
inline const QString kSeparator = QStringLiteral(" | ");

// The name shown for a header when bit 0x1 is set, else empty.
QString fileName(const ZBFileImgBaseInfoPtr &info, qint64 mask);
// Every selected field but the name, joined; missing or empty values leave
// no slot. creationDate gives the file system's creation date (the fallback
// of the date taken); by default it is read from the file.
QString formatExifString(const ZBFileImgBaseInfoPtr &info, qint64 mask,
                         const std::function<std::optional<QDateTime>(const QString &path)> &creationDate = {});
// The rest as the second field shows it: " | " first when a name stands before it.
QString restField(const QString &name, const QString &rest);

struct Layout {
    double nameX = 0, nameWidth = 0, restX = 0, restWidth = 0;
};
// nameTextWidth and restTextWidth are the natural widths of the two texts.
Layout layout(double viewWidth, double marginLeft, double marginRight, double nameTextWidth, double restTextWidth);
}
