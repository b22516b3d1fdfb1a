// Batch resize and convert of camera-sized JPEGs, next to the same work done
// by `vips thumbnail` / `vips copy` over the files in a loop of processes.
// The resize runs on generated 6000 x 4000 photographs and again on
// camera-like files from the sample writer (make_samples --camera: about
// 9 MB, with and without an EXIF thumbnail; hard links to one file each).
//
// usage: batch_bench [count=100] [folder]   (folder: where the sources are
// made; a temporary folder by default). Each run is a child process, so its
// peak memory is its own.
#include "editing/batch/BatchFileSteps.h"
#include "editing/batch/BatchResizeRules.h"
#include "editing/batch/BatchRunLoop.h"
#include "editing/batch/BatchSheetController.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBFileInfo.h"
#include "BenchPhoto.h"
#include "platform/imageio/ImageDestination.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace BatchResizeKeys;

// What one run cost. In status only zero against nonzero counts: inChild stores the raw wait
// status there, processLoop the number of failed processes.
struct Measure {
    double seconds = 0;
    // In kilobytes, the unit Linux uses for ru_maxrss.
    long peakKb = 0;
    int status = 0;
};

// Runs fn in a child process; wall time and the child's peak memory.
Measure inChild(const std::function<int()> &fn)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    // The child works on its own copy of the parent's memory, so fn can use everything it captured
    // by reference. _exit() skips the exit handlers and the flush of stdio buffers inherited from
    // the parent, which would otherwise be printed twice.
    if (pid == 0)
        _exit(fn());
    int status = 0;
    struct rusage ru {};
    // wait4() gives the usage of this one child. getrusage() with RUSAGE_CHILDREN would give the
    // largest peak of all children so far, and a small run after a big one would show the wrong
    // figure.
    wait4(pid, &status, 0, &ru);
    return {t.nsecsElapsed() / 1e9, ru.ru_maxrss, status};
}

