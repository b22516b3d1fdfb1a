#pragma once
// Edit mode's Save As asks through the program's Save As panel (format,
// quality, TIFF compression; a free name proposed in the starting folder).
#include <QUrl>
#include <QVariantMap>
#include <functional>

class QWidget;

namespace EditSavePanel {

void run(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl,
         std::function<void(bool ok, const QUrl &fileUrl, const QVariantMap &parameters)> completion);

} // namespace EditSavePanel
