// Sharing camera-sized photos by e-mail, as the favorites do (records with
// no image of their own): the peak memory of a process that shares N
// photos of 6000 x 4000 at once. The mail program is a stand-in that takes
// the copies; the copies go to a temporary folder.
//
// usage: share_bench [counts=1,6,12,20]
#include "foundation/PublicObject.h"
#include "platform/DesktopCalls.h"
#include "output/SharingService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Takes every message at once: the mail handoff exists and its program starts.
class TakingLauncher : public ProcessLauncher {
public:
    QString findExecutable(const QString &name) override { return name == QLatin1String("xdg-email") ? QStringLiteral("/bin/true") : QString(); }
    ProcessResult run(const QString &, const QStringList &, int) override { return {true, 0, {}, {}}; }
    bool startDetached(const QString &, const QStringList &) override { return true; }
};

class NoBus : public DBusCaller {
public:
    bool hasService(const QString &) override { return false; }
    QDBusMessage call(const QDBusMessage &m) override { return m.createErrorReply(QDBusError::ServiceUnknown, "none"); }
};

// One share of count photos in a child process: its peak memory in kB.
long shareInChild(const QStringList &photos, int count, const QString &copies, double *seconds)
{
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        TakingLauncher launcher;
        NoBus bus;
        SharingService service(EmailHandoff(launcher, bus), copies);
        QList<ShareFileInfoPtr> records;
        for (int i = 0; i < count; ++i)
            records.append(std::make_shared<ShareFileInfo>(ZBPathString(photos[i % photos.size()])));
        bool finished = false;
        service.shareFiles(records, SharingService::ShareEmail, [&](const auto &) { finished = true; });
        while (!finished) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(2);
        }
        _exit(0);
    }
    int status = 0;
    struct rusage ru {};
    wait4(pid, &status, 0, &ru);
    *seconds = t.nsecsElapsed() / 1e9;
    return ru.ru_maxrss;
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    PublicObject::getPublicObject();
    QList<int> counts{1, 6, 12, 20};
    if (argc > 1) {
        counts.clear();
        for (const QString &c : QString::fromLocal8Bit(argv[1]).split(','))
            counts.append(c.toInt());
    }
    QTemporaryDir dir;
    // Distinct files, so that no cache of the file system's pages is shared between names.
    QStringList photos;
    int most = 0;
    for (int c : counts)
        most = std::max(most, c);
    {
    QImage image(6000, 4000, QImage::Format_RGB32);
    {
        QPainter p(&image);
        QLinearGradient g(0, 0, 6000, 4000);
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(1, Qt::yellow);
        p.fillRect(image.rect(), g);
    }
    for (int i = 0; i < most; ++i) {
        image.setPixel(i, i, qRgb(i, 0, 0));
        photos.append(dir.filePath(QStringLiteral("photo-%1.jpg").arg(i)));
        if (!image.save(photos.back(), "JPEG", 90)) {
            std::fprintf(stderr, "share_bench: cannot write %s\n", qPrintable(photos.back()));
            return 1;
        }
    }
    }   // the picture's memory is given back before the children start
    std::printf("sharing N photos of 6000 x 4000 by e-mail (favorites' records, no image of their own)\n");
    std::printf("%6s %12s %10s\n", "N", "peak (MB)", "time (s)");
    for (int c : counts) {
        const QString copies = dir.filePath(QStringLiteral("copies-%1").arg(c));
        QDir().mkpath(copies);
        double seconds = 0;
        const long kb = shareInChild(photos, c, copies, &seconds);
        std::printf("%6d %12.0f %10.2f\n", c, kb / 1024.0, seconds);
    }
    return 0;
}
