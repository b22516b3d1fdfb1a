// Key presses in the real window while the desktop portal hangs: a private
// session bus (dbus-daemon --session) on which a stand-in portal owns the
// portal's name and never answers (the process is stopped). The viewer
// steps through a folder with the Right key, each press after the menu bar's
// validation that a key no responder takes brings about (it asks about the
// share and desktop-picture targets). Prints the time of each
// press until the next file is current, over more than the 10 s a D-Bus call
// may wait. Run under a display:
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./bench/hung_portal_bench [steps=40] [pace-ms=300]
#include "BenchProcess.h"
#include "platform/Event.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBGLSurfaceFormat.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QMenuBar>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A process that owns the portal's name on the bus, then stops: every call to it waits.
pid_t startHungPortal(const QByteArray &address, char **argv)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    int argc = 1;
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromUtf8(address), QStringLiteral("portal"));
    if (!bus.isConnected() || !bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")))
        _exit(1);
    ::raise(SIGSTOP);
    _exit(0);
}

}

int main(int argc, char **argv)
{
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int steps = argc > 1 ? std::max(5, atoi(argv[1])) : 40;
    const int paceMs = argc > 2 ? std::max(20, atoi(argv[2])) : 300;
    const bool verbose = qEnvironmentVariableIsSet("VERBOSE");
    QTemporaryDir home;
    for (const char *var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
        const QString d = home.filePath(QString::fromLatin1(var).toLower());
        QDir().mkpath(d);
        qputenv(var, d.toLocal8Bit());
    }
    {
        // Not the first run: no intro tip covers the viewer.
        QDir().mkpath(home.filePath("xdg_config_home/vitrine"));
        QFile settings(home.filePath("xdg_config_home/vitrine/vitrine.json"));
        if (settings.open(QIODevice::WriteOnly))
            settings.write("{\"loveTipsAlreadyShowed\": 1}\n");
    }
    qunsetenv("XDG_CURRENT_DESKTOP");   // the desktop picture goes to the portal

    // The private session bus.
    QProcess daemon;
    daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    if (!daemon.waitForStarted(5000) || !daemon.waitForReadyRead(5000)) {
        std::fprintf(stderr, "hung_portal_bench: dbus-daemon does not start\n");
        return 1;
    }
    const QByteArray address = daemon.readLine().trimmed();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    const pid_t portal = startHungPortal(address, argv);
    int status = 0;
    if (waitpid(portal, &status, WUNTRACED) != portal || !WIFSTOPPED(status)) {
        std::fprintf(stderr, "hung_portal_bench: the stand-in portal did not start\n");
        return 1;
    }

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZBSetupOpenGLSurfaceFormat();
    QApplication app(argc, argv);
    const bool owned = QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop"));
    std::printf("session bus %s, portal name owned by a stopped process: %s\n", address.constData(), owned ? "yes" : "no");

    QTemporaryDir photos;
    QStringList files;
    QImage image(800, 600, QImage::Format_RGB32);
    for (int i = 0; i < 12; ++i) {
        image.fill(QColor::fromHsv(i * 30, 200, 200));
        files.append(photos.filePath(QStringLiteral("p%1.jpg").arg(i, 2, 10, QLatin1Char('0'))));
        image.save(files.back(), "JPEG");
    }
    {
        MainInterface ui;
        ui.launch({files.first()});
        ZBMainWindow *window = ui.window();
        (void)QTest::qWaitForWindowExposed(window);
        NavigateController *nav = ui.navigateController();
        MainWndController *main = ui.mainWndController();
        bench::waitUntil([&] { return nav->filePaths().size() == files.size() && nav->curFileState() == 1; }, 20);

        window->activateWindow();
        (void)QTest::qWaitForWindowActive(window);
        if (verbose)
            std::printf("mode %d, %lld files, current %llu\n", int(ui.mainWndController()->showMode()),
                        (long long)nav->filePaths().size(), (unsigned long long)nav->curFileIndex());
        if (verbose)
            window->grab().save(QStringLiteral("/tmp/hung_portal_bench.png"));
        std::vector<double> times;
        QElapsedTimer run;
        run.start();
        for (int s = 0; s < steps; ++s) {
            const quint64 before = nav->curFileIndex();
            QElapsedTimer t;
            t.start();
            // A key no responder takes goes on to the menus' shortcuts, which
            // validate the menu bar's items first; then the Right key.
            for (QAction *menu : window->menuBar()->actions())
                if (menu->menu())
                    main->validateMenu(menu->menu());
            QKeyEvent down(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            main->offerEventToEquivalentResponders(Event::fromQtEvent(&down, window->windowHandle()));
            QKeyEvent up(QEvent::KeyRelease, Qt::Key_Right, Qt::NoModifier);
            main->offerEventToEquivalentResponders(Event::fromQtEvent(&up, window->windowHandle()));
            bench::waitUntil([&] { return nav->curFileIndex() != before; }, 15);
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            if (verbose)
                std::printf("step %d: %.1f ms (file %llu)\n", s, times.back(), (unsigned long long)nav->curFileIndex());
            QTest::qWait(paceMs);
        }
        std::sort(times.begin(), times.end());
        std::printf("%d steps over %.1f s (pace %d ms): median %.1f ms, max %.1f ms per press pair\n", steps,
                    run.elapsed() / 1000.0, paceMs, times[times.size() / 2], times.back());
        ui.delegate()->applicationWillTerminate();
    }
    ::kill(portal, SIGKILL);
    waitpid(portal, &status, 0);
    daemon.kill();
    daemon.waitForFinished(2000);
    return 0;
}
