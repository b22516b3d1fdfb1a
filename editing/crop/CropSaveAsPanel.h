#pragma once
// The file chooser of crop mode's Save As: a name proposed from the source
// file, the formats the image writer handles, and a question before an
// existing file is replaced. The handler gets (false) when cancelled.
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <optional>

class QWidget;

namespace CropSaveAsPanel {

using Handler = std::function<void(bool ok, const QUrl &url, const std::optional<QVariantMap> &saveParameters)>;

// The name proposed for a source file: its base name with ".jpg".
QString proposedFileName(const QUrl &srcFileUrl);
// A chosen path given the extension of its filter when it has none the writer knows.
QString pathWithWritableExtension(const QString &path, const QString &filterExtension);

void run(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl, Handler handler);

}  // namespace CropSaveAsPanel
