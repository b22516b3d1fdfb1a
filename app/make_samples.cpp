// Writes a folder of sample photographs (JPEG and PNG) for trying the viewer
// without images of one's own: make_samples <folder> [count].
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <cstdio>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_samples <folder> [count]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 12;
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    QRandomGenerator rng(20261219);
    const QSize sizes[] = {{3000, 2000}, {2000, 3000}, {1600, 1200}, {4000, 3000}, {1200, 1200}, {800, 533}};
    for (int i = 0; i < count; ++i) {
        const QString name = QStringLiteral("%1/sample-%2.%3")
                                 .arg(folder)
                                 .arg(i + 1, 2, 10, QLatin1Char('0'))
                                 .arg(i % 6 == 5 ? QStringLiteral("png") : QStringLiteral("jpg"));
        if (QFile::exists(name))
            continue;   // never overwrite
        const QSize size = sizes[i % std::size(sizes)];
        QImage img(size, QImage::Format_RGB32);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const int hue = (i * 47) % 360;
        QLinearGradient sky(0, 0, 0, size.height());
        sky.setColorAt(0, QColor::fromHsv(hue, 120, 235));
        sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 200, 90));
        p.fillRect(img.rect(), sky);
        for (int k = 0; k < 14; ++k) {
            const QPointF c(rng.bounded(size.width()), rng.bounded(size.height()));
            const qreal r = size.width() * (0.05 + rng.bounded(0.18));
            QRadialGradient g(c, r);
            g.setColorAt(0, QColor::fromHsv((hue + 180 + k * 9) % 360, 160, 250, 200));
            g.setColorAt(1, QColor(0, 0, 0, 0));
            p.setBrush(g);
            p.setPen(Qt::NoPen);
            p.drawEllipse(c, r, r);
        }
        p.setPen(QColor(255, 255, 255, 220));
        QFont f = p.font();
        f.setPixelSize(size.height() / 10);
        f.setBold(true);
        p.setFont(f);
        p.drawText(img.rect(), Qt::AlignCenter, QString::number(i + 1));
        p.end();
        if (!img.save(name, nullptr, 90)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
            return 1;
        }
    }
    std::printf("%s\n", qPrintable(folder));
    return 0;
}
