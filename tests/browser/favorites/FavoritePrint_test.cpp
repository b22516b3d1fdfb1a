// Printing favorites: the pages come in the order of the files given (the
// selection), not in the order their renderings finish; a file that cannot
// be rendered is left out; Esc during the renderings prints nothing.
#include "browser/favorites/FavoritePrintJob.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "platform/Event.h"
#include "support/NavTestSupport.h"

#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The pages of a PDF file written by Qt, as 'P' (portrait) or 'L' (landscape).
QString pageOrientations(const QString &pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    const QString text = QString::fromLatin1(f.readAll());
    QString out;
    static const QRegularExpression box(QStringLiteral("/MediaBox \\[0 0 ([0-9.]+) ([0-9.]+)\\]"));
    for (auto it = box.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += m.captured(1).toDouble() < m.captured(2).toDouble() ? 'P' : 'L';
    }
    return out;
}

struct PrintHooks {
    QString pdf;
    int dialogs = 0;
    explicit PrintHooks(const QString &file) : pdf(file)
    {
        FavoritePrintJob::setPrintDialogForTesting([this](QPrinter &printer) {
            ++dialogs;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
    }
    ~PrintHooks()
    {
        FavoritePrintJob::setPrintDialogForTesting({});
        FavoritePrintJob::setRendererForTesting({});
    }
};

QImage picture(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    return image;
}

}

TEST(FavoritePrint, ThreePagesInSelectionOrderWhateverOrderTheRenderingsFinish)
{
    QTemporaryDir dir;
    PrintHooks hooks(dir.filePath("out.pdf"));
    // The first file is portrait and renders slowest; the last renders first.
    FavoritePrintJob::setRendererForTesting([](const ZBPathString &file) {
        if (file.path() == "/a.jpg") {
            QThread::msleep(300);
            return picture(200, 300);
        }
        if (file.path() == "/b.jpg") {
            QThread::msleep(150);
            return picture(300, 200);
        }
        return picture(400, 100);
    });
    FavoritePrintJob job;
    bool printed = false;
    int pages = 0;
    QObject::connect(&job, &FavoritePrintJob::printed, [&](bool ok, int count) {
        printed = ok;
        pages = count;
    });
    job.begin({ZBPathString("/a.jpg"), ZBPathString("/b.jpg"), ZBPathString("/c.jpg")}, nullptr);
    EXPECT_EQ(job.allPrintCount(), 3);
    ASSERT_TRUE(NavHarness::waitFor([&] { return printed; }));
    EXPECT_EQ(pages, 3);
    EXPECT_EQ(hooks.dialogs, 1);
    EXPECT_EQ(pageOrientations(hooks.pdf), "PLL");
}

TEST(FavoritePrint, AnUnreadableFileIsLeftOutAndEscPrintsNothing)
{
    QTemporaryDir dir;
    PrintHooks hooks(dir.filePath("out.pdf"));
    FavoritePrintJob::setRendererForTesting([](const ZBPathString &file) {
        if (file.path() == "/bad.jpg")
            return QImage();
        QThread::msleep(file.path() == "/slow.jpg" ? 400 : 0);
        return picture(300, 200);
    });
    FavoritePrintJob job;
    int pages = -1;
    QObject::connect(&job, &FavoritePrintJob::printed, [&](bool, int count) { pages = count; });
    job.begin({ZBPathString("/x.jpg"), ZBPathString("/bad.jpg")}, nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return pages >= 0; }));
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(pageOrientations(hooks.pdf), "L");

    // Esc while a rendering is still under way calls the job off.
    pages = -1;
    job.begin({ZBPathString("/x.jpg"), ZBPathString("/slow.jpg")}, nullptr);
    ASSERT_TRUE(job.isRendering());
    const bool swallowed =
        ZBEventMonitorCenter::eventMonitorCenter().dispatchEvent(Event::keyEvent(Event::KeyDown, 53, QString(QChar(27))));
    EXPECT_TRUE(swallowed);
    EXPECT_FALSE(job.isRendering());
    QTest::qWait(600);
    EXPECT_EQ(pages, -1);
    EXPECT_EQ(hooks.dialogs, 1);   // no second print

    // Every rendering failing prints nothing either.
    job.begin({ZBPathString("/bad.jpg")}, nullptr);
    QTest::qWait(200);
    EXPECT_EQ(pages, -1);
}
