#pragma once
// The application's resources: string tables (resources/strings/<lang>.json),
// named images (resources/images/<lower-cased name>.png, with @2x variants)
// and document types (resources/document-types.json).
#include <QImage>
#include <QString>

namespace Resources {
// The resource folder: $VITRINE_RESOURCES when set, else the folder the build
// copied them to, else ../share/vitrine/resources beside the executable.
QString root();
// The localized text of a key; a missing key returns the key itself.
QString string(const QString &key);
// The path of a named image (looked up lower-cased, without extension), or empty.
QString imagePath(const QString &name);
// The named image at the best resolution for a device pixel ratio, with its
// devicePixelRatio set; a null image when there is none.
QImage image(const QString &name, qreal devicePixelRatio = 1.0);
bool hasImage(const QString &name);
}
