#include "foundation/ZBPathString.h"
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

    // The names as the file system has them (QApplication has taken its own
    // options out of argv); arguments() would lose the bytes of names that are
    // not UTF-8.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(ZBPathString::stringWithFileSystemRepresentation(QByteArray(argv[i])));
    QStringList refused;
    const QStringList files = LaunchArguments::filePaths(arguments, &refused);
    for (const QString &uri : refused)
        std::fprintf(stderr, "vitrine: cannot open %s: only local files can be opened\n", qPrintable(uri));

    // A second launch hands its files to the running process and ends.
    SingleInstance instance;
    if (instance.handOverOrServe(files))
        return 0;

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
