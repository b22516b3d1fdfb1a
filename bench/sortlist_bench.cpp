// Sorting a file list: by name over 100,000 generated paths (no file-system
// access), and by date over 5,000 real files, where the first sort reads each
// file's date once and the second reuses the cached dates.
#include "foundation/NavSortFileInfo.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <algorithm>
#include <optional>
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

    // The folder search's hand-over: 10,000 paths arriving in batches of 200
    // (in directory order, not sorted), each merged into the sorted list.
    {
        QList<ZBPathString> folder;
        for (int i = 0; i < 10000; ++i)
            folder.append(ZBPathString(QStringLiteral("/photos/trip/IMG_%1.jpg").arg(rng() % 1000000, 7, 10, QLatin1Char('0'))));
        double best = 1e9;
        for (int run = 0; run < 5; ++run) {
            NavSortFileInfoList merged(QList<ZBPathString>{});
            t.restart();
            for (int i = 0; i < folder.size(); i += 200)
                merged.appendFilePaths(folder.mid(i, 200), SortTypeByName);
            best = std::min(best, t.nsecsElapsed() / 1e6);
        }
        std::printf("merging 10000 paths in batches of 200, by name: %.1f ms (best of 5)\n", best);
        // A second list kept equal to the merged one after every batch, as the
        // viewer keeps the search's list.
        double follow = 1e9;
        for (int run = 0; run < 5; ++run) {
            NavSortFileInfoList merged(QList<ZBPathString>{});
            std::optional<NavSortFileInfoList> held;
            qint64 ns = 0;
            for (int i = 0; i < folder.size(); i += 200) {
                const QList<NavSortFileInfoPtr> added = merged.appendFilePaths(folder.mid(i, 200), SortTypeByName);
                t.restart();
                if (held)
                    held->followMerged(merged, added);
                else
                    held = merged;
                ns += t.nsecsElapsed();
            }
            follow = std::min(follow, ns / 1e6);
        }
        std::printf("  keeping a second list equal to it after every batch: %.1f ms (best of 5)\n", follow);
    }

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
