// Launches the real program on one file, as a user does, and measures from
// exec to the first picture on screen, the CPU time and peak resident memory
// of opening and holding the file, and how often the image view drew its
// scene. Two cases: a 6000x4000 JPEG alone in its folder, and a 320x240 JPEG
// in a folder of 100. A second phase holds the file for 5 s while the pointer
// sweeps over the window, on and off the toolbar's strip, and counts draws.
//
// Several programs can be given (an older build and this one): their runs
// alternate, and each row reports medians with the spread and the median of
// the pair-by-pair ratios to the first program. Bare libjpeg-turbo (djpeg
// of the same file at the scale the first picture uses) runs in the same
// turns as a floor. The program reports its first frame and its draws on the
// standard error when VITRINE_REPORT_FRAMES is set.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" ./bench/startup_bench [--runs N] [program...]
#include "BenchProcess.h"
#include <QCursor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>
#include <QScreen>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

long long nowNs()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

QImage photoLike(int w, int h, int seed)
{
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor(30, 80, 160));
    g.setColorAt(1, QColor(220, 170, 60));
    p.fillRect(img.rect(), g);
    QRandomGenerator rng{quint32(seed)};
    p.setPen(Qt::NoPen);
    for (int k = 0; k < 200; ++k) {
        p.setBrush(QColor::fromHsv(rng.bounded(360), 150, 230, 150));
        const int r = 4 + rng.bounded(std::max(2, w / 14));
        p.drawEllipse(QPoint(rng.bounded(w), rng.bounded(h)), r, r);
    }
    return img;
}

struct Run {
    double firstFrameMs = -1;
    double cpuMs = 0;
    double peakMB = 0;
    int renders = 0;   // draws of the scene during the whole hold
};

