/*
 * Prints images one per page and runs the print and page setup dialogs. runPrintDialog asks
 * through askPrinter and hands the images to printImages, which leaves the work to printPages;
 * that prepares each page, fits the image with the PrintLayout functions and draws it.
 * runPrintDialog and runPageSetupDialog work on the same sharedPrinter, which is how a chosen
 * paper reaches later prints.
 */
#include "output/PrintView.h"

#include "foundation/ZBEventMonitorCenter.h"

#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <algorithm>

namespace PrintLayout {

QPageLayout::Orientation orientationForImage(const QSizeF &imageSize)
{
    return imageSize.width() < imageSize.height() ? QPageLayout::Portrait : QPageLayout::Landscape;
}

QRectF imageRectInPrintableArea(const QSizeF &imageSize, const QRectF &printableArea)
{
    // Written as negated comparisons so that NaN is refused along with zero and negative sizes.
    if (!(imageSize.width() > 0) || !(imageSize.height() > 0) || !(printableArea.width() > 0)
        || !(printableArea.height() > 0))
        return QRectF();
    // An image of 4000x3000 on an area of 2000x2000 gives min(0.5, 0.67) = 0.5, so it is drawn at
    // 2000x1500, 250 below the top.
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

int printPages(QPrinter &printer, qsizetype count, const std::function<QImage(qsizetype)> &page,
               const std::function<bool()> &cancelled)
{
    const auto isCancelled = [&] { return cancelled && cancelled(); };
    QPainter painter;
    int printed = 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (isCancelled()) {
            // When cancelled before the first drawn page there is no job to abort, yet the answer
            // is still -1.
            if (painter.isActive()) {
                // Aborted before end, which would otherwise finish the job normally.
                printer.abort();
                painter.end();
            }
            return -1;
        }
        QImage image = page(i);
        // A skipped image takes no page and does not count, so the job starts with the first
        // usable image; if none is usable, no job starts and the answer is 0.
        if (image.isNull())
            continue;
        // The page's orientation is set before the page starts.
        preparePage(printer, image);
        // begin opens the first page itself; newPage is needed only from the second on.
        if (printed == 0) {
            if (!painter.begin(&printer))
                return -1;
        } else if (!printer.newPage()) {
            painter.end();
            return -1;
        }
        // The printable area after the margins and the orientation, in device pixels.
        const QRectF printable(QPointF(0, 0), printer.pageRect(QPrinter::DevicePixel).size());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The painter's origin is the corner of the printable area, not of the paper, which is why
        // the rectangle above starts at (0, 0).
        painter.drawImage(PrintLayout::imageRectInPrintableArea(image.size(), printable), image);
        ++printed;
    }
    // The job is completed here, so a failure makes the whole print count as failed.
    if (painter.isActive() && !painter.end())
        return -1;
    return printed;
}

bool printImages(QPrinter &printer, const QList<QImage> &images)
{
    // Zero pages count as success; only -1 is a failure.
    return printPages(printer, images.size(), [&](qsizetype i) { return images[i]; }, {}) >= 0;
}

bool askPrinter(QWidget *window, QPrinter &printer)
{
    QPrintDialog dialog(&printer, window);
    dialog.setWindowModality(Qt::WindowModal);
    // Raised and lowered around exec, which returns only when the dialog closes, so the count
    // balances for either answer.
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    const int code = dialog.exec();
    ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
    return code == QDialog::Accepted;
}

QPrinter &sharedPrinter()
{
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

bool runPageSetupDialog(QWidget *window)
{
    QPageSetupDialog dialog(&sharedPrinter(), window);
    dialog.setWindowModality(Qt::WindowModal);
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    const int code = dialog.exec();
    ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
    return code == QDialog::Accepted;
}

bool runPrintDialog(QWidget *window, const QList<QImage> &images)
{
    // Checked first so that no dialog appears when there is nothing to print.
    if (images.isEmpty())
        return false;
    QPrinter &printer = sharedPrinter();
    if (!askPrinter(window, printer))
        return false;
    return printImages(printer, images);
}

}
