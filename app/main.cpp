#include <QApplication>
#include <QMainWindow>

#include "viewer/render/ZBGLSurfaceFormat.h"

int main(int argc, char **argv)
{
    ZBSetupOpenGLSurfaceFormat();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vitrine"));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Vitrine"));
    window.resize(1024, 700);
    window.show();
    return app.exec();
}
