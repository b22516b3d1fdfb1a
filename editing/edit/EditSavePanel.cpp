#include "editing/edit/EditSavePanel.h"

#include "foundation/ZBImageTools.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace EditSavePanel {

void run(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl,
         std::function<void(bool ok, const QUrl &fileUrl, const QVariantMap &parameters)> completion)
{
    const QString dir = defaultDirUrl.isLocalFile() ? defaultDirUrl.toLocalFile() : QDir::homePath();
    QString name = QFileInfo(srcFileUrl.toLocalFile()).fileName();
    if (name.isEmpty() || ZBImageTools::imageTypeForPath(name).isEmpty())
        name = QFileInfo(name).completeBaseName() + QStringLiteral(".jpg");
    QFileDialog dialog(window, Resources::string(QStringLiteral("IDS_SAVEAS")), QDir(dir).filePath(name));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("PNG (*.png)"),
                           QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("BMP (*.bmp)"),
                           QStringLiteral("JPEG 2000 (*.jp2)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (completion)
            completion(false, QUrl(), QVariantMap());
        return;
    }
    QString path = dialog.selectedFiles().constFirst();
    if (ZBImageTools::imageTypeForPath(path).isEmpty())
        path += QStringLiteral(".jpg");
    if (completion)
        completion(true, QUrl::fromLocalFile(path), QVariantMap());
}

} // namespace EditSavePanel
