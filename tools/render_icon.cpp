// Renders the application icon (one SVG) into the PNG sizes of the hicolor
// icon theme: <output>/<N>x<N>/apps/<name>.png for every size given.
//
// usage: render_icon <icon.svg> <output folder> <name> <size>...
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

// Sizes are rendered in the order given, and the first bad size or failed write ends the run,
// leaving the PNGs already written in place. The exit code is 2 for bad arguments, 1 when the SVG
// cannot be read or a file cannot be written, and 0 once every size is done.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 5) {
        std::fprintf(stderr, "usage: render_icon <icon.svg> <output folder> <name> <size>...\n");
        return 2;
    }
    QSvgRenderer svg(args.at(1));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", qPrintable(args.at(1)));
        return 1;
    }
    const QString name = args.at(3);
    for (int i = 4; i < args.size(); ++i) {
        bool ok = false;
        const int side = args.at(i).toInt(&ok);
        // toInt clears ok for text such as "48px"; sizes from 1 to 1024 pass.
        if (!ok || side <= 0 || side > 1024) {
            std::fprintf(stderr, "render_icon: bad size %s\n", qPrintable(args.at(i)));
            return 2;
        }
        QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds uninitialised pixels, so it must be cleared before drawing.
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, side, side));
        p.end();
        // Both %2 marks take the same number: 48 gives <output>/48x48/apps.
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(args.at(2)).arg(side);
        if (!QDir().mkpath(dir) || !img.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) {
            std::fprintf(stderr, "render_icon: cannot write into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