double procCpuMs(pid_t pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray s = f.readAll();
    const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
    // utime and stime are the 14th and 15th fields (index 11, 12 after the name).
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// Runs the program on a file for holdMs; sweeps the pointer when asked.
Run launch(const QString &program, const QString &file, const QString &home, int holdMs, bool sweep)
{
    Run run;
    int err[2];
    if (pipe(err) != 0)
        return run;
    const long long t0 = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(err[1], 2);
        close(err[0]);
        close(err[1]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        const QByteArray h = home.toLocal8Bit();
        setenv("HOME", h.constData(), 1);
        setenv("XDG_CONFIG_HOME", (h + "/config").constData(), 1);
        setenv("XDG_CACHE_HOME", (h + "/cache").constData(), 1);
        setenv("XDG_DATA_HOME", (h + "/data").constData(), 1);
        setenv("XDG_RUNTIME_DIR", (h + "/run").constData(), 1);
        setenv("VITRINE_REPORT_FRAMES", "1", 1);
        const QByteArray prog = program.toLocal8Bit(), arg = file.toLocal8Bit();
        execl(prog.constData(), prog.constData(), arg.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    close(err[1]);
    fcntl(err[0], F_SETFL, O_NONBLOCK);
    std::string buffer;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const long long end = t0 + static_cast<long long>(holdMs) * 1000000LL;
    double cpuAtEnd = 0, peakAtEnd = 0;
    while (true) {
        char chunk[4096];
        ssize_t n;
        while ((n = read(err[0], chunk, sizeof chunk)) > 0)
            buffer.append(chunk, size_t(n));
        const long long now = nowNs();
        if (now >= end) {
            cpuAtEnd = procCpuMs(pid);
            peakAtEnd = bench::peakMemoryMB(QString::number(pid));
            break;
        }
        if (sweep) {
            // Down the middle of the screen to its bottom edge and up again, once a second.
            const double phase = double((now - t0) % 1000000000LL) / 1e9;
            const double y = phase < 0.5 ? phase * 2 : (1 - phase) * 2;
            QCursor::setPos(screen.center().x(), screen.top() + int(y * (screen.height() - 1)));
            QGuiApplication::processEvents();
        }
        QThread::msleep(10);
    }
    kill(pid, SIGTERM);
    for (int i = 0; i < 500; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            break;
        if (i == 499) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        QThread::msleep(10);
    }
    char chunk[4096];
    ssize_t n;
    while ((n = read(err[0], chunk, sizeof chunk)) > 0)
        buffer.append(chunk, size_t(n));
    close(err[0]);
    for (const QByteArray &line : QByteArray::fromStdString(buffer).split('\n')) {
        if (line.startsWith("vitrine-first-frame ") && run.firstFrameMs < 0)
            run.firstFrameMs = double(line.mid(20).toLongLong() - t0) / 1e6;
        else if (line.startsWith("vitrine-render ") && line.mid(15).toLongLong() <= end)
            ++run.renders;
    }
    run.cpuMs = cpuAtEnd;
    run.peakMB = peakAtEnd;
    return run;
}

double djpegMs(const QString &file, const char *scale)
{
    const long long t0 = nowNs();
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const QByteArray f = file.toLocal8Bit();
        execlp("djpeg", "djpeg", "-scale", scale, "-outfile", "/dev/null", f.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? double(nowNs() - t0) / 1e6 : -1;
}

struct Series {
    std::vector<double> v;
    double pct(double p) const
    {
        if (v.empty())
            return -1;
        std::vector<double> s = v;
        std::sort(s.begin(), s.end());
        return s[std::min(s.size() - 1, size_t(p * double(s.size() - 1) + 0.5))];
    }
    QString text(const char *unit) const
    {
        return QStringLiteral("%1 %2 (%3-%4)")
            .arg(pct(0.5), 0, 'f', 0)
            .arg(QString::fromLatin1(unit))
            .arg(pct(0), 0, 'f', 0)
            .arg(pct(1), 0, 'f', 0);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    int runs = 7;
    QStringList programs;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else
            programs << QString::fromLocal8Bit(argv[i]);
    }
    if (programs.isEmpty())
        programs << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../vitrine"));

    QString dataDir = qEnvironmentVariable("VITRINE_BENCH_DATA");
    if (dataDir.isEmpty())
        dataDir = QDir::current().filePath(QStringLiteral("bench-data"));
    const QString bigDir = QDir(dataDir).filePath(QStringLiteral("startup/big"));
    const QString smallDir = QDir(dataDir).filePath(QStringLiteral("startup/small"));
    QDir().mkpath(bigDir);
    QDir().mkpath(smallDir);
    const QString big = QDir(bigDir).filePath(QStringLiteral("photo.jpg"));
    if (!QFile::exists(big))
        photoLike(6000, 4000, 11).save(big, "JPEG", 92);
    QStringList small;
    for (int i = 1; i <= 100; ++i) {
        const QString path = QDir(smallDir).filePath(QStringLiteral("small_%1.jpg").arg(i, 3, 10, QLatin1Char('0')));
        small << path;
        if (!QFile::exists(path))
            photoLike(320, 240, i).save(path, "JPEG", 90);
    }

    // One settings and cache folder per program, kept over its runs (a user's
    // second launch: settings written, Mesa's shader cache filled by the warm-up run).
    std::vector<std::unique_ptr<QTemporaryDir>> homes;
    for (int p = 0; p < programs.size(); ++p) {
        homes.push_back(std::make_unique<QTemporaryDir>());
        for (const char *sub : {"config", "cache", "data", "run"})
            QDir().mkpath(homes.back()->filePath(QString::fromLatin1(sub)));
        QFile::setPermissions(homes.back()->filePath(QStringLiteral("run")), QFileDevice::ReadOwner
                                                                                  | QFileDevice::WriteOwner
                                                                                  | QFileDevice::ExeOwner);
        launch(programs[p], big, homes.back()->path(), 3000, false);
    }

    struct Case {
        const char *name;
        QString file;
        const char *djpegScale;
    };
    const std::vector<Case> cases = {{"6000x4000 JPEG", big, "1/4"}, {"320x240 JPEG in a folder of 100", small[49], "1/1"}};
    std::printf("startup_bench: %d runs per program, alternating; %lld cores online\n", runs,
                static_cast<long long>(sysconf(_SC_NPROCESSORS_ONLN)));
    for (const Case &c : cases) {
        std::vector<Series> first(size_t(programs.size())), cpu(first.size()), peak(first.size()), renders(first.size()),
            sweepRenders(first.size()), sweepCpu(first.size()), ratioFirst(first.size()), ratioCpu(first.size());
        Series bare;
        for (int r = 0; r < runs; ++r) {
            std::vector<Run> hold(first.size()), sweep(first.size());
            for (int k = 0; k < programs.size(); ++k) {
                // ABAB... then BABA..., so that neither always goes first.
                const int p = r % 2 == 0 ? k : int(programs.size()) - 1 - k;
                hold[size_t(p)] = launch(programs[p], c.file, homes[size_t(p)]->path(), 3000, false);
                sweep[size_t(p)] = launch(programs[p], c.file, homes[size_t(p)]->path(), 5000, true);
            }
            bare.v.push_back(djpegMs(c.file, c.djpegScale));
            for (size_t p = 0; p < first.size(); ++p) {
                first[p].v.push_back(hold[p].firstFrameMs);
                cpu[p].v.push_back(hold[p].cpuMs);
                peak[p].v.push_back(hold[p].peakMB);
                renders[p].v.push_back(hold[p].renders);
                sweepRenders[p].v.push_back(sweep[p].renders);
                sweepCpu[p].v.push_back(sweep[p].cpuMs);
                if (hold[0].firstFrameMs > 0)
                    ratioFirst[p].v.push_back(hold[p].firstFrameMs / hold[0].firstFrameMs);
                if (hold[0].cpuMs > 0)
                    ratioCpu[p].v.push_back(hold[p].cpuMs / hold[0].cpuMs);
            }
        }
        std::printf("\n%s (bare djpeg -scale %s as a process: %s)\n", c.name, c.djpegScale,
                    qPrintable(bare.text("ms")));
        for (size_t p = 0; p < first.size(); ++p) {
            std::printf("  %s\n", qPrintable(programs[int(p)]));
            std::printf("    first frame %s; CPU of open and hold 3 s %s; peak resident %s; scene draws %s\n",
                        qPrintable(first[p].text("ms")), qPrintable(cpu[p].text("ms")),
                        qPrintable(peak[p].text("MB")), qPrintable(renders[p].text("")));
            std::printf("    hold 5 s with the pointer sweeping over the toolbar: scene draws %s, CPU %s\n",
                        qPrintable(sweepRenders[p].text("")), qPrintable(sweepCpu[p].text("ms")));
            if (p > 0)
                std::printf("    pair-by-pair ratio to the first program: first frame %.2fx (%.2f-%.2f), CPU %.2fx "
                            "(%.2f-%.2f)\n",
                            ratioFirst[p].pct(0.5), ratioFirst[p].pct(0), ratioFirst[p].pct(1), ratioCpu[p].pct(0.5),
                            ratioCpu[p].pct(0), ratioCpu[p].pct(1));
        }
    }
    return 0;
}
