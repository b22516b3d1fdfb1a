// Steps the viewer through a folder of 24-megapixel photographs in a real
// window (run it under xvfb-run) and prints the time from a synthesised
// Right-arrow press to the first frame that shows the new file at fit-in
// quality, separately for files the preload had ready and for cold files
// (jumps outside the neighbour set), the same after a burst of held-down key
// repeats, and the peak resident memory of each phase. The photographs are
// generated once into $VITRINE_BENCH_DATA (default: ./bench-data/viewer_nav).
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./bench/viewer_nav [count] [pace-ms]
#include "BenchProcess.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/Event.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/navigate/ZBOpenGLViewNavAdapter.h"
#include "viewer/render/ZBGLSurfaceFormat.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Photographs already on disk are reused as they are, and the decode report below divides kWidth
// by each decoded width. After a change here the data folder has to be emptied, or the old sizes
// are measured and sorted into the wrong classes.
constexpr int kWidth = 6000, kHeight = 4000;

// Returns the paths in number order. The numbers are padded to three digits, so up to 999 files
// sort by name in that same order. Only files that do not exist are painted and written.
QStringList ensurePhotos(const QString &dir, int count)
{
    QDir().mkpath(dir);
    QStringList paths;
    QImage base;
    for (int i = 1; i <= count; ++i) {
        const QString path = QDir(dir).filePath(QStringLiteral("photo_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        paths << path;
        if (QFile::exists(path))
            continue;
        // The costly background is painted once, for the first missing file, so a run on a filled
        // folder paints nothing. The fixed seed gives every run the same circles.
        if (base.isNull()) {
            base = QImage(kWidth, kHeight, QImage::Format_RGB32);
            QPainter p(&base);
            QLinearGradient g(0, 0, kWidth, kHeight);
            g.setColorAt(0, QColor(30, 80, 160));
            g.setColorAt(1, QColor(220, 170, 60));
            p.fillRect(base.rect(), g);
            QRandomGenerator rng(11);
            p.setPen(Qt::NoPen);
            for (int k = 0; k < 200; ++k) {
                p.setBrush(QColor::fromHsv(rng.bounded(360), 150, 230, 150));
                // kWidth / 14 is 428 and bounded() excludes its limit, so the radius runs from 40
                // to 467 pixels.
                const int r = 40 + rng.bounded(kWidth / 14);
                p.drawEllipse(QPoint(rng.bounded(kWidth), rng.bounded(kHeight)), r, r);
            }
        }
        std::fprintf(stderr, "generating %s\n", qPrintable(path));
        // A deep copy keeps the background free of numbers; drawing on base itself would pile each
        // file's number onto the next.
        QImage img = base.copy();
        QPainter p(&img);
        p.setPen(Qt::white);
        QFont font;
        font.setPixelSize(600);
        p.setFont(font);
        p.drawText(img.rect(), Qt::AlignCenter, QString::number(i));
        p.end();
        img.save(path, "JPEG", 88);
    }
    return paths;
}

// On Linux, writing 5 to clear_refs sets the peak resident mark of the process back to its present
// size, which lets each phase report its own peak. If the file cannot be opened, the older and
// perhaps higher peak stays in force.
void resetPeakResident()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Holds a series of samples, mostly milliseconds but also draw counts, in the order they were
// taken.
struct Stats {
    std::vector<double> ms;
    void add(double v) { ms.push_back(v); }
    // Nearest-rank percentile with p from 0 to 1, taken on a sorted copy. With 10 samples, p = 0.5
    // gives index 5 (4.5 + 0.5), the upper of the two middle values, and p = 0.95 gives index 9,
    // the largest. An empty series gives 0, so read a printed 0 together with its n.
    double pct(double p) const
    {
        if (ms.empty())
            return 0;
        std::vector<double> s = ms;
        std::sort(s.begin(), s.end());
        const size_t i = std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5));
        return s[i];
    }
};

} // namespace

