// Batch resize and convert of camera-sized JPEGs, next to the same work done
// by `vips thumbnail` / `vips copy` over the files in a loop of processes.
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

struct Measure {
    double seconds = 0;
    long peakKb = 0;
    int status = 0;
};

// Runs fn in a child process; wall time and the child's peak memory.
Measure inChild(const std::function<int()> &fn)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0)
        _exit(fn());
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    return {t.nsecsElapsed() / 1e9, ru.ru_maxrss, status};
}

// The same for a loop of external processes: the largest of their peaks.
Measure processLoop(const QStringList &files, const std::function<QStringList(const QString &)> &argsFor)
{
    QElapsedTimer t;
    t.start();
    long peak = 0;
    int failures = 0;
    for (const QString &f : files) {
        const QStringList args = argsFor(f);
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<QByteArray> bytes;
            for (const QString &a : args)
                bytes.push_back(QFile::encodeName(a));
            std::vector<char *> argv;
            for (QByteArray &b : bytes)
                argv.push_back(b.data());
            argv.push_back(nullptr);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        struct rusage ru {};
        wait4(pid, &status, 0, &ru);
        peak = std::max(peak, ru.ru_maxrss);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            ++failures;
    }
    return {t.nsecsElapsed() / 1e9, peak, failures};
}

void report(const char *what, const Measure &m, int count)
{
    std::printf("%-34s %8.2f s  %7.1f ms/file  peak %6.0f MB%s\n", what, m.seconds, 1000 * m.seconds / count,
                m.peakKb / 1024.0, m.status ? "  (failures)" : "");
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
    QTemporaryDir tmp;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const QString src = root + "/src";
    QDir().mkpath(src);
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(src).arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(path)) {
            imageio::WriteRequest r;
            r.pixels = bench::photo(6000, 4000, i);
            if (!imageio::ImageDestination::writeImage(path, "image/jpeg", r))
                return 1;
        }
        files.append(path);
    }
    std::printf("%d JPEGs of 6000 x 4000, %d cores\n", count, BatchSheetController::runWidth());

    auto resizeRun = [&](const QString &dst) {
        QDir().mkpath(dst);
        const QVariantMap settings{{ClassicSizeType, false}, {CustomSizeUnitType, 0}, {CustomSizeWidth, 1024},
                                   {CustomSizeHeight, 1024}, {NotEnlarge, true}, {KeepAlpha, false},
                                   {Dpi, QString()},         {NewNameBase, QString()}, {DestFolderPath, dst}};
        return inChild([&] {
            auto op = ZBBlockOperation::blockOperationWithBlock([](ZBBlockOperation *) {});
            QList<qsizetype> failed;
            qint64 n = 1;
            BatchRunLoop::runParallel(files.size(), BatchSheetController::runWidth(), [&](qsizetype i) {
                ZBFileInfo info{ZBPathString(files.at(i))};
                return BatchFileSteps::resizeOneFile(info, settings, &n, op.get());
            }, {}, op.get(), &failed);
            return failed.isEmpty() ? 0 : 1;
        });
    };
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

    report("resize to 1024 (batch)", resizeRun(root + "/resized"), count);
    const bool vips = !QStandardPaths::findExecutable("vips").isEmpty();
    if (vips) {
        QDir().mkpath(root + "/vips-resized");
        report("resize to 1024 (vips thumbnail loop)", processLoop(files, [&](const QString &f) {
                   return QStringList{"vips", "thumbnail", f, root + "/vips-resized/" + QFileInfo(f).completeBaseName() + ".jpg[Q=90]", "1024"};
               }), count);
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
