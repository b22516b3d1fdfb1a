// Hostile files through the loader: every corrupt file of the image corpus
// and small generated "bombs" (a few hundred bytes declaring a huge image, for
// each format), each opened in its own child process at every scale type;
// then the JPEG bombs in the real program (under a display), whole process.
// Prints each file's peak resident memory above the child's start and its
// time, flags those above 300 MB or 1 s, and checks that a valid
// 16000 x 16000 image still opens. Usage: bomb_bench [CORPUS_DIR]
// (default /work/shared/corpus or $VITRINE_CORPUS); generated files go to
// $VITRINE_BENCH_DATA/bombs (default ./bench-data/bombs).
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/imageio/ImageDestination.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageWriter>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <cstdio>
#include <cstring>
#include <gif_lib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace {

// The limits that decide which lines are flagged. main applies both to each file; benchViewer
// applies only the memory limit, to what exceeds its reference run.
constexpr double kMemoryGoalMb = 300;
constexpr double kTimeGoalMs = 1000;

// Low byte first, as GIF, TIFF, BMP and RIFF fields need it here: 16000 is 0x3E80 and becomes 80
// 3E.
void le16(QByteArray &b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}
// The low half goes first, so all four bytes are in little-endian order.
void le32(QByteArray &b, quint32 v)
{
    le16(b, int(v & 0xffff));
    le16(b, int(v >> 16));
}
// High byte first, for PNG: 16000 becomes 00 00 3E 80.
void be32(QByteArray &b, quint32 v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.append(char((v >> s) & 0xff));
}

// The output callback of giflib. UserData is the pointer given to EGifOpen, here the QByteArray
// being filled; returning the full length reports that everything was written.
int writeToArray(GifFileType *gif, const GifByteType *data, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(data), length);
    return length;
}

// One GIF: the canvas, one frame of width x height with the given pixels.
QByteArray gif(int canvas, int left, int top, int width, int height, const std::vector<GifPixelType> &pixels)
{
    QByteArray out;
    int error = 0;
    GifFileType *g = EGifOpen(&out, writeToArray, &error);
    GifColorType colors[2] = {{0, 0, 0}, {255, 0, 0}};
    ColorMapObject *map = GifMakeMapObject(2, colors);
    EGifSetGifVersion(g, true);
    EGifPutScreenDesc(g, canvas, canvas, 1, 0, map);
    EGifPutImageDesc(g, left, top, width, height, false, nullptr);
    // EGifPutLine wants pixels it may change, so it gets a copy. The vector must hold width x
    // height entries, or the loop below reads past its end.
    std::vector<GifPixelType> row(pixels);
    for (int y = 0; y < height; ++y)
        EGifPutLine(g, row.data() + size_t(y) * width, width);
    // Closing writes the end of the file and frees g. The colour map is a separate object that
    // giflib copied, so it is freed on its own afterwards.
    EGifCloseFile(g, &error);
    GifFreeMapObject(map);
    return out;
}

// Wraps one chunk in a RIFF file. The chunk's size leaves out the padding byte, while the file's
// size includes it and the four letters WEBP. The 13 byte VP8L payload below gives a chunk of 4 +
// 4 + 13 + 1 = 22 bytes and a file size field of 26.
QByteArray riffWebp(const QByteArray &fourcc, const QByteArray &payload)
{
    QByteArray chunk = fourcc;
    le32(chunk, quint32(payload.size()));
    chunk += payload;
    if (payload.size() & 1)
        chunk.append('\0');
    QByteArray file("RIFF");
    le32(file, quint32(chunk.size() + 4));
    return file + "WEBP" + chunk;
}

