#pragma once
// The application's resources: string tables (resources/strings/<lang>.json),
// named images (resources/images/<lower-cased name>.png, with @2x variants)
// and document types (resources/document-types.json).
//
// Texts: a key maps to one English text in strings/en.json (a table for the
// user's language, strings/<lang>.json, overrides it key by key when present).
// A text that takes values carries positional placeholders %1, %2, ... which the
// caller fills with QString::arg:
//     Resources::string("IDS_FailedRename_Fmt").arg(count)
// A text is never a printf format; file names and metadata never reach one.
//
// Images: a name is looked up lower-cased ("E_LOVE" finds images/e_love.png);
// "name@2x.png" is the same picture at twice the pixels. A name that carries an
// extension ("BG_PICShadow.tiff") is a file name, looked up exactly as spelled
// in images/ (then in the root) and decoded at its own size.
//
// Every function may be called from any thread; texts and images are cached.
#include <QImage>
#include <QString>

namespace Resources {
// The resource folder: $VITRINE_RESOURCES when set, else the folder the build
// copied them to, else ../share/vitrine/resources beside the executable, else
// resources/ beside the executable.
QString root();
// The localized text of a key; a missing key returns the key itself.
QString string(const QString &key);
// A text as a button, menu or action shows it: each "&" doubled, so that it is
// drawn as it stands instead of marking a mnemonic ("Black & White").
QString literalLabel(const QString &text);
// string(key) as a label: literalLabel(string(key)).
QString label(const QString &key);
// string() and label() of a key spelled in the code: text("IDS_OK").
QString text(const char *key);
QString labelText(const char *key);
// The path of a named image (looked up lower-cased, without extension), or empty.
QString imagePath(const QString &name);
// The named image at the best resolution for a device pixel ratio, with its
// devicePixelRatio set; a null image when there is none.
QImage image(const QString &name, qreal devicePixelRatio = 1.0);
bool hasImage(const QString &name);
// The path of the @2x picture of a named image, or empty when it has none.
QString imagePath2x(const QString &name);
// The path of a file in the resource folder (e.g. "document-types.json"), or
// empty when it does not exist.
QString filePath(const QString &relativePath);
}