// The same for a loop of external processes: the largest of their peaks.
Measure processLoop(const QStringList &files, const std::function<QStringList(const QString &)> &argsFor)
{
    // The clock covers every fork, program start and exit, as these are part of the cost of a loop
    // of processes.
    QElapsedTimer t;
    t.start();
    long peak = 0;
    int failures = 0;
    for (const QString &f : files) {
        const QStringList args = argsFor(f);
        const pid_t pid = fork();
        if (pid == 0) {
            // Owns the text that argv points into, so it has to live until execvp().
            std::vector<QByteArray> bytes;
            for (const QString &a : args)
                bytes.push_back(QFile::encodeName(a));
            std::vector<char *> argv;
            for (QByteArray &b : bytes)
                argv.push_back(b.data());
            argv.push_back(nullptr);
            // Returns only on failure. 127 is the shell's status for a command not found, and the
            // parent counts it as a failure like any other nonzero status.
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage ru {};
        wait4(pid, &status, 0, &ru);
        // The processes run one after another, so the largest single peak is also the peak of the
        // loop.
        peak = std::max(peak, ru.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return {t.nsecsElapsed() / 1e9, peak, failures};
}

// Prints one line of the table. count must not be 0, which main ensures; 25 s for 100 files shows
// as 250.0 ms/file.
void report(const char *what, const Measure &m, int count)
{
    std::printf("%-34s %8.2f s  %7.1f ms/file  peak %6.0f MB%s\n", what, m.seconds, 1000 * m.seconds / count,
                m.peakKb / 1024.0, m.status ? "  (failures)" : "");
}

// count hard links to one camera-like picture written by the sample writer.
QStringList cameraFiles(const QString &root, int count, bool thumbnail)
{
    const QString dir = root + (thumbnail ? "/camera-thumb" : "/camera-plain");
    // The master has a folder of its own, apart from the links, and is written only when it is not
    // there yet. The sample writer chooses the name sample-01.jpg, so the two programs have to
    // agree on it.
    const QString master = dir + "-master/sample-01.jpg";
    if (!QFile::exists(master)) {
        QStringList args{QStringLiteral("--camera")};
        if (!thumbnail)
            args.append(QStringLiteral("--no-thumbnail"));
        args << QFileInfo(master).absolutePath() << QStringLiteral("1");
        // execute() gives a negative number when the program cannot start or crashes, so the test
        // against 0 covers these as well as the writer's own errors. The empty list makes main
        // skip this kind of file.
        if (QProcess::execute(QCoreApplication::applicationDirPath() + "/../make_samples", args) != 0) {
            std::fprintf(stderr, "cannot run the sample writer (make_samples)\n");
            return {};
        }
    }
    QDir().mkpath(dir);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString link = QStringLiteral("%1/DSC_%2.jpg").arg(dir).arg(i, 4, 10, QLatin1Char('0'));
        // The leading :: reaches the system call, since the local variable link hides its name.
        // Where no hard link can be made, for example on a file system without them, a full copy
        // takes its place.
        if (!QFile::exists(link) && ::link(QFile::encodeName(master).constData(), QFile::encodeName(link).constData()) != 0)
            QFile::copy(master, link);
        files.append(link);
    }
    return files;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // atoi() gives 0 for text that is not a number, and the lower limit of 1 also keeps report
    // from dividing by zero.
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    // Removed with its contents when main returns. A folder named on the command line stays, and
    // its sources are used again by the next run.
    QTemporaryDir tmp;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const QString src = root + "/src";
    QDir().mkpath(src);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(src).arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(path)) {
            imageio::WriteRequest r;
            // The index is the seed, so the pictures differ from each other.
            r.pixels = bench::photo(6000, 4000, i);
            if (!imageio::ImageDestination::writeImage(path, "image/jpeg", r))
                return 1;
        }
        files.append(path);
    }
    std::printf("%d JPEGs of 6000 x 4000, %d cores\n", count, BatchSheetController::runWidth());

    // The parameter files hides the outer list on purpose: the same steps run on the generated
    // photographs and on the camera-like files. The 1024 x 1024 limit matches the 1024 given to
    // vips below.
    auto resizeFiles = [&](const QStringList &files, const QString &dst) {
        QDir().mkpath(dst);
        const QVariantMap settings{{ClassicSizeType, false}, {CustomSizeUnitType, 0}, {CustomSizeWidth, 1024},
                                   {CustomSizeHeight, 1024}, {NotEnlarge, true}, {KeepAlpha, false},
                                   {Dpi, QString()},         {NewNameBase, QString()}, {DestFolderPath, dst}};
        return inChild([&] {
            // The block is empty: the operation does no work itself and is only passed to the run
            // loop and to each file's step.
            auto op = ZBBlockOperation::blockOperationWithBlock([](ZBBlockOperation *) {});
            QList<qsizetype> failed;
            qint64 n = 1;
            BatchRunLoop::runParallel(files.size(), BatchSheetController::runWidth(), [&](qsizetype i) {
                ZBFileInfo info{ZBPathString(files.at(i))};
                return BatchFileSteps::resizeOneFile(info, settings, &n, op.get());
            }, {}, op.get(), &failed);
            // Becomes the child's exit status, so one failed file is enough for report to add
            // "(failures)".
            return failed.isEmpty() ? 0 : 1;
        });
    };
    auto resizeRun = [&](const QString &dst) { return resizeFiles(files, dst); };
    auto convertRun = [&](const QString &dst) {
        QDir().mkpath(dst);
        return inChild([&] {
            auto op = ZBBlockOperation::blockOperationWithBlock([](ZBBlockOperation *) {});
            QList<qsizetype> failed;
            BatchRunLoop::runParallel(files.size(), BatchSheetController::runWidth(true), [&](qsizetype i) {
                ZBFileInfo info{ZBPathString(files.at(i))};
                return BatchFileSteps::convertOneFile(info, dst, "image/png", {}, op.get());
            }, {}, op.get(), &failed);
            return failed.isEmpty() ? 0 : 1;
        });
    };

    // Looked up in PATH once. Without vips the batch runs are still measured and printed.
    const bool vips = !QStandardPaths::findExecutable("vips").isEmpty();
    auto vipsResize = [&](const QStringList &sources, const QString &dst) {
        QDir().mkpath(dst);
        return processLoop(sources, [&](const QString &f) {
            // The arguments reach vips without a shell, so the brackets need no quoting. They are
            // part of the output name and set the JPEG quality: IMG_0000.jpg is written to
            // IMG_0000.jpg[Q=90].
            return QStringList{"vips", "thumbnail", f, dst + "/" + QFileInfo(f).completeBaseName() + ".jpg[Q=90]", "1024"};
        });
    };
    // Each run writes to a folder of its own, so no run finds the output of another in its way.
    report("resize to 1024 (batch)", resizeRun(root + "/resized"), count);
    if (vips)
        report("resize to 1024 (vips thumbnail loop)", vipsResize(files, root + "/vips-resized"), count);
    for (const bool thumbnail : {true, false}) {
        const QStringList camera = cameraFiles(root, count, thumbnail);
        if (camera.isEmpty())
            continue;
        const QString kind = thumbnail ? QStringLiteral("camera-like, EXIF thumbnail") : QStringLiteral("camera-like, no thumbnail");
        // The first file stands for all, as they are links to or copies of one master.
        std::printf("%s: %lld KB each\n", qPrintable(kind), static_cast<long long>(QFileInfo(camera.first()).size() / 1024));
        const QString tag = thumbnail ? QStringLiteral("cam-thumb") : QStringLiteral("cam-plain");
        report("  resize to 1024 (batch)", resizeFiles(camera, root + "/resized-" + tag), count);
        if (vips)
            report("  resize to 1024 (vips thumbnail loop)", vipsResize(camera, root + "/vips-resized-" + tag), count);
    }
    report("convert to PNG (batch)", convertRun(root + "/png"), count);
    if (vips) {
        QDir().mkpath(root + "/vips-png");
        report("convert to PNG (vips copy loop)", processLoop(files, [&](const QString &f) {
                   return QStringList{"vips", "copy", f, root + "/vips-png/" + QFileInfo(f).completeBaseName() + ".png"};
               }), count);
    }
    if (!vips)
        std::printf("(vips not found: install libvips-tools for the comparison)\n");
    return 0;
}