// A little-endian TIFF with a single directory that declares 16000 x 16000. The header takes 8
// bytes and the directory 2 + 9 x 12 + 4 = 114, so tail begins at offset 122. A caller whose strip
// lies in the tail has to pass that offset, and a new entry would move it by 12.
QByteArray tiff(int compression, quint32 stripOffset, quint32 stripBytes, const QByteArray &tail)
{
    QByteArray b("II*\0", 4);
    le32(b, 8);
    // Each row is tag, field type and value. TIFF wants the tags in ascending order.
    const quint32 entries[][3] = {
        {256, 4, 16000}, {257, 4, 16000}, {258, 3, 8}, {259, 3, quint32(compression)}, {262, 3, 1},
        {273, 4, stripOffset}, {277, 3, 1}, {278, 4, 16000}, {279, 4, stripBytes},
    };
    le16(b, int(std::size(entries)));
    for (const auto &e : entries) {
        le16(b, int(e[0]));
        le16(b, int(e[1]));
        // One value per entry, so it fits into the entry itself and needs no offset to another
        // place.
        le32(b, 1);
        // Type 3 is a 16-bit value. It fills the first half of the four-byte field and zeros fill
        // the rest.
        if (e[1] == 3) {
            le16(b, int(e[2]));
            le16(b, 0);
        } else {
            le32(b, e[2]);
        }
    }
    // No further directory follows.
    le32(b, 0);
    return b + tail;
}

// The length counts only the data, while the checksum covers type and data, which is why the two
// are joined first. With empty data, as for IEND, the length is 0 and the checksum is that of the
// type alone.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray c;
    be32(c, quint32(data.size()));
    const QByteArray body = QByteArray(type, 4) + data;
    c += body;
    be32(c, quint32(crc32(0, reinterpret_cast<const Bytef *>(body.constData()), uInt(body.size()))));
    return c;
}

