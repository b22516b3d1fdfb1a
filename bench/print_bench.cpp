// Printing favorites into a PDF file: 20 camera-sized JPEGs (6000 x 4000) by
// default, through the favorites' print job with the print dialog answered
// at once. Reports the wall time, the PDF's size and the peak memory of the
// process (it runs in a child, so the peak is the print's own).
//
// usage: print_bench [count=20] [folder]   (folder: where the sources and the
// PDF are made; a temporary folder by default).
#include "browser/favorites/FavoritePrintJob.h"
#include "BenchPhoto.h"
#include "platform/imageio/ImageDestination.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

#include <cmath>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20;
    QTemporaryDir tmp;
    const QString root = argc > 2 ? QString::fromLocal8Bit(argv[2]) : tmp.path();
    const QString src = root + "/print-src";
    QDir().mkpath(src);
    QList<ZBPathString> files;
    for (int i = 0; i < count; ++i) {
        const QString path = QStringLiteral("%1/IMG_%2.jpg").arg(src).arg(i, 4, 10, QLatin1Char('0'));
        if (!QFile::exists(path)) {
            imageio::WriteRequest r;
            r.pixels = bench::photo(i % 2 ? 4000 : 6000, i % 2 ? 6000 : 4000, i);
            if (!imageio::ImageDestination::writeImage(path, "image/jpeg", r))
                return 1;
        }
        files.append(ZBPathString(path));
    }
    const QString pdf = root + "/favorites.pdf";
    QFile::remove(pdf);
    std::printf("%d JPEGs of 6000 x 4000 (every other one portrait), printed to a PDF file\n", count);
    std::fflush(stdout);

    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        QApplication app(argc, argv);
        FavoritePrintJob::setPrintDialogForTesting([&](QPrinter &printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        });
        FavoritePrintJob job;
        int pages = -1;
        QEventLoop loop;
        QObject::connect(&job, &FavoritePrintJob::printed, [&](bool ok, int n) {
            pages = ok ? n : 0;
            loop.quit();
        });
        job.begin(files, nullptr);
        loop.exec();
        std::printf("pages printed: %d\n", pages);
        std::fflush(stdout);
        _exit(pages == count ? 0 : 2);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    std::printf("print: %.2f s, PDF %.1f MB, peak memory %.0f MB%s\n", t.nsecsElapsed() / 1e9,
                QFileInfo(pdf).size() / 1048576.0, ru.ru_maxrss / 1024.0,
                WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "" : "  (failed)");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
