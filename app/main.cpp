#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchArguments.h"
#include "shell/MainInterface.h"
#include "shell/SingleInstance.h"
#include "viewer/render/ZBGLSurfaceFormat.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZBSetupOpenGLSurfaceFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vitrine"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vitrine"));
    QApplication::setDesktopFileName(QStringLiteral("vitrine"));
    QApplication::setWindowIcon(LaunchArguments::applicationIcon());
    // Without a dock there is no way back to a closed main window: closing it
    // quits, after the window's own closing steps have stored its frame.
    QApplication::setQuitOnLastWindowClosed(true);

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    QStringList refused;
    const QStringList files = LaunchArguments::filePaths(arguments, &refused);
    for (const QString &uri : refused)
        std::fprintf(stderr, "vitrine: cannot open %s: only local files can be opened\n", qPrintable(uri));

    // A second launch hands its files to the running process and ends.
    SingleInstance instance;
    if (instance.sendToRunningInstance(files))
        return 0;
    instance.listen();

    MainInterface interface;
    AppDelegate *delegate = interface.delegate();
    instance.onOpenFiles = [delegate](const QStringList &paths) {
        if (paths.isEmpty())
            delegate->applicationOpenUntitledFile();
        else
            delegate->applicationOpenFiles(paths);
    };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [delegate] { delegate->applicationWillTerminate(); });
    interface.launch(files);
    return app.exec();
}
