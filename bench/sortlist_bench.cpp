// Sorting a file list: by name over 100,000 generated paths (no file-system
// access), and by date over 5,000 real files, where the first sort reads each
// file's date once and the second reuses the cached dates.
#include "foundation/NavSortFileInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <random>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::mt19937 rng(1);
    QList<ZBPathString> paths;
    for (int i = 0; i < 100000; ++i)
        paths.append(ZBPathString(QStringLiteral("/photos/%1/IMG_%2.jpg").arg(rng() % 50).arg(rng() % 100000)));

    QElapsedTimer t;
    t.start();
    NavSortFileInfoList byName(paths);
    std::printf("building a list of 100000 paths: %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    byName.sortFilesByType(SortTypeByName);
    std::printf("by name, 100000 paths: %.1f ms\n", t.nsecsElapsed() / 1e6);

    QTemporaryDir dir;
    QList<ZBPathString> files;
    for (int i = 0; i < 5000; ++i) {
        const QString path = dir.filePath(QStringLiteral("f%1.jpg").arg(i));
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write("x");
        files.append(ZBPathString(path));
    }
    NavSortFileInfoList byDate(files);
    t.restart();
    byDate.sortFilesByType(SortTypeByDate);
    std::printf("by date, 5000 files, first sort (reads dates): %.1f ms\n", t.nsecsElapsed() / 1e6);
    t.restart();
    byDate.sortFilesByType(SortTypeByDate | SortTypeDescending);
    std::printf("by date, 5000 files, second sort (cached): %.1f ms\n", t.nsecsElapsed() / 1e6);
    return 0;
}
