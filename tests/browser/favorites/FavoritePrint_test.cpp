// Printing favorites: the pages come in the order of the files given (the
// selection), rendered one at a time as the printer takes them, with input
// held meanwhile; a file that cannot be rendered is left out; Esc while the
// job runs prints nothing more.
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
#include <atomic>
#include <mutex>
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
    const FavoritePrintJob::Renderer renderer = [](const ZBPathString &file, const Operation *) {
        if (file.path() == "/a.jpg") {
            QThread::msleep(300);
            return picture(200, 300);
        }
        if (file.path() == "/b.jpg") {
            QThread::msleep(150);
            return picture(300, 200);
        }
        return picture(400, 100);
    };
    FavoritePrintJob job(renderer);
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

TEST(FavoritePrint, PagesAreRenderedOneAtATimeAsThePrinterTakesThemWithInputHeld)
{
    QTemporaryDir dir;
    PrintHooks hooks(dir.filePath("out.pdf"));
    std::mutex mutex;
    QStringList steps;
    std::atomic<int> running{0};
    std::atomic<int> mostAtOnce{0};
    const FavoritePrintJob::Renderer renderer = [&](const ZBPathString &file, const Operation *) {
        const int now = ++running;
        mostAtOnce = std::max(mostAtOnce.load(), now);
        QThread::msleep(100);
        {
            std::lock_guard lock(mutex);
            steps << "render " + file.path();
        }
        --running;
        return picture(300, 200);
    };
    const Event click = Event::mouseEvent(Event::LeftMouseDown, QPointF(10, 10));
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    bool clickHeldDuringDialog = true;
    FavoritePrintJob::setPrintDialogForTesting([&](QPrinter &printer) {
        {
            std::lock_guard lock(mutex);
            steps << "dialog";
        }
        clickHeldDuringDialog = hub.dispatchEvent(click);   // the dialog takes its own input
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(hooks.pdf);
        return true;
    });
    FavoritePrintJob job(renderer);
    int pages = -1;
    QObject::connect(&job, &FavoritePrintJob::printed, [&](bool ok, int count) { pages = ok ? count : 0; });
    job.begin({ZBPathString("/a.jpg"), ZBPathString("/b.jpg"), ZBPathString("/c.jpg")}, nullptr);
    EXPECT_TRUE(hub.dispatchEvent(click));   // held while the job renders
    ASSERT_TRUE(NavHarness::waitFor([&] { return pages >= 0; }));
    EXPECT_EQ(pages, 3);
    EXPECT_FALSE(clickHeldDuringDialog);
    EXPECT_FALSE(hub.dispatchEvent(click));   // and let go after it
    // The first page before the dialog, every other one after it, one at a time.
    EXPECT_EQ(steps, QStringList({"render /a.jpg", "dialog", "render /b.jpg", "render /c.jpg"}));
    EXPECT_EQ(mostAtOnce.load(), 1);
    EXPECT_EQ(job.addPrintCount(), 3);
    EXPECT_EQ(pageOrientations(hooks.pdf), "LLL");
}

TEST(FavoritePrint, AnUnreadableFileIsLeftOutAndEscPrintsNothing)
{
    QTemporaryDir dir;
    PrintHooks hooks(dir.filePath("out.pdf"));
    const FavoritePrintJob::Renderer renderer = [](const ZBPathString &file, const Operation *) {
        if (file.path() == "/bad.jpg")
            return QImage();
        QThread::msleep(file.path() == "/slow.jpg" ? 400 : 0);
        return picture(file.path() == "/tall.jpg" ? 200 : 300, file.path() == "/tall.jpg" ? 300 : 200);
    };
    FavoritePrintJob job(renderer);
    int pages = -1;
    QObject::connect(&job, &FavoritePrintJob::printed, [&](bool, int count) { pages = count; });
    job.begin({ZBPathString("/bad.jpg"), ZBPathString("/x.jpg"), ZBPathString("/bad.jpg"), ZBPathString("/tall.jpg")},
              nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return pages >= 0; }));
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(pageOrientations(hooks.pdf), "LP");
    EXPECT_EQ(job.addPrintCount(), 4);

    // Esc while the first page is still rendering: no dialog, nothing printed.
    const Event esc = Event::keyEvent(Event::KeyDown, 53, QString(QChar(27)));
    ZBEventMonitorCenter &hub = ZBEventMonitorCenter::eventMonitorCenter();
    pages = -1;
    job.begin({ZBPathString("/slow.jpg"), ZBPathString("/x.jpg")}, nullptr);
    ASSERT_TRUE(job.isRendering());
    EXPECT_TRUE(hub.dispatchEvent(esc));
    EXPECT_FALSE(job.isRendering());
    QTest::qWait(600);
    EXPECT_EQ(pages, -1);
    EXPECT_EQ(hooks.dialogs, 1);   // no second dialog

    // Esc while a later page renders, after the dialog: the print is called off.
    job.begin({ZBPathString("/x.jpg"), ZBPathString("/slow.jpg")}, nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return hooks.dialogs == 2; }));
    ASSERT_TRUE(job.isRendering());
    EXPECT_TRUE(hub.dispatchEvent(esc));
    EXPECT_FALSE(job.isRendering());
    QTest::qWait(600);
    EXPECT_EQ(pages, -1);
    EXPECT_FALSE(hub.dispatchEvent(esc));   // the hold is gone

    // Every rendering failing prints nothing and opens no dialog.
    job.begin({ZBPathString("/bad.jpg")}, nullptr);
    QTest::qWait(200);
    EXPECT_FALSE(job.isRendering());
    EXPECT_EQ(pages, -1);
    EXPECT_EQ(hooks.dialogs, 2);
}
