#pragma once
// Printing a list of images, one per page: each page is turned to suit its
// image (portrait when the image is narrower than tall, else landscape), has
// no margins, and shows the image centred, scaled up or down to fill the
// printable area as far as its aspect allows. The layout is a plain function;
// printImages draws through any QPrinter (a PDF file in tests).
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QSizeF>
#include <functional>

class QPrinter;
class QWidget;

namespace PrintLayout {
// Portrait when width < height, else landscape (a square prints landscape).
QPageLayout::Orientation orientationForImage(const QSizeF &imageSize);
// The image's rectangle on the page: scaled by min(printable width / width,
// printable height / height) and centred in the printable area; an empty
// rectangle for an empty image or area.
QRectF imageRectInPrintableArea(const QSizeF &imageSize, const QRectF &printableArea);
}

namespace PrintView {
// Prints pages into one job on the printer, one at a time: page(i) is asked
// for each i in turn just before its page is laid out, and let go once it is
// drawn, so that only one picture is held at a time (a null image is left
// out). cancelled (may be empty) is asked before each page; a cancelled job
// is aborted. May run on any thread, one printer per thread. The number of
// pages printed; -1 when the printer could not be started or the job was
// aborted.
int printPages(QPrinter &printer, qsizetype count, const std::function<QImage(qsizetype index)> &page,
               const std::function<bool()> &cancelled);
// Prints the images into one job on the printer; false when the printer could
// not be started. An empty list prints nothing.
bool printImages(QPrinter &printer, const QList<QImage> &images);
// Runs the print dialog on the window for the printer; Esc belongs to the
// dialog while it runs. True when the user confirmed.
bool askPrinter(QWidget *window, QPrinter &printer);
// Runs the print dialog on the window and prints when the user confirms.
// True when printed.
bool runPrintDialog(QWidget *window, const QList<QImage> &images);
// The printer every print starts from: the paper chosen in Page Setup stays
// for later prints of this run.
QPrinter &sharedPrinter();
// Page Setup on the window: the paper and its margins for later prints.
bool runPageSetupDialog(QWidget *window);
}