QByteArray png()
{
    QByteArray ihdr;
    be32(ihdr, 16000);
    be32(ihdr, 16000);
    // The length is given because the text contains zero bytes, at which a plain C string would
    // end.
    ihdr.append("\x08\x06\x00\x00\x00", 5);   // 8-bit RGBA
    // A few rows' worth of zlib data.
    QByteArray raw(64000 * 2 + 2, '\0');
    // raw holds exactly two rows: 16000 x 4 bytes and one filter byte make 64001, twice that is
    // 128002. zlen goes in as the room available and comes back as the size used, so the array is
    // cut to it afterwards.
    QByteArray z(int(compressBound(uLong(raw.size()))), '\0');
    uLongf zlen = uLongf(z.size());
    compress(reinterpret_cast<Bytef *>(z.data()), &zlen, reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
    z.resize(int(zlen));
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", z) + pngChunk("IEND", {});
}

// A real small JPEG whose frame header is changed to declare 16000 x 16000:
// baseline, progressive with its own scans (written progressive, so its scans
// fit the frame type), or baseline cut at its first scan (no scan data).
enum class JpegBomb { Baseline, Progressive, NoScanData };
// Lets Qt write a valid 16 x 16 JPEG first and then changes bytes in place, so the tables and
// scans remain those of a real encoder. Returns an empty array when the expected frame header is
// not found.
QByteArray jpeg(JpegBomb kind)
{
    QImage small(16, 16, QImage::Format_RGB32);
    small.fill(Qt::gray);
    QByteArray out;
    {
        QBuffer buffer(&out);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setQuality(80);
        writer.setProgressiveScanWrite(kind == JpegBomb::Progressive);
        writer.write(small);
    }
    // FF C2 starts a progressive frame header, FF C0 a baseline one.
    const QByteArray marker = kind == JpegBomb::Progressive ? QByteArray("\xff\xc2", 2) : QByteArray("\xff\xc0", 2);
    int at = out.indexOf(marker);
    if (at < 0)
        return {};
    if (kind == JpegBomb::NoScanData) {
        const int sos = out.indexOf(QByteArray("\xff\xda", 2));
        // The length field counts its own two bytes but not the marker, so the scan header ends at
        // sos + 2 + length. The file is cut there and closed with the end marker FF D9. The frame
        // header lies before the scan, so at stays valid.
        const int length = (uchar(out[sos + 2]) << 8) | uchar(out[sos + 3]);
        out = out.left(sos + 2 + length) + QByteArray("\xff\xd9", 2);
    }
    // After the marker come two bytes of length and one of precision, so the height is at +5 and
    // the width at +7, both high byte first: 3E 80.
    out[at + 5] = char(16000 >> 8);
    out[at + 6] = char(16000 & 0xff);
    out[at + 7] = char(16000 >> 8);
    out[at + 8] = char(16000 & 0xff);
    return out;
}

// The pixels start at 54, after 14 bytes of file header and 40 of image header. The size field,
// 70, is the file's true size, whereas 16000 rows of 48000 bytes would need 768,000,000.
QByteArray bmp()
{
    QByteArray b("BM");
    le32(b, 54 + 16);
    le32(b, 0);
    le32(b, 54);
    le32(b, 40);
    le32(b, 16000);
    le32(b, 16000);
    le16(b, 1);
    le16(b, 24);
    le32(b, 0);
    le32(b, 0);
    le32(b, 2835);
    le32(b, 2835);
    le32(b, 0);
    le32(b, 0);
    return b + QByteArray(16, '\x7f');
}

QByteArray wbmp()
{
    // Type 0, fixed header 0, width and height as multi-byte integers.
    QByteArray b("\x00\x00", 2);
    for (int i = 0; i < 2; ++i)
        b.append("\x82\xfd\x00", 3);   // 16000
    // At one bit per pixel, 32 bytes hold 256 pixels, less than one row of the declared width.
    return b + QByteArray(32, '\xff');
}

// name points to a string literal, so nothing has to free it. It is also the file's name on disk,
// and its suffix decides whether main passes the file on to benchViewer.
struct Bomb {
    const char *name;
    QByteArray data;
};

std::vector<Bomb> bombs()
{
    std::vector<GifPixelType> one{1};
    // Written as a correct 3 x 1 frame and enlarged afterwards, since gif() would need a pixel for
    // every point of a 16000 x 16000 frame.
    QByteArray bigFrame = gif(16000, 0, 0, 3, 1, {1, 0, 1});
    // The search for the comma that opens the image descriptor starts after the 13 header bytes
    // and the 6 bytes of the two-colour table, so a comma among those cannot match. Left and top
    // take the next four bytes, so the width is at +5 and the height at +7, low byte first.
    const int at = bigFrame.indexOf(',', 13 + 6);
    for (int k : {5, 7}) {
        bigFrame[at + k] = char(16000 & 0xff);
        bigFrame[at + k + 1] = char(16000 >> 8);
    }
    QByteArray vp8l;
    vp8l.append(char(0x2f));
    // Width and height are stored less one in 14 bits each. 15999 is below 16384, so the two do
    // not overlap.
    le32(vp8l, quint32(15999) | (quint32(15999) << 14));
    vp8l.append(QByteArray(8, '\0'));
    // The first TIFF's strip claims 16000 x 16000 bytes at offset 4096 of a file only 122 bytes
    // long. The second one's ten bytes lie at 122, right behind the directory.
    return {
        {"gif-canvas-16383.gif", gif(16383, 9000, 9000, 1, 1, one)},
        {"gif-frame-16000-little-data.gif", bigFrame},
        {"webp-lossless-16000.webp", riffWebp("VP8L", vp8l)},
        {"tiff-strip-outside.tif", tiff(1, 4096, 256000000, {})},
        {"tiff-deflate-tiny.tif", tiff(8, 122, 10, QByteArray("\x78\x9c\x63\x60\x18\x05\x00\x00\x00\x00", 10))},
        {"png-16000-few-rows.png", png()},
        {"jpeg-baseline-16000.jpg", jpeg(JpegBomb::Baseline)},
        {"jpeg-progressive-16000.jpg", jpeg(JpegBomb::Progressive)},
        {"jpeg-no-scan-data-16000.jpg", jpeg(JpegBomb::NoScanData)},
        {"bmp-16000.bmp", bmp()},
        {"wbmp-16000.wbmp", wbmp()},
    };
}

// The result of one file in its child. crashed and timedOut exclude each other, and a file that
// the loader merely refuses sets neither: it just has shown at 0.
struct Outcome {
    double peakMb = 0;
    double ms = 0;
    int shown = 0;       // scale types that gave an image
    bool crashed = false;
    bool timedOut = false;
};

// Reads a line such as "VmRSS:  12345 kB" for the calling process: drops the field's name and
// takes the first word after it. Gives 0 when the file or the field is not there.
long statusKb(const char *field)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return 0;
}

