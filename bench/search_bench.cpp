// Lists a generated folder of 10,000 image files through the folder search
// (time to the first batch and to the complete listing) beside a plain
// directory read of the same folder in the same run: once with the batches
// dropped, once kept the way the viewer keeps each delivered list, and once
// through the viewer's controller itself (opened on the folder, as the window
// does). "--loaded N" runs N busy processes beside it.
#include "foundation/MainConfig.h"
#include "foundation/PhotoSearchHandler.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "viewer/navigate/NavigateController.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

double plainRead(const QByteArray &folder)
{
    QElapsedTimer t;
    t.start();
    DIR *d = opendir(folder.constData());
    int n = 0;
    while (struct dirent *e = readdir(d))
        n += e->d_name[0] != '.';
    closedir(d);
    (void)n;
    return t.nsecsElapsed() / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    int busy = 0;
    if (argc == 3 && std::strcmp(argv[1], "--loaded") == 0)
        busy = std::max(0, atoi(argv[2]));
    std::vector<pid_t> spinners;
    for (int i = 0; i < busy; ++i) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned long x = 0;
            for (;;)
                x = x + 1;
        }
        spinners.push_back(pid);
    }
    QGuiApplication app(argc, argv);
    QTemporaryDir dir;
    UserDefaults::setStandardFilePath(dir.filePath(QStringLiteral("settings.json")));
    AppDelegate delegate;
    const QString folder = dir.filePath(QStringLiteral("photos"));
    QDir().mkpath(folder);
    const int count = 10000;
    for (int i = 0; i < count; ++i) {
        QFile f(QStringLiteral("%1/IMG_%2.jpg").arg(folder).arg(i, 5, 10, QLatin1Char('0')));
        f.open(QIODevice::WriteOnly);
    }

    std::vector<double> plain, first, complete, sync, kept, viewer;
    for (int run = 0; run < 7; ++run) {
        plain.push_back(plainRead(QFile::encodeName(folder)));

        QElapsedTimer t;
        t.start();
        const auto listed = PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(folder), false,
                                                                   delegate.allowedFileExtensions(),
                                                                   delegate.allowedFileTypes(), false);
        sync.push_back(t.nsecsElapsed() / 1e6);
        if (!listed || listed->size() != count)
            return 1;

        PhotoSearchHandler handler;
        handler.submitSearchTaskWithSearchedFilePaths({}, {folder}, true);
        double firstMs = -1;
        bool done = false;
        t.restart();
        handler.startSearchWithProcessBlock(
            [&](const NavSortFileInfoList &) {
                if (firstMs < 0)
                    firstMs = t.nsecsElapsed() / 1e6;
            },
            [&](bool) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        complete.push_back(t.nsecsElapsed() / 1e6);
        first.push_back(firstMs);

        // The same, each delivered list kept until the next one arrives.
        {
            PhotoSearchHandler keeping;
            keeping.submitSearchTaskWithSearchedFilePaths({}, {folder}, true);
            std::optional<NavSortFileInfoList> last;
            done = false;
            t.restart();
            keeping.startSearchWithProcessBlock([&](const NavSortFileInfoList &l) { last = l; },
                                                [&](bool) { done = true; });
            while (!done)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            kept.push_back(t.nsecsElapsed() / 1e6);
            if (!last || last->count() != count)
                return 1;
        }

        // Through the viewer's controller: opened on the folder with its first
        // file, the search started, until the controller lists every file.
        {
                NavigateController nav;
            const QString firstFile = listed->first().path();
            t.restart();
            nav.openFilePaths({ZBPathString(firstFile)}, {folder}, true);
            nav.startSearchFiles();
            while (nav.filePaths().size() < count)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            viewer.push_back(t.nsecsElapsed() / 1e6);
        }
    }
    std::printf("folder of %d image files, median of %zu runs\n", count, plain.size());
    std::printf("  plain directory read          %8.2f ms\n", median(plain));
    std::printf("  synchronous enumeration       %8.2f ms  (%.2fx plain)\n", median(sync), median(sync) / median(plain));
    std::printf("  search: first batch           %8.2f ms\n", median(first));
    std::printf("  search: complete listing      %8.2f ms  (%.2fx plain; includes sorting and batch hand-over)\n",
                median(complete), median(complete) / median(plain));
    {
        // Each run's listing against the plain read of the same run.
        std::vector<double> ratios;
        for (size_t i = 0; i < plain.size(); ++i)
            ratios.push_back(complete[i] / plain[i]);
        std::sort(ratios.begin(), ratios.end());
        std::printf("    run by run: median %.2fx plain (%.2f-%.2f; goal <= 3x)\n", median(ratios), ratios.front(),
                    ratios.back());
    }
    std::printf("  search, each list kept        %8.2f ms  (%.2fx plain)\n", median(kept), median(kept) / median(plain));
    std::printf("  viewer controller, complete   %8.2f ms  (%.2fx plain; %d busy processes beside it)\n",
                median(viewer), median(viewer) / median(plain), busy);
    for (pid_t pid : spinners) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    return 0;
}
