// Print layout: one image per page, turned to suit the image, no margins,
// centred and scaled to fill the printable area; and a real print job into a
// PDF file, checked page by page.
#include "output/PrintView.h"

#include <QFile>
#include <QImage>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(PrintLayout, OrientationAndFitFollowTheImage)
{
    struct Case {
        const char *name;
        QSizeF image;
        QRectF printable;
        QPageLayout::Orientation orientation;
        QRectF expected;
    };
    const std::vector<Case> cases = {
        // Landscape, reduced to the tighter side (width here), centred vertically.
        {"3000x2000 on 840x595", {3000, 2000}, {0, 0, 840, 595}, QPageLayout::Landscape, {0, 17.5, 840, 560}},
        // Portrait, enlarged to the full height, centred horizontally.
        {"100x200 on 595x840", {100, 200}, {0, 0, 595, 840}, QPageLayout::Portrait, {87.5, 0, 420, 840}},
        // A square prints landscape and keeps its aspect; the area's origin is kept.
        {"square", {50, 50}, {10, 20, 200, 100}, QPageLayout::Landscape, {60, 20, 100, 100}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PrintLayout::orientationForImage(c.image), c.orientation);
        EXPECT_EQ(PrintLayout::imageRectInPrintableArea(c.image, c.printable), c.expected);
    }
    EXPECT_TRUE(PrintLayout::imageRectInPrintableArea({0, 10}, {0, 0, 100, 100}).isEmpty());
    EXPECT_TRUE(PrintLayout::imageRectInPrintableArea({10, 10}, {0, 0, 0, 100}).isEmpty());
}

namespace {

// The page sizes of a PDF as Qt writes it: one /MediaBox per page object.
QList<QSizeF> pdfPageSizes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(f.readAll());
    QList<QSizeF> sizes;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[\\s*([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s+([0-9.]+)\\s*\\]"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        sizes.append(QSizeF(m.captured(3).toDouble() - m.captured(1).toDouble(),
                            m.captured(4).toDouble() - m.captured(2).toDouble()));
    }
    return sizes;
}

}

TEST(PrintView, APortraitAndALandscapeImagePrintTwoPagesEachInItsOwnOrientation)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath("job.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    QImage portrait(100, 200, QImage::Format_RGB32);
    portrait.fill(Qt::red);
    QImage landscape(3000, 2000, QImage::Format_RGB32);
    landscape.fill(Qt::blue);
    ASSERT_TRUE(PrintView::printImages(printer, {portrait, landscape}));
    // No margins of our own: a PDF page is printable to its edges.
    EXPECT_EQ(printer.pageRect(QPrinter::Point), printer.paperRect(QPrinter::Point));

    const QList<QSizeF> pages = pdfPageSizes(pdf);
    ASSERT_EQ(pages.size(), 2);
    EXPECT_LT(pages[0].width(), pages[0].height());   // portrait
    EXPECT_GT(pages[1].width(), pages[1].height());   // landscape
    // A4 either way round (595 x 842 points).
    EXPECT_NEAR(pages[0].width(), 595, 1);
    EXPECT_NEAR(pages[1].width(), 842, 1);
}

TEST(PrintView, AnEmptyListPrintsNoPage)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("empty.pdf"));
    EXPECT_TRUE(PrintView::printImages(printer, {}));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.pdf")));
}
