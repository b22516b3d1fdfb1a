#include "foundation/ZBPathString.h"
#include "platform/OperationQueue.h"
#include "platform/ProcessMemory.h"
#include "platform/StartupTrace.h"
#include "platform/TerminationSignals.h"
#include "shell/AppDelegate.h"
#include "shell/CommandLine.h"
#include "shell/LaunchArguments.h"
#include "shell/LaunchFileCheck.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "platform/imageio/FileSystemName.h"
#include "shell/SingleInstance.h"
#include "viewer/render/ZBGLSurfaceFormat.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

namespace {

void printTo(FILE *stream, const QString &text)
{
    const QByteArray bytes = imageio::fileSystemName(text);
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
}

QtMessageHandler previousHandler = nullptr;

// Qt ends the process when no platform plug-in can reach a display: say so plainly and exit 1.
void messageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtFatalMsg && message.contains(QLatin1String("platform plugin"))) {
        printTo(stderr, QStringLiteral("vitrine: cannot open the display: %1\n").arg(message.section(QLatin1Char('\n'), 0, 0)));
        std::_Exit(1);
    }
    if (previousHandler)
        previousHandler(type, context, message);
}

}

int main(int argc, char **argv)
{
    ProcessMemory::returnLargeBlocksWhenFreed();
    // The names as the file system has them: each byte of a name that is not
    // UTF-8 is carried through, so the file opens.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(ZBPathString::stringWithFileSystemRepresentation(QByteArray(argv[i])));
    const CommandLine::Request request = CommandLine::parse(arguments);
    switch (request.kind) {
    case CommandLine::Request::Help:
        printTo(stdout, CommandLine::helpText(QStringLiteral("vitrine")));
        return 0;
    case CommandLine::Request::Version:
        printTo(stdout, CommandLine::versionText(QStringLiteral(VITRINE_VERSION)));
        return 0;
    case CommandLine::Request::Error:
        printTo(stderr, QStringLiteral("vitrine: %1\nTry 'vitrine --help'.\n").arg(request.message));
        return 2;
    case CommandLine::Request::Run:
        break;
    }
    // Qt's own -platform and -display count as the environment does.
    const QString platform = request.qtPlatform.isEmpty() ? qEnvironmentVariable("QT_QPA_PLATFORM") : request.qtPlatform;
    const QString display = request.qtDisplay.isEmpty() ? qEnvironmentVariable("DISPLAY") : request.qtDisplay;
    if (!CommandLine::displayNamed(platform, display, qEnvironmentVariable("WAYLAND_DISPLAY"))) {
        printTo(stderr, QStringLiteral("vitrine: no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)\n"));
        return 1;
    }
    previousHandler = qInstallMessageHandler(messageHandler);

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    ZBSetupOpenGLSurfaceFormat();
    StartupTrace::mark("main");
    QApplication app(argc, argv);
    StartupTrace::mark("application");
    QApplication::setApplicationName(QStringLiteral("vitrine"));
    QApplication::setApplicationDisplayName(QStringLiteral("Vitrine"));
    QApplication::setDesktopFileName(QStringLiteral("vitrine"));
    QApplication::setWindowIcon(LaunchArguments::applicationIcon());
    // Without a dock there is no way back to a closed main window: closing it
    // quits, after the window's own closing steps have stored its frame.
    QApplication::setQuitOnLastWindowClosed(true);

    QStringList refused;
    const QStringList files = LaunchArguments::filePaths(request.files, &refused);
    for (const QString &uri : refused)
        std::fprintf(stderr, "vitrine: cannot open %s: only local files can be opened\n", qPrintable(uri));
    // Each named file that cannot be shown gets its line; the window tells
    // when none of them could be opened.
    QList<LaunchFileCheck::Refused> unopened;
    {
        AppDelegate probe;
        unopened = LaunchFileCheck::refusedFiles(
            files, [&probe](const QString &path) { return !probe.firstSupportedFileInPaths({path}, false).isEmpty(); });
    }
    for (const LaunchFileCheck::Refused &r : unopened)
        printTo(stderr, LaunchFileCheck::stderrLine(r));
    const bool noneOpened = !request.files.isEmpty() && refused.size() + unopened.size() == request.files.size();

    // A second launch hands its files to the running process and ends.
    SingleInstance instance;
    QString handOverError;
    switch (instance.handOverOrServe(files, 10000, &handOverError)) {
    case SingleInstance::Launch::HandedOver:
        return 0;
    case SingleInstance::Launch::HandOverFailed:
        printTo(stderr, QStringLiteral("vitrine: the files could not be handed to the running program: %1\n").arg(handOverError));
        return 1;
    case SingleInstance::Launch::Serve:
        break;
    }

    MainInterface interface;
    StartupTrace::mark("interface");
    AppDelegate *delegate = interface.delegate();
    instance.onOpenFiles = [delegate](const QStringList &paths) { LaunchFileCheck::openHandedOverFiles(delegate, paths); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [delegate] { delegate->applicationWillTerminate(); });
    // Ended by the session or a terminal: quit as the Quit command does, so
    // that nothing the user set or saved is lost.
    // A pending turn is saved first; when the user keeps the program open
    // at the Save As offer, the next signal asks again.
    TerminationSignals *signalsPtr = nullptr;
    TerminationSignals terminationSignals([&interface, &signalsPtr] {
        MainWndController *main = interface.mainWndController();
        if (!main) {
            QApplication::quit();
            return;
        }
        main->quitApplication([&signalsPtr] {
            if (signalsPtr)
                signalsPtr->rearm();
        });
    });
    signalsPtr = &terminationSignals;
    interface.launchWithPicture(files);
    StartupTrace::mark("launched");
    if (noneOpened) {
        QList<LaunchFileCheck::Refused> all = unopened;
        for (const QString &uri : refused)
            all.append({LaunchFileCheck::Refused::NotSupported, uri});
        QTimer::singleShot(0, interface.window(), [&interface, all] { LaunchFileCheck::showNoneOpened(interface.window(), all); });
    }
    return app.exec();
}