int main(int argc, char **argv)
{
    // Qt reads this attribute when the application object is created, so it has to be set before
    // app below.
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZBSetupOpenGLSurfaceFormat();
    QTemporaryDir home;
    // Settings and caches go to a temporary folder, so the user's own neither influence the run
    // nor get changed by it. The variables are set before the application and its objects can look
    // them up.
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString d = home.filePath(QString::fromLatin1(var).toLower());
        QDir().mkpath(d);
        qputenv(var, d.toLocal8Bit());
    }
    QApplication app(argc, argv);
    // Twelve is the least that works here: it gives 11 steps, and the decode count is taken at the
    // tenth. Text that is not a number becomes 0 and is raised to the minimum as well.
    const int count = argc > 1 ? std::max(12, atoi(argv[1])) : 60;
    const int paceMs = argc > 2 ? std::max(50, atoi(argv[2])) : 600;

    QString dataDir = qEnvironmentVariable("VITRINE_BENCH_DATA");
    if (dataDir.isEmpty())
        dataDir = QDir::current().filePath(QStringLiteral("bench-data"));
    const QStringList files = ensurePhotos(QDir(dataDir).filePath(QStringLiteral("viewer_nav")), count);

    // Locals are destroyed in reverse order, so nav, main and the adapter go before the window
    // that owns the view, and the delegate goes last.
    AppDelegate delegate;
    QWidget window;
    window.resize(1600, 1000);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *view = new ZBOpenGLView(&window);
    layout->addWidget(view);
    ZBOpenGLViewNavAdapter adapter(view);
    MainWndController main;
    NavigateController nav;
    nav.setOpenGLView(&adapter);
    nav.awakeFromNib();
    main.setNavigateController(&nav);
    delegate.setMainWndController(&main);
    window.show();

    // The type-11 decode time of the loader, for the cold goal.
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    Stats decode11;
    // Times the header read and the decode together on the last three photographs, before decode
    // counting is switched on, so these loads stay out of the report. The median plus 30 ms is the
    // goal printed for cold files.
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        const ZBPathString p(files.at(count - 1 - i));
        const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(p, nullptr);
        loader->loadImage(p, ImageScaleTypeFitScreen, header, nullptr, nullptr);
        decode11.add(double(t.nsecsElapsed()) / 1e6);
    }

    // A frame shows the file at fit-in quality when the image it draws comes
    // from that file and has at least the pixels the fitted display needs.
    ZBPathString target;
    QElapsedTimer clock;
    clock.start();
    // Negative until the first press, so frames swapped while the window opens are ignored.
    qint64 pressedAt = -1;
    // Negative means a frame is still awaited. The first fitting frame sets it, and later frames
    // leave it alone until the next measurement resets it.
    double shownAfterMs = -1;
    QObject::connect(view, &QOpenGLWidget::frameSwapped, [&] {
        if (pressedAt < 0 || shownAfterMs >= 0)
            return;
        for (qint64 mode : {0, 1}) {
            const ZBImagePtr img = view->imageByImageMode(mode);
            if (!img || !img->originalImgBaseInfo() || img->originalImgBaseInfo()->filePath() != target)
                continue;
            // The scale is device pixels per full-size pixel.
            const double raw = img->originalImgBaseInfo()->rawFrameSize().width();
            // Capped at the file's own width, since an enlarged picture has no more pixels to
            // offer. At a scale of 0.25 a 6000-pixel photograph needs 1500, and the 5 % allowance
            // below accepts a decode from 1425 pixels up.
            const double need = std::min(raw, view->calcFitinScale() * raw);
            if (double(img->width()) >= 0.95 * need) {
                shownAfterMs = double(clock.nsecsElapsed() - pressedAt) / 1e6;
                return;
            }
        }
    });
    // Hands the event straight to the controller instead of posting it to Qt's queue, so the call
    // returns after the handler has run and can be timed. No key release is ever sent.
    auto press = [&](bool repeat) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier, QString(), repeat);
        main.offerEventToEquivalentResponders(Event::fromQtEvent(&down, window.windowHandle()));
    };
    const ImageScaleType fitType = loader->isSmallFitinTypeByCheckSize(view->bounds().size()) ? 10 : 11;
    auto isPreloaded = [&](quint64 index) {
        const ZBNavFileInfoPtr info = nav.fileInfoByIndex(index);
        return info && info->imageByType(fitType);
    };
    Stats handler;   // time spent in the key handler itself
    // Target and result are set before act() runs, because the frame callback compares against
    // them. expectIndex must be the file that act() leads to; otherwise no frame matches, the wait
    // runs its full 15 s and the result is -1, which the stepping loop leaves out.
    auto measure = [&](const std::function<void()> &act, quint64 expectIndex) {
        target = nav.filePaths().at(qsizetype(expectIndex));
        shownAfterMs = -1;
        pressedAt = clock.nsecsElapsed();
        act();
        handler.add(double(clock.nsecsElapsed() - pressedAt) / 1e6);
        bench::waitUntil([&] { return shownAfterMs >= 0; }, 15, 2);
        return shownAfterMs;
    };

    // Decodes of opening the folder and stepping ten files, counted by the loader.
    ZBPhotoLoader::resetDecodeRecords();
    // Counting starts before the folder is opened, so the decodes of the first file and its
    // neighbours are included.
    ZBPhotoLoader::setDecodeCountingEnabled(true);
    QSet<QString> shown{files.first()};
    QList<ZBPhotoLoader::DecodeRecord> openAndTen;
    int openAndTenReads = 0;
    nav.openFilePaths({ZBPathString(files.first())}, {files.first()}, false);
    main.setShowMode(ShowModeViewer);
    // The folder was opened through its first file alone, and the steps index into the full list,
    // so the listing has to be complete first. The test needs exactly count files in the folder; a
    // folder with more keeps it waiting for the whole 60 s.
    bench::waitUntil([&] { return nav.filePaths().size() == count && nav.curFileState() == 1; }, 60, 2);
    QThread::msleep(100);
    // A condition that is never true turns the wait into a pause of fixed length during which
    // events still run, unlike the plain sleep above. The same form sets the pace further down.
    bench::waitUntil([] { return false; }, 1.0, 2);

    // Steady pace through the folder, with a jump of 10 every 8 steps (cold).
    Stats preloaded, cold, preloadedRenders;
    resetPeakResident();
    const int steps = std::min(count - 1, 40);
    for (int s = 0; s < steps; ++s) {
        // Jumps fall on s = 7, 15, 23, 31 and 39, so one of them lies within the ten counted
        // steps. The first goes from index 7 to 17; the remainder wraps past the end of the
        // folder.
        const bool jump = s % 8 == 7;
        const quint64 to = (nav.curFileIndex() + (jump ? 10 : 1)) % quint64(count);
        // Asked before the press, since the step itself loads the file. Samples are sorted by this
        // answer and not by the kind of step, so a jump that lands on a ready file counts as
        // preloaded.
        const bool ready = isPreloaded(to);
        double ms;
        const quint64 rendersBefore = view->renderCount();
        if (jump)
            ms = measure([&] { nav.doNavCurFileToIndex(to, false, nullptr); }, to);
        else
            ms = measure([&] { press(false); }, to);
        if (ms >= 0)
            (ready ? preloaded : cold).add(ms);
        if (s < 10)
            shown.insert(target.path());
        if (s == 9) {
            // What the tenth step has queued is done before the count is taken.
            bench::waitUntil([&] { return delegate.operationQueue()->operationCount() == 0; }, 30, 2);
            // The records are copied and counting is switched off, so the remaining steps and the
            // burst add nothing to the report.
            openAndTen = ZBPhotoLoader::decodeRecords();
            openAndTenReads = ZBPhotoLoader::fileReadCount();
            ZBPhotoLoader::setDecodeCountingEnabled(false);
        }
        // Key release: let auto-repeat end, then keep the pace.
        bench::waitUntil([] { return false; }, paceMs / 1000.0, 2);
        // The pause is over by now, so this includes redraws that came after the first good frame,
        // which is how a superfluous draw shows up.
        if (ready && !jump)
            preloadedRenders.add(double(view->renderCount() - rendersBefore));
    }
    const double steadyPeak = bench::peakMemoryMB();

    // Where the handler's time goes: the view taking the fitted image, and the preload step alone.
    Stats viewSetImage, preloadStep;
    for (int i = 0; i < 5; ++i) {
        const ZBNavFileInfoPtr info = nav.curFileInfo();
        const ZBImagePtr fit = info ? info->imageByType(fitType) : nullptr;
        // Without a fitted image there is nothing to time; the series then keep what they have,
        // and empty ones print as 0.
        if (!fit)
            break;
        view->didChangeFileByKeepPrevScale(false);
        QElapsedTimer t;
        t.start();
        view->setImage(fit, 1);
        view->setImage(fit, 0);
        viewSetImage.add(double(t.nsecsElapsed()) / 1e6);
        t.restart();
        nav.submitCacheOperation(true, false);
        preloadStep.add(double(t.nsecsElapsed()) / 1e6);
        bench::waitUntil([] { return false; }, 0.1, 2);
    }

    // A burst of held-down key repeats (every 30 ms for 2 s), then release.
    resetPeakResident();
    QElapsedTimer burst;
    burst.start();
    const quint64 burstStart = nav.curFileIndex();
    press(false);
    while (burst.elapsed() < 2000) {
        bench::waitUntil([] { return false; }, 0.03, 2);
        press(true);
    }
    // The index may still move until automatic stepping has ended, so the final file is read only
    // after that, or after 2 s.
    bench::waitUntil([&] { return !nav.autoNavStarted(); }, 2, 2);
    const quint64 burstEnd = nav.curFileIndex();
    target = nav.filePaths().at(qsizetype(burstEnd));
    shownAfterMs = -1;
    pressedAt = clock.nsecsElapsed();
    // There is no key press to cause a frame here, so a repaint is requested. It yields a swap
    // even when the final file is already on screen, and the time counts from this request. After
    // 15 s without a match, -1 is printed.
    view->update();
    bench::waitUntil([&] { return shownAfterMs >= 0; }, 15, 2);
    const double burstSettleMs = shownAfterMs;
    const double burstPeak = bench::peakMemoryMB();
    // Queued work is cancelled and running work is waited for while the controllers and the view
    // still exist. The peak has been read already.
    delegate.operationQueue()->cancelAllOperations();
    delegate.operationQueue()->waitUntilAllOperationsAreFinished();

    // Count is added before subtracting because the indexes are unsigned. From 55 to 5 among 60
    // files gives (5 + 60 - 55) % 60 = 10; a complete round would read as 0.
    const double stepped = double((burstEnd + quint64(count) - burstStart) % quint64(count));
    std::printf("viewer_nav: %d photographs of %dx%d, window %dx%d, pace %d ms, fit type %lld\n", count, kWidth,
                kHeight, view->width(), view->height(), paceMs, static_cast<long long>(fitType));
    std::printf("loader type-11 decode: median %.1f ms\n", decode11.pct(0.5));
    std::printf("preloaded: n=%zu median %.1f ms p95 %.1f ms (goal: median <= 16 ms)\n", preloaded.ms.size(),
                preloaded.pct(0.5), preloaded.pct(0.95));
    std::printf("  scene draws per preloaded step (press to the next press): median %.0f, max %.0f (goal: 1)\n",
                preloadedRenders.pct(0.5), preloadedRenders.pct(1));
    std::printf("cold:      n=%zu median %.1f ms p95 %.1f ms (goal: <= %.1f ms)\n", cold.ms.size(), cold.pct(0.5),
                cold.pct(0.95), decode11.pct(0.5) + 30);
    std::printf("key handler itself: median %.2f ms p95 %.2f ms\n", handler.pct(0.5), handler.pct(0.95));
    std::printf("  of which the view taking the fitted image: median %.2f ms; a repeated preload step: median %.2f ms\n",
                viewSetImage.pct(0.5), preloadStep.pct(0.5));
    std::printf("steady peak resident memory: %.0f MB\n", steadyPeak);
    {
        int decoded = 0, full = 0, half = 0, quarter = 0, eighth = 0, derived = 0, embedded = 0;
        QHash<QString, int> largePerFile, reducedPerFile;
        // Being set is enough, whatever the value. The dump goes to standard error and lists
        // embedded and derived records too, as it comes before they are skipped.
        const bool dump = qEnvironmentVariableIsSet("VITRINE_BENCH_DUMP");
        for (const ZBPhotoLoader::DecodeRecord &r : openAndTen) {
            if (dump)
                std::fprintf(stderr, "%s type %lld %dx%d%s%s\n", qPrintable(QFileInfo(r.path).fileName()),
                             static_cast<long long>(r.type), r.size.width(), r.size.height(), r.derived ? " derived" : "",
                             shown.contains(r.path) ? " shown" : "");
            if (r.embedded) {
                ++embedded;
                continue;
            }
            if (r.derived) {
                ++derived;
                continue;
            }
            ++decoded;
            // The limits 1.5, 3 and 6 lie between the powers of two: 3000 pixels wide gives 2 and
            // counts as half, 1500 gives 4 and counts as quarter, 750 gives 8 and counts as an
            // eighth. An unknown width gives 0 and falls under full.
            const double ratio = r.size.width() > 0 ? double(kWidth) / r.size.width() : 0;
            if (r.fullSize || ratio < 1.5)
                ++full;
            else if (ratio < 3)
                ++half;
            else if (ratio < 6)
                ++quarter;
            else
                ++eighth;
            // Full, half and quarter decodes are pooled as large for the per-file figures; only
            // smaller ones count as reduced.
            if (ratio < 6)
                ++largePerFile[r.path];
            else
                ++reducedPerFile[r.path];
        }
        // The two "most" figures are the worst single file, while largeOther is a sum over all
        // files that were not shown.
        int mostLargeShown = 0, mostReducedOther = 0, largeOther = 0;
        for (auto it = largePerFile.cbegin(); it != largePerFile.cend(); ++it) {
            if (shown.contains(it.key()))
                mostLargeShown = std::max(mostLargeShown, it.value());
            else
                largeOther += it.value();
        }
        for (auto it = reducedPerFile.cbegin(); it != reducedPerFile.cend(); ++it)
            if (!shown.contains(it.key()))
                mostReducedOther = std::max(mostReducedOther, it.value());
        std::printf("opening the folder and stepping 10 files (%lld shown): %d decodes (%d full, %d at 1/2, %d at 1/4, "
                    "%d at 1/8 or less), %d made from another decode, %d embedded thumbnails, %d file reads\n",
                    static_cast<long long>(shown.size()), decoded, full, half, quarter, eighth, derived, embedded,
                    openAndTenReads);
        std::printf("  per shown file at most %d full-resolution-class decodes; other files: at most %d reduced "
                    "decodes each, %d fitted (neighbours)\n",
                    mostLargeShown, mostReducedOther, largeOther);
    }
    std::printf("burst: %.0f files in 2 s of key repeats, release to fit-in frame %.1f ms, peak resident %.0f MB\n",
                stepped, burstSettleMs, burstPeak);
    // The delegate outlives main, so its pointer is cleared before main is destroyed.
    delegate.setMainWndController(nullptr);
    return 0;
}
