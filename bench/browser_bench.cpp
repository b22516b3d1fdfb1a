// The thumbnail browser: time from choosing a folder to the first screenful
// of thumbnails drawn, and to every thumbnail of the folder loaded (paging
// through the grid), for 1,000 camera-like 24-megapixel JPEGs with embedded
// EXIF thumbnails and 200 without, and the same for the smooth synthetic
// picture of the other benchmarks; the peak resident memory of each; and the
// frame time of a scroll step through a grid of 10,000 items. Each scenario
// runs in a child process so that its peak memory is its own. The pictures
// are written once by the sample writer (make_samples --camera) into
// $VITRINE_BENCH_DATA/browser (default: ./bench-data/browser); the folders
// hold hard links to one picture each, so they take the disk space of one.
#include "BenchPhoto.h"
#include "BenchProcess.h"
#include "browser/thumbnails/FavImageBrowserView.h"
#include "browser/thumbnails/ThumbnailViewController.h"
#include "platform/OperationQueue.h"
#include "platform/imageio/ImageDestination.h"
#include "shell/AppDelegate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScrollBar>
#include <algorithm>
#include <exiv2/exiv2.hpp>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// getrusage gives ru_maxrss in kilobytes on Linux, so 524288 comes out as 512 MB. It is a
// high-water mark that never falls, so it must be read after the work it is meant to cover.
double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

QString dataDir()
{
    // A relative base is resolved against the working directory, which the child processes
    // inherit, so each run finds the same pictures.
    const QString base = qEnvironmentVariable("VITRINE_BENCH_DATA", QStringLiteral("bench-data"));
    return QDir(base).absoluteFilePath(QStringLiteral("browser"));
}

// The synthetic picture of the other benchmarks (smooth, about 2.5 MB), with
// a 160 x 107 EXIF thumbnail when asked.
bool writeSynthetic(const QString &path, bool thumbnail)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    imageio::WriteRequest request;
    request.pixels = bench::photo(6000, 4000, 1);
    if (!imageio::ImageDestination::writeImage(path, QStringLiteral("image/jpeg"), request))
        return false;
    if (!thumbnail)
        return true;
    // Exiv2 reports failures by throwing. Any exception becomes false, which ensureFolder turns
    // into an empty folder name.
    try {
        // 107 keeps the picture's proportions: 160 * 4000 / 6000 is 106.7, rounded up. The
        // thumbnail goes through a temporary JPEG beside the picture because setJpegThumbnail is
        // given a file name here.
        QImage small(160, 107, QImage::Format_RGB32);
        small.fill(QColor(120, 140, 90));
        const QString t = path + QStringLiteral(".t.jpg");
        small.save(t, "JPEG", 85);
        auto image = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
        // writeMetadata writes back what the image object holds, so the existing metadata has to
        // be read in before the thumbnail is added.
        image->readMetadata();
        Exiv2::ExifThumb(image->exifData()).setJpegThumbnail(QFile::encodeName(t).toStdString());
        image->writeMetadata();
        QFile::remove(t);
        return true;
    } catch (...) {
        return false;
    }
}

// A folder of count hard links to one picture: a camera picture written by
// the sample writer, or the synthetic one.
QString ensureFolder(const QString &name, int count, bool thumbnail, bool synthetic = false)
{
    const QString folder = dataDir() + QLatin1Char('/') + name;
    const QString master = dataDir() + QLatin1Char('/') + name + QStringLiteral("-master/sample-01.jpg");
    // An existing master is used as it is, whichever kind was asked for, so each kind of picture
    // needs a folder name of its own.
    if (!QFile::exists(master) && synthetic) {
        if (!writeSynthetic(master, thumbnail)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(master));
            return {};
        }
    } else if (!QFile::exists(master)) {
        const QString writer = QCoreApplication::applicationDirPath() + QStringLiteral("/../make_samples");
        QStringList args{QStringLiteral("--camera")};
        if (!thumbnail)
            args.append(QStringLiteral("--no-thumbnail"));
        args << QFileInfo(master).absolutePath() << QStringLiteral("1");
        // execute blocks until the writer ends and returns a negative value when it cannot start
        // or crashes, so the one test covers those cases as well as an error exit.
        if (QProcess::execute(writer, args) != 0) {
            std::fprintf(stderr, "cannot run %s\n", qPrintable(writer));
            return {};
        }
    }
    QDir().mkpath(folder);
    for (int i = 1; i <= count; ++i) {
        // The number is padded to four digits, so 7 gives photo-0007.jpg. folderScenario reads the
        // file size from photo-0001.jpg and relies on this form.
        const QString link = QStringLiteral("%1/photo-%2.jpg").arg(folder).arg(i, 4, 10, QLatin1Char('0'));
        // Links already there are kept, so a later run adds just the missing ones. Where a hard
        // link cannot be made, a full copy takes its place. Surplus files are not removed, so a
        // smaller count needs a new folder name: folderScenario waits for exactly count items.
        if (!QFile::exists(link) && ::link(QFile::encodeName(master).constData(), QFile::encodeName(link).constData()) != 0)
            QFile::copy(master, link);
    }
    return folder;
}

