/*
 * Asks in a modal dialog where a cropped picture goes and reports the answer through the handler
 * before run returns. The dialog opens in the default directory, or beside the source file when
 * that is not an existing folder, with a proposed JPEG name. The chosen path passes through the
 * extension helper on its way out, and no save parameters are reported.
 */
#include "editing/crop/CropSaveAsPanel.h"

#include "foundation/ZBImageTools.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace CropSaveAsPanel {

QString proposedFileName(const QUrl &srcFileUrl)
{
    // The part after the last dot goes: trip.day1.png gives trip.day1.jpg. A name without a base,
    // such as .png, or an empty path gives cropped.jpg.
    const QString base = QFileInfo(srcFileUrl.toLocalFile()).completeBaseName();
    return (base.isEmpty() ? QStringLiteral("cropped") : base) + QStringLiteral(".jpg");
}

QString pathWithWritableExtension(const QString &path, const QString &filterExtension)
{
    if (path.isEmpty() || !ZBImageTools::imageTypeForPath(path).isEmpty())
        return path;
    return path + QLatin1Char('.') + filterExtension;
}

void run(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl, Handler handler)
{
    QString dir = defaultDirUrl.isLocalFile() ? defaultDirUrl.toLocalFile() : QString();
    if (dir.isEmpty() || !QFileInfo(dir).isDir())
        dir = QFileInfo(srcFileUrl.toLocalFile()).absolutePath();
    const QStringList filters{QStringLiteral("JPEG (*.jpg *.jpeg)"), QStringLiteral("PNG (*.png)"),
                              QStringLiteral("TIFF (*.tiff *.tif)"), QStringLiteral("BMP (*.bmp)"),
                              QStringLiteral("JPEG 2000 (*.jp2)")};
    static const char *const extensions[] = {"jpg", "png", "tiff", "bmp", "jp2"};
    QFileDialog dialog(window, Resources::string(QStringLiteral("IDS_SAVEAS")),
                       QDir(dir).filePath(proposedFileName(srcFileUrl)));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, false);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        if (handler)
            handler(false, QUrl(), std::nullopt);
        return;
    }
    // The extensions stand in the order of the filters. A name filter that is not in the list
    // gives -1, which falls back to jpg.
    const qsizetype filter = filters.indexOf(dialog.selectedNameFilter());
    const QString path = pathWithWritableExtension(dialog.selectedFiles().first(),
                                                   QString::fromLatin1(extensions[filter < 0 ? 0 : filter]));
    if (handler)
        handler(true, QUrl::fromLocalFile(path), std::nullopt);
}

}  // namespace CropSaveAsPanel
