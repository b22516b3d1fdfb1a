// Entry point of every test program: a QApplication exists for the whole run,
// on the platform the test's environment chose (offscreen, or xcb under xvfb-run).
//
// Each program gets its own empty XDG config, cache and data folders, so no
// test reads or writes the settings of the user running it. OpenGL contexts
// are shared, as in the application.
#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/UserDefaults.h"
#include "viewer/render/ZBGLSurfaceFormat.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);

    // Run directly (not through ctest), a non-GUI program still needs no display.
    const QByteArray program(argv[0]);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !program.endsWith("_gui"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    // Qt's debug categories stay quiet unless the caller asks for them.
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        qputenv("QT_LOGGING_RULES", "*.debug=false");

    // A test that re-runs itself in a private desktop session (its own session
    // bus, whose services see the same folders) has set them up already.
    QTemporaryDir home;
    if (home.isValid() && qgetenv("VITRINE_PRIVATE_SESSION") != "1") {
        for (const char *var : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) {
            const QString dir = home.filePath(QString::fromLatin1(var).toLower());
            if (QDir().mkpath(dir))
                qputenv(var, dir.toLocal8Bit());
        }
    }

    QApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // OpenGL views share one context and draw with fixed-function GL.
    ZBSetupOpenGLSurfaceFormat();
    QApplication app(argc, argv);
    // The start-up guide sheet would cover every window a test opens; tests
    // of the guide turn it on themselves.
    UserDefaults::standardUserDefaults().setBool(false, QStringLiteral("NSGuide"));
    // Likewise the one-time tip on the viewer's heart button.
    UserDefaults::standardUserDefaults().setInteger(1, QStringLiteral("loveTipsAlreadyShowed"));
    return RUN_ALL_TESTS();
}