// Times one folder from a single start: the draw observer notes when a complete screenful is on
// screen, and the waits below run until it has done so. The pictures are prepared before the clock
// starts, so creating them is not part of the times.
int folderScenario(const QString &name, int count, bool thumbnail, bool synthetic = false)
{
    const QString folder = ensureFolder(name, count, thumbnail, synthetic);
    if (folder.isEmpty())
        return 1;
    AppDelegate delegate;
    ThumbnailViewController c(nullptr);
    c.view()->resize(1440, 900);
    c.view()->show();
    FavImageBrowserView *grid = c.viewThumbImageBrowser();
    // Showing the window is handled here, before the timer starts, so that it does not count
    // towards the first screenful.
    QCoreApplication::processEvents();
    // Negative means that no complete screenful has been drawn since the last reset; elapsed times
    // are zero or more.
    double drawnReady = -1;
    QElapsedTimer t;
    // The item count is tested as well as the thumbnails, so a draw made before the whole folder
    // is listed does not end the wait. Later complete draws overwrite the time.
    grid->setDidDrawObserver([&] {
        if (grid->numberOfItems() == count && grid->visibleThumbnailsReady())
            drawnReady = t.elapsed();
    });
    t.start();
    c.setContainer(folder, FolderNodeTypePlace);
    if (!bench::waitUntil([&] { return drawnReady >= 0; }, 300)) {
        std::fprintf(stderr, "first screen never drawn\n");
        return 1;
    }
    // Copied now because the paging below resets and overwrites drawnReady.
    const double first = drawnReady;
    const qsizetype perScreen = grid->visibleItemIndexes().size();
    // Every thumbnail: page through the grid, each screenful drawn before the next.
    QScrollBar *bar = grid->verticalScrollBar();
    qsizetype maxCached = grid->thumbnailCache().count();
    // The last step is cut to the maximum: with a maximum of 1000 and a page of 400 the bar stops
    // at 400, 800 and 1000. A folder that fits on one screen skips the loop.
    while (bar->value() < bar->maximum()) {
        bar->setValue(std::min(bar->maximum(), bar->value() + bar->pageStep()));
        // Reset after the move and before the wait, so that a draw of the previous screenful
        // cannot satisfy it. The update then asks for a fresh draw, without which the observer
        // might have nothing to report.
        drawnReady = -1;
        grid->viewport()->update();
        if (!bench::waitUntil([&] { return drawnReady >= 0; }, 300)) {
            std::fprintf(stderr, "a screenful never drawn\n");
            return 1;
        }
        // Sampled once per screenful, so cached_max is the largest of these samples rather than a
        // continuous maximum.
        maxCached = std::max(maxCached, grid->thumbnailCache().count());
    }
    // Still counted from the choice of the folder, so it includes the first screenful. 5000 ms for
    // 1000 files prints as 5.00 per file.
    const double all = t.elapsed();
    std::printf("RESULT %s files=%d file_kb=%lld first_screen_ms=%.0f visible=%lld all_ms=%.0f per_file_ms=%.2f "
                "cached_max=%lld peak_mb=%.0f\n",
                qPrintable(name), count, static_cast<long long>(QFileInfo(folder + QStringLiteral("/photo-0001.jpg")).size() / 1024), first, (long long)perScreen, all, all / count, (long long)maxCached,
                peakMegabytes());
    // Outstanding operations are cancelled and waited for while the controller and the delegate
    // still exist; both are destroyed on return.
    delegate.operationQueue()->cancelAllOperations();
    delegate.operationQueue()->waitUntilAllOperationsAreFinished();
    return 0;
}

struct Item : ImageBrowserItem {
    QString uid, path, title;
    std::optional<QString> imageUID() const override { return uid; }
    QString imageRepresentation() const override { return path; }
    QString imageTitle() const override { return title; }
};

// Cell images at once, so that a step measures layout, drawing and overlays only.
struct InstantImages : ImageBrowserThumbnailSource {
    QImage image = QImage(160, 120, QImage::Format_ARGB32_Premultiplied);
    InstantImages() { image.fill(QColor(90, 120, 160)); }
    // Delivers inside the call, before the grid has the return value, and returns null because no
    // request is left pending. The path is ignored, so the made-up paths of ManyItems need no
    // files.
    std::shared_ptr<ImageBrowserThumbnailRequest> requestThumbnail(const QString &, int, bool, Deliver deliver) override
    {
        deliver(image);
        return nullptr;
    }
};