// Loads the file in a forked child, which sends its counts back through a pipe. The child works on
// a copy of the loader, so nothing it loads, caches or damages reaches the parent or the next
// file.
Outcome run(ZBPhotoLoader *loader, const QString &file)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    // Taken before the fork. It is subtracted from the kernel's figure when the child could not
    // report its own.
    const long parentKb = statusKb("VmRSS:");
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        // Ends a load that hangs: after 20 s SIGALRM kills the child, and the parent records a
        // timeout instead of a crash.
        alarm(20);
        // The peak is measured from the child's own start.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 resets the peak, VmHWM, to the current resident size. The base is read after
        // that, so the difference holds only what the loads added.
        if (clear.open(QIODevice::WriteOnly))
            clear.write("5");
        clear.close();
        const long baseKb = statusKb("VmRSS:");
        // Sent as raw bytes, so its fields must match those of the parent's struct below in type
        // and order.
        struct {
            int shown;
            long peakKb;
        } report{0, 0};
        int &shown = report.shown;
        const ZBPathString path(file);
        // Without the basic information no scale type is tried. The child still reports and exits
        // with 0.
        if (const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr)) {
            // All scale types are loaded in the same child, so the reported peak covers the whole
            // series.
            for (ImageScaleType t = ImageScaleTypeFullSize; t <= ImageScaleTypeLast; ++t) {
                ImageScaleType e = 0;
                if (loader->loadImage(path, t, info, nullptr, &e))
                    ++shown;
            }
        }
        report.peakKb = statusKb("VmHWM:") - baseKb;
        (void)!write(fds[1], &report, sizeof report);
        _exit(0);
    }
    // The parent has to close its writing end before it reads. Otherwise a child that died without
    // a report would leave read() waiting forever instead of at the end of the data.
    close(fds[1]);
    Outcome o;
    // -1 marks that no report came, as read() then leaves the struct untouched.
    struct {
        int shown;
        long peakKb;
    } report{0, -1};
    (void)!read(fds[0], &report, sizeof report);
    o.shown = report.shown;
    close(fds[0]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // Covers the fork, all scale types and the child's exit, so the 1000 ms goal applies to the
    // sum and not to a single load.
    o.ms = clock.nsecsElapsed() / 1e6;
    // A child that did not report (killed, crashed): its peak from the kernel, above the parent's size.
    o.peakMb = (report.peakKb >= 0 ? report.peakKb : std::max(0L, usage.ru_maxrss - parentKb)) / 1024.0;
    o.timedOut = WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM;
    // Any other signal or a nonzero exit status counts as a crash. The timeout is decided first,
    // since it too ends the child by a signal.
    o.crashed = !o.timedOut && !(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return o;
}

// The real program on some files, in its own process on the display: its
// peak resident memory (whole process) and the time until
// its memory stopped growing (the loads and their neighbours' preloads done).
struct ViewerOutcome {
    double peakMb = -1;
    double settledMs = 0;
    bool ended = false;   // quit when asked
};

// Like statusKb for another process, but gives -1 on failure, so that a process that has gone
// differs from a size of 0. An ended child that has not been waited for still has a status file,
// though without the memory lines, and gives -1 too.
long processStatusKb(pid_t pid, const char *field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

// Starts the program, watches its memory until it settles, reads the peak, then asks it to quit.
// The peak has to be read while the process lives, because its memory lines vanish when it ends.
ViewerOutcome runViewer(const QString &program, const QStringList &arguments)
{
    // A fresh home for each run, so no settings or caches carry over from an earlier run or from
    // the user. It is deleted on return, after the process has been waited for.
    QTemporaryDir home;
    const QByteArray root = QFile::encodeName(home.path());
    // Holds the text that argv points into in the child, up to execv().
    QList<QByteArray> args{QFile::encodeName(program)};
    for (const QString &a : arguments)
        args.append(QFile::encodeName(a));
    QElapsedTimer clock;
    clock.start();
    const pid_t pid = fork();
    if (pid == 0) {
        for (const char *dir : {"runtime", "config", "cache", "data"})
            mkdir((root + '/' + dir).constData(), 0700);
        setenv("XDG_RUNTIME_DIR", (root + "/runtime").constData(), 1);
        setenv("XDG_CONFIG_HOME", (root + "/config").constData(), 1);
        setenv("XDG_CACHE_HOME", (root + "/cache").constData(), 1);
        setenv("XDG_DATA_HOME", (root + "/data").constData(), 1);
        // main set this to offscreen for the bench itself, and the child inherits it. It is
        // removed so that the program uses the real display.
        unsetenv("QT_QPA_PLATFORM");
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        std::vector<char *> argv;
        for (QByteArray &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // The program is given by its path, so PATH is not searched. The line after it runs only
        // when the start failed.
        execv(argv[0], argv.data());
        _exit(127);
    }
    ViewerOutcome o;
    long last = 0;
    qint64 lastGrowth = 0;
    // Settled: no growth of more than 1 MB for 1.5 s (at most 15 s in all).
    while (clock.elapsed() < 15000) {
        usleep(20000);
        const long kb = processStatusKb(pid, "VmRSS:");
        // The process ended before its memory settled.
        if (kb < 0)
            break;
        // Compared with the last size noted, not with the last sample, so slow growth adds up: of
        // three steps of 400 KB the third passes the 1024 KB and counts.
        if (kb > last + 1024) {
            last = kb;
            lastGrowth = clock.elapsed();
        }
        // At least one growth has to be seen before the quiet time counts. With the last growth at
        // 800 ms the loop ends soon after 2300 ms, and settledMs is 800, without the wait.
        if (clock.elapsed() - lastGrowth > 1500 && lastGrowth > 0)
            break;
    }
    o.settledMs = double(lastGrowth);
    // The high-water mark of the program itself: the kernel's rusage would
    // also count the forked bench's pages before the exec.
    o.peakMb = processStatusKb(pid, "VmHWM:") / 1024.0;
    // app/main.cpp answers termination signals by quitting as its Quit command does, so this also
    // shows whether the program can still close in an orderly way.
    kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    // Allows 200 x 50 ms, about 10 s. With WNOHANG wait4() returns 0 while the process is still
    // running.
    for (int i = 0; i < 200; ++i) {
        if (wait4(pid, &status, WNOHANG, &usage) == pid) {
            o.ended = true;
            break;
        }
        usleep(50000);
    }
    // SIGKILL cannot be ignored, so the second wait always ends and no process is left for the
    // next run. ended stays false, which flags the line.
    if (!o.ended) {
        kill(pid, SIGKILL);
        wait4(pid, &status, 0, &usage);
    }
    return o;
}

// The JPEG bombs in the viewer: each file opened alone, then the folder of
// them all opened on its first (the viewer preloads the neighbours a step
// shows). Peaks above the viewer's own on a small photo count against the goal.
void benchViewer(const QString &dataDir, const QStringList &jpegBombs)
{
    // The bench program is expected one folder below the viewer.
    const QString program = QCoreApplication::applicationDirPath() + QStringLiteral("/../vitrine");
    if (qEnvironmentVariable("DISPLAY").isEmpty() || !QFileInfo(program).isExecutable()) {
        std::printf("\nviewer process: skipped (needs DISPLAY and the vitrine program beside bench/)\n");
        return;
    }
    // Each run on a folder of its own: the viewer preloads a file's neighbours.
    auto alone = [&](const QString &file) {
        // The folder is emptied first because QFile::copy does not replace an existing file.
        const QString folder = dataDir + QStringLiteral("/alone-") + QFileInfo(file).completeBaseName();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        const QString copy = folder + QLatin1Char('/') + QFileInfo(file).fileName();
        QFile::copy(file, copy);
        return copy;
    };
    const QString small = dataDir + QStringLiteral("/alone-small/small.jpg");
    {
        QDir(QFileInfo(small).path()).removeRecursively();
        QDir().mkpath(QFileInfo(small).path());
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(QColor(90, 120, 150));
        photo.save(small, "JPEG", 90);
    }
    // The reference: what the program needs for a small photo is subtracted from every later peak.
    const ViewerOutcome base = runViewer(program, {small});
    std::printf("\nviewer process (real program, peak RSS of the whole process)\n");
    std::printf("%-44s %8s %8s %10s\n", "path", "peak MB", "above", "settled ms");
    std::printf("%-44s %8.1f %8s %10.0f%s\n", "open a 640x480 photo (reference)", base.peakMb, "-", base.settledMs,
                base.ended ? "" : "  did not quit");
    const QString folder = dataDir + QStringLiteral("/jpeg-folder");
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    int over = 0;
    auto row = [&](const QString &what, const ViewerOutcome &o) {
        const double above = o.peakMb - base.peakMb;
        // With a reference of 180 MB, a peak of 500 MB is 320 above it and gets flagged. So does a
        // run that had to be killed, whatever its memory.
        const bool flagged = above > kMemoryGoalMb || !o.ended;
        over += flagged ? 1 : 0;
        // Only the last 44 characters are printed, the width of the column, so the end of a file
        // name stays visible.
        std::printf("%-44s %8.1f %8.1f %10.0f%s%s\n", qPrintable(what.right(44)), o.peakMb, above, o.settledMs,
                    flagged ? "  <-- over" : "", o.ended ? "" : " did not quit");
    };
    for (const QString &bomb : jpegBombs) {
        row(QStringLiteral("open ") + QFileInfo(bomb).fileName(), runViewer(program, {alone(bomb)}));
        // The common folder fills up during this loop and is opened only after it, so each single
        // run above sees just its own copy.
        QFile::copy(bomb, folder + QLatin1Char('/') + QFileInfo(bomb).fileName());
    }
    const QStringList inFolder = QDir(folder).entryList(QDir::Files, QDir::Name);
    row(QStringLiteral("folder of %1, open the first").arg(inFolder.size()),
        runViewer(program, {folder + QLatin1Char('/') + inFolder.value(0)}));
    std::printf("%d viewer runs over %.0f MB above the reference\n", over, kMemoryGoalMb);
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application object, which picks its platform plug-in while it is built.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The argument wins over the environment variable, and that over the default path.
    const QString corpus = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                    : qEnvironmentVariable("VITRINE_CORPUS", QStringLiteral("/work/shared/corpus"));
    const QString dataDir = qEnvironmentVariable("VITRINE_BENCH_DATA", QStringLiteral("bench-data")) + QStringLiteral("/bombs");
    QDir().mkpath(dataDir);

    PublicObject *registry = PublicObject::getPublicObject();
    // Made and set up once before the first fork, so each child inherits a ready loader and its
    // preparation is not measured.
    ZBPhotoLoader *loader = registry->photoLoader();
    loader->setSizeForCheckLargeFitin(QSizeF(1920, 1080));

    QStringList files;
    for (const Bomb &b : bombs()) {
        const QString path = dataDir + QLatin1Char('/') + QLatin1String(b.name);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(b.data);
        files.append(path);
    }
    // A valid 16000 x 16000 JPEG (kept for the next run) and its first 2,000 bytes.
    const QString bigJpeg = dataDir + QStringLiteral("/valid-16000.jpg");
    // The pixels take 16000 x 16000 x 4 bytes, about 1 GB. The request lives only in this block,
    // so the buffer is gone before run() forks and no child starts with it.
    if (!QFile::exists(bigJpeg)) {
        imageio::WriteRequest r;
        r.pixels = imageio::PixelBuffer::allocate(16000, 16000);
        for (int y = 0; y < 16000; ++y) {
            uint8_t *p = r.pixels.row(y);
            for (int x = 0; x < 16000; ++x, p += 4) {
                p[0] = uint8_t(x * 255 / 16000), p[1] = uint8_t(y * 255 / 16000), p[2] = uint8_t((x ^ y) & 0xff);
                p[3] = 255;
            }
        }
        imageio::ImageDestination::writeImage(bigJpeg, QStringLiteral("image/jpeg"), r);
    }
    {
        QFile whole(bigJpeg);
        QFile cut(dataDir + QStringLiteral("/jpeg-first-2000-bytes-16000.jpg"));
        // The start of a real file: its headers are genuine and the picture data breaks off.
        if (whole.open(QIODevice::ReadOnly) && cut.open(QIODevice::WriteOnly))
            cut.write(whole.read(2000));
        files.append(cut.fileName());
    }
    // Marks where the generated files end. The corpus is sorted by itself and appended after them,
    // so the first entries keep their place for the printout and for benchViewer.
    const int generated = int(files.size());
    QDirIterator it(corpus + QStringLiteral("/corrupt"), QDir::Files, QDirIterator::Subdirectories);
    QStringList corrupt;
    while (it.hasNext())
        corrupt.append(it.next());
    // QDirIterator promises no order. Sorting makes two runs comparable line by line.
    corrupt.sort();
    files += corrupt;

    std::printf("%-60s %8s %9s %6s\n", "file (flagged or generated)", "peak MB", "ms", "shown");
    double worstMb = 0, worstMs = 0, sumMb = 0;
    QString worstMbFile, worstMsFile;
    int over = 0, crashes = 0;
    for (int i = 0; i < files.size(); ++i) {
        const Outcome o = run(loader, files[i]);
        // One reason is enough to be flagged, so over counts files and not reasons.
        const bool flagged = o.peakMb > kMemoryGoalMb || o.ms > kTimeGoalMs || o.crashed || o.timedOut;
        over += flagged ? 1 : 0;
        crashes += o.crashed ? 1 : 0;
        sumMb += o.peakMb;
        if (o.peakMb > worstMb) {
            worstMb = o.peakMb;
            worstMbFile = files[i];
        }
        if (o.ms > worstMs) {
            worstMs = o.ms;
            worstMsFile = files[i];
        }
        // Generated files always get a line. Corpus files get one only when flagged, but still
        // count in the totals.
        if (flagged || i < generated) {
            QString name = files[i];
            // Keeps the last 60 characters: a path of 75 loses its first 15. The lower limit of 0
            // is for shorter paths, where the difference is negative.
            name.remove(0, std::max<qsizetype>(0, name.size() - 60));
            std::printf("%-60s %8.1f %9.1f %6d%s%s%s\n", qPrintable(name), o.peakMb, o.ms, o.shown,
                        flagged ? "  <-- over" : "", o.crashed ? " CRASH" : "", o.timedOut ? " TIMEOUT" : "");
        }
    }
    std::printf("\n%d files (%d generated), %d over %.0f MB or %.0f ms, %d crashes\n", int(files.size()),
                generated, over, kMemoryGoalMb, kTimeGoalMs, crashes);
    std::printf("worst peak %.1f MB (%s), worst time %.1f ms (%s), mean peak %.1f MB\n", worstMb,
                qPrintable(QFileInfo(worstMbFile).fileName()), worstMs, qPrintable(QFileInfo(worstMsFile).fileName()),
                files.isEmpty() ? 0.0 : sumMb / files.size());

    // A valid 16000 x 16000 image still opens (its full size costs its size).
    const QString big = dataDir + QStringLiteral("/valid-16000.png");
    // Made once and kept, like the JPEG. Every byte of a row has the same value, alpha included,
    // from 0 in the first row to 254 in the last.
    if (!QFile::exists(big)) {
        imageio::WriteRequest r;
        r.pixels = imageio::PixelBuffer::allocate(16000, 16000);
        for (int y = 0; y < 16000; ++y)
            std::memset(r.pixels.row(y), (y * 255 / 16000), r.pixels.bytesPerRow());
        imageio::ImageDestination::writeImage(big, QStringLiteral("image/png"), r);
    }
    // The two valid pictures are outside the totals above: at full size they may well exceed the
    // goal, and what matters is how many scale types are shown.
    const Outcome valid = run(loader, big);
    std::printf("valid 16000x16000 PNG: %d of 11 scale types shown, peak %.1f MB, %.1f ms%s\n", valid.shown,
                valid.peakMb, valid.ms, valid.crashed ? " CRASH" : "");
    const Outcome validJpeg = run(loader, bigJpeg);
    std::printf("valid 16000x16000 JPEG: %d of 11 scale types shown, peak %.1f MB, %.1f ms%s\n", validJpeg.shown,
                validJpeg.peakMb, validJpeg.ms, validJpeg.crashed ? " CRASH" : "");

    // Taken from the generated files only: the three JPEG bombs and the JPEG cut after 2000 bytes.
    // The valid one never entered the list.
    QStringList jpegBombs;
    for (const QString &f : files.mid(0, generated))
        if (f.endsWith(QLatin1String(".jpg")))
            jpegBombs.append(f);
    benchViewer(dataDir, jpegBombs);
    // Flagged files and crashes do not change the exit status; the verdict is in the printed
    // lines.
    return 0;
}
