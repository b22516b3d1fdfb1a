// The image edit panel on a 24-megapixel photograph (6000 x 4000):
// - a slider change on the panel's preview (the reduced copy at a 1920 x 1080
//   screen's fitted size, 1620 x 1080): time from the value change to the new
//   preview, median and worst of many changes, for single adjustments and for
//   all of them with an effect;
// - a slider let go: the longest the main thread is kept from its events in
//   the second after the release (a 2 ms timer's longest gap), median and
//   worst of several releases;
// - all adjustments and an effect applied to the full-size image (the edit
//   handed back): time (median of 3) and peak memory above the base, measured
//   in a child process.
#include "platform/ImageEditOps.h"
#include "platform/ImageEditPanel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QImage photograph(int w, int h)
{
    QImage image(w, h, QImage::Format_RGBA8888);
    uint32_t seed = 12345;
    for (int y = 0; y < h; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < w; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const int noise = int(seed >> 28);
            row[x * 4 + 0] = uchar(std::min(255, (x * 255) / w + noise));
            row[x * 4 + 1] = uchar(std::min(255, (y * 255) / h + noise));
            row[x * 4 + 2] = uchar(std::min(255, ((x + y) * 128) / (w + h) + 60 + noise));
            row[x * 4 + 3] = 255;
        }
    }
    return image;
}

class Source : public ImageEditPanelDataSource {
public:
    QImage image() override { return base; }
    void setImage(const QImage &, const QVariantMap &) override {}
    void setPreviewImage(const QImage &preview) override { last = preview; }
    QImage base;
    QImage last;
};

long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(int(strlen(field))).trimmed().split(' ').first().toLong();
    }
    return -1;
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
    QApplication app(argc, argv);
    Source source;
    source.base = photograph(6000, 4000);
    ImageEditPanel panel;
    panel.setPreviewMaxSize(QSize(1920, 1080));
    panel.setDataSource(&source);
    std::printf("base %d x %d, preview %d x %d\n", panel.baseImage().width(), panel.baseImage().height(),
                panel.previewBase().width(), panel.previewBase().height());

    // Slider changes on the preview.
    const char *names[] = {"exposure", "contrast", "saturation", "temperature", "tint", "highlights", "shadows",
                           "sharpness"};
    for (const char *name : names) {
        QSlider *slider = panel.slider(QString::fromLatin1(name));
        std::vector<double> ms;
        for (int i = 1; i <= 31; ++i) {
            QElapsedTimer t;
            t.start();
            slider->setValue((i * 7) % 100 + 1);
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        slider->setValue(0);
        std::printf("preview, %-11s: median %5.1f ms, worst %5.1f ms\n", name, median(ms),
                    *std::max_element(ms.begin(), ms.end()));
    }
    {
        imageedit::Adjustments all;
        all.exposure = 0.4;
        all.contrast = 0.2;
        all.saturation = 0.3;
        all.temperature = 0.2;
        all.tint = -0.1;
        all.highlights = -0.3;
        all.shadows = 0.3;
        all.sharpness = 0.5;
        panel.setAdjustments(all);
        panel.setEffect(imageedit::Effect::Vignette);
        QSlider *slider = panel.slider(QStringLiteral("exposure"));
        std::vector<double> ms;
        for (int i = 1; i <= 31; ++i) {
            QElapsedTimer t;
            t.start();
            slider->setValue((i * 13) % 100 - 50);
            ms.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("preview, all adjustments + vignette: median %5.1f ms, worst %5.1f ms\n", median(ms),
                    *std::max_element(ms.begin(), ms.end()));
    }

    // A slider let go: how long the main thread stays blocked afterwards.
    {
        QSlider *slider = panel.slider(QStringLiteral("contrast"));
        std::vector<double> stalls;
        for (int i = 1; i <= 7; ++i) {
            slider->setSliderDown(true);
            slider->setValue((i * 17) % 100 - 50);
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            qint64 last = 0;
            double worst = 0;
            QTimer tick;
            tick.setInterval(2);
            QObject::connect(&tick, &QTimer::timeout, [&] {
                const qint64 now = clock.nsecsElapsed();
                worst = std::max(worst, (now - last) / 1e6);
                last = now;
            });
            tick.start();
            slider->setSliderDown(false);   // the release
            worst = std::max(worst, clock.nsecsElapsed() / 1e6);
            last = clock.nsecsElapsed();
            while (clock.elapsed() < 1000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            tick.stop();
            stalls.push_back(worst);
        }
        std::printf("slider let go, main thread blocked: median %.0f ms, worst %.0f ms\n", median(stalls),
                    *std::max_element(stalls.begin(), stalls.end()));
    }

    // All adjustments on the full-size image.
    imageedit::Adjustments all = panel.adjustments();
    const QImage base = panel.baseImage();
    std::vector<double> ms;
    for (int round = 0; round < 3; ++round) {
        QElapsedTimer t;
        t.start();
        const QImage out = imageedit::renderEdit(base, all, imageedit::Effect::Vignette);
        ms.push_back(t.nsecsElapsed() / 1e6);
        if (out.isNull())
            return 1;
    }
    std::printf("full size 6000 x 4000, all adjustments + vignette: median %.0f ms\n", median(ms));

    // Peak memory of one full-size edit, in a child whose peak is reset first.
    std::fflush(stdout);
    const pid_t child = fork();
    if (child == 0) {
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const long before = statusKb("VmRSS:");
        const QImage out = imageedit::renderEdit(base, all, imageedit::Effect::Vignette);
        const long peak = statusKb("VmHWM:");
        std::printf("full size peak memory above the base: %.1f MB (the result alone %.1f MB)\n",
                    (peak - before) / 1024.0, out.sizeInBytes() / 1048576.0);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    panel.setDataSource(nullptr);
    return 0;
}
