/*
 * Puts images on paper, one centred image per page, each page turned to suit its image. The layout
 * helpers are pure geometry, and the printing loop applies them page by page. Both dialogs work on
 * one shared printer, so what the user picks in page setup is still there when the print dialog
 * opens.
 */
#include "shell/PrintView.h"

#include "foundation/ZBEventMonitorCenter.h"

#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace PrintLayout {

// A square image counts as landscape, since only a width strictly below the height gives portrait.
QPageLayout::Orientation orientationForImage(const QSizeF &imageSize)
{
    return imageSize.width() < imageSize.height() ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QRectF imageRectInPrintableArea(const QSizeF &imageSize, const QRectF &printableArea)
{
    // Written as "not greater than zero", so NaN sizes are turned away along with zero and
    // negative ones.
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0) || !(printableArea.width() > 0)
        || !(printableArea.height() > 0))
        return QRectF();
    // The smaller ratio keeps the whole image visible. A 400x200 image in a 1000x1000 area gets s
    // = min(2.5, 5) = 2.5, so it becomes 1000x500 and starts at (0, 250).
    const double s = std::min(printableArea.width() / imageSize.width(), printableArea.height() / imageSize.height());
    const QSizeF size(imageSize.width() * s, imageSize.height() * s);
    const QPointF origin(printableArea.x() + (printableArea.width() - size.width()) / 2,
                         printableArea.y() + (printableArea.height() - size.height()) / 2);
    return QRectF(origin, size);
}

}

namespace PrintView {

namespace {
void preparePage(QPrinter &printer, const QImage &image)
{
    printer.setPageOrientation(PrintLayout::orientationForImage(image.size()));
    // No margins of our own: only the printer's unprintable edge stays (none
    // for a PDF file). Margins below that edge would be refused as a whole.
    const QPageLayout layout = printer.pageLayout();
    printer.setPageMargins(layout.minimumMargins(), layout.units());
}
}

bool printImages(QPrinter &printer, const QList<QImage> &images)
{
    QList<QImage> pages;
    for (const QImage &image : images)
        if (!image.isNull())
            pages.append(image);
    // Nothing left to print counts as success, and the printer is not touched.
    if (pages.isEmpty())
        return true;
    // Must come before begin(), which opens the first page with the layout set at that moment.
    preparePage(printer, pages.first());
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0) {
            // The next page's orientation is set before the page starts.
            preparePage(printer, pages[i]);
            if (!printer.newPage())
                return false;
        }
        // The printable area after the margins and the orientation, in device pixels.
        const QRectF printable(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(PrintLayout::imageRectInPrintableArea(pages[i].size(), printable), pages[i]);
    }
    return painter.end();
}

QPrinter &sharedPrinter()
{
    // Built on the first call and kept until the program ends.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool runPageSetupDialog(QWidget *window)
{
    QPageSetupDialog dialog(&sharedPrinter(), window);
    dialog.setWindowModality(Qt::WindowModal);
    // The count is raised only while the modal dialog runs. Each increase needs its decrease, so
    // add no early return between the two.
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    const int code = dialog.exec();
    ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
    return code == QDialog::Accepted;
}

bool runPrintDialog(QWidget *window, const QList<QImage> &images)
{
    if (images.isEmpty())
        return false;
    QPrinter &printer = sharedPrinter();
    QPrintDialog dialog(&printer, window);
    dialog.setWindowModality(Qt::WindowModal);
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    const int code = dialog.exec();
    ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
    if (code != QDialog::Accepted)
        return false;
    return printImages(printer, images);
}

}
