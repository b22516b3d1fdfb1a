#pragma once
// The file dialog edit mode's Save As uses: a non-native save dialog with
// the formats the image writer knows, the format following the chosen
// name's extension. It proposes the source's name in the starting folder.
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace EditSavePanel {

void run(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl,
         std::function<void(bool ok, const QUrl &fileUrl, const QVariantMap &parameters)> completion);

} // namespace EditSavePanel