// Acts as both data source and delegate of the grid. The items are built up front, so a lookup
// during a timed step only hands out a shared pointer.
struct ManyItems : ImageBrowserDataSource, FavImageBrowserViewDelegate {
    std::vector<ImageBrowserItemPtr> items;
    explicit ManyItems(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<Item>();
            item->uid = QStringLiteral("uid-%1").arg(i);
            item->path = QStringLiteral("/photos/photo-%1.jpg").arg(i);
            item->title = QStringLiteral("photo-%1.jpg").arg(i);
            items.push_back(item);
        }
    }
    qsizetype numberOfItemsInImageBrowser(ImageBrowserView *) override { return qsizetype(items.size()); }
    // The index is not checked; it must be from 0 to one less than the item count.
    ImageBrowserItemPtr imageBrowserItemAtIndex(ImageBrowserView *, qsizetype i) override { return items[size_t(i)]; }
    bool respondsToExtraItemViewController() const override { return true; }
    std::shared_ptr<ZBImageBrowserExtraItemViewController> extraItemViewControllerForImageBrowserView(ZBImageBrowserView *) override
    {
        // Each call makes a new controller; none is shared between cells.
        return std::make_shared<FavBrowserExtraItemViewController>();
    }
    bool imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *, QPointF *lt, QPointF *rb) override
    {
        *lt = QPointF(7, 6);
        *rb = QPointF(12, 12);
        return true;
    }
};

int scrollScenario()
{
    // The grid is given plain pointers to owner and images, so both are declared before it and are
    // destroyed after it.
    ManyItems owner(10000);
    InstantImages images;
    FavImageBrowserView grid;
    grid.setThumbnailSource(&images);
    grid.setZoomValue(0.45);
    grid.setDelegate(&owner);
    grid.setDataSource(&owner);
    grid.resize(1240, 860);
    grid.show();
    QCoreApplication::processEvents();
    QScrollBar *bar = grid.verticalScrollBar();
    std::vector<double> steps;
    QElapsedTimer t;
    // Warm: one pass over the first screens.
    for (int i = 0; i < 20; ++i) {
        // These steps are not timed, which keeps the cost of the first draws out of the figures.
        bar->setValue(bar->value() + bar->singleStep());
        grid.viewport()->repaint();
    }
    while (bar->value() < bar->maximum() && steps.size() < 3000) {
        t.start();
        bar->setValue(bar->value() + bar->singleStep() * 3);   // one row per step
        // repaint draws before it returns, so the drawing falls inside the measured time; update
        // would only schedule it.
        grid.viewport()->repaint();
        steps.push_back(t.nsecsElapsed() / 1e6);
    }
    std::sort(steps.begin(), steps.end());
    // Needs at least one timed step, so the item count must leave something to scroll after the
    // warm-up. With 3000 sorted steps the median is at index 1500 and the 95th percentile at 2850.
    const double median = steps[steps.size() / 2];
    const double p95 = steps[size_t(steps.size() * 0.95)];
    std::printf("RESULT scroll items=10000 steps=%zu visible=%lld step_median_ms=%.2f step_p95_ms=%.2f step_max_ms=%.2f "
                "overlays=%lld peak_mb=%.0f\n",
                steps.size(), (long long)grid.visibleItemIndexes().size(), median, p95, steps.back(),
                (long long)(grid.extraItemViewReps().size() + grid.extraItemViewRepPool().size()), peakMegabytes());
    return 0;
}

}

// Works in two roles: with --scenario and a name it measures that scenario itself, otherwise it
// starts itself as a child for each scenario and gathers the results.
int main(int argc, char **argv)
{
    // Must be set before QApplication is constructed, which picks the platform plugin. A value set
    // by the user is kept, and the children inherit it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const qsizetype s = args.indexOf(QStringLiteral("--scenario"));
    if (s >= 0 && s + 1 < args.size()) {
        const QString scenario = args[s + 1];
        if (scenario == QLatin1String("exif"))
            return folderScenario(QStringLiteral("exif1000"), 1000, true);
        if (scenario == QLatin1String("plain"))
            return folderScenario(QStringLiteral("plain200"), 200, false);
        if (scenario == QLatin1String("synthetic-exif"))
            return folderScenario(QStringLiteral("synthetic-exif1000"), 1000, true, true);
        if (scenario == QLatin1String("synthetic-plain"))
            return folderScenario(QStringLiteral("synthetic-plain200"), 200, false, true);
        if (scenario == QLatin1String("scroll"))
            return scrollScenario();
        // An unknown scenario name gets an exit code of its own, apart from the 1 of a failed
        // measurement.
        return 2;
    }
    int failures = 0;
    for (const char *scenario : {"exif", "plain", "synthetic-exif", "synthetic-plain", "scroll"}) {
        // The three runs are printed one by one and not combined, so their spread stays visible.
        for (int run = 0; run < 3; ++run) {
            QProcess child;
            // Error messages go straight through, while standard output stays captured for the
            // filter below.
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--scenario"), QString::fromLatin1(scenario)});
            child.waitForFinished(-1);
            const QString out = QString::fromUtf8(child.readAllStandardOutput()).trimmed();
            for (const QString &line : out.split(QLatin1Char('\n'))) {
                // Only lines with this marker are passed on, so other output of the child is
                // dropped. mid(7) cuts off the six letters and the space after them.
                if (line.startsWith(QLatin1String("RESULT")))
                    std::printf("%s\n", qPrintable(line.mid(7)));
            }
            // Shows each result as soon as its run ends, even when the output goes to a file or a
            // pipe.
            std::fflush(stdout);
            // A failed run is counted and the remaining ones still go ahead; the count decides the
            // final exit code.
            if (child.exitCode() != 0)
                ++failures;
        }
    }
    return failures ? 1 : 0;
}
