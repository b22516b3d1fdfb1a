/*
 * Supplies inputs and expectations for image decoders: reference pixels read from JSON, PNG and
 * GIF files built in memory, and a check of how much memory a decode takes. One PNG is assembled
 * by hand from chunks so that its header can claim a size its data doesn't have; the other PNG and
 * the GIFs go through libpng and giflib, whose write callbacks append to a QByteArray. The memory
 * check runs in a forked child, so the body's allocations and any crash stay out of the test
 * process.
 */
#include "read1_fixtures.h"

#include "platform/imageio/PixelOps.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtEndian>

#include <cstring>
#include <gif_lib.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

namespace read1test {

imageio::PixelBuffer jsonRgba(const QString &path, int width, int height, bool sixteenBit)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QJsonArray values = QJsonDocument::fromJson(file.readAll()).array();
    if (values.size() != qsizetype(width) * height * 4)
        return {};
    imageio::PixelBuffer buffer = imageio::PixelBuffer::allocate(width, height);
    uint8_t *p = buffer.data.get();
    // Adding 32767 before dividing rounds to nearest: 32768 becomes 8388607 / 65535 = 128, and
    // 65535 becomes 255.
    for (qsizetype i = 0; i < values.size(); ++i)
        p[i] = uint8_t(sixteenBit ? (values[i].toInt() * 255 + 32767) / 65535 : values[i].toInt());
    // The JSON holds straight alpha, so this has to come after the values are reduced to 8 bits.
    imageio::premultiply(buffer);
    return buffer;
}

namespace {

// A field of /proc/self/status in bytes ("VmRSS", "VmHWM").
qint64 statusBytes(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The caller passes the name with its colon; one more character, the tab, is skipped. "VmRSS:
    // 1234 kB" gives 1234 * 1024 = 1263616.
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').value(0).toLongLong() * 1024;
    return -1;
}

} // namespace

bool runWithMemoryCeiling(qint64 extraBytes, const std::function<bool()> &body)
{
    const pid_t pid = fork();
    if (pid < 0)
        return false;
    if (pid == 0) {
        // Reset the peak resident size, then compare the peak after the body with the start.
        QFile clear(QStringLiteral("/proc/self/clear_refs"));
        // Writing 5 resets the kernel's peak value (VmHWM) to the current resident size. Without
        // it, an earlier peak inherited from the test process would count against the body.
        if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
            _exit(2);
        clear.close();
        const qint64 before = statusBytes("VmRSS:");
        const bool ok = body();
        const qint64 peak = statusBytes("VmHWM:");
        // _exit() skips the exit handlers and stdio buffers copied from the parent, which would
        // otherwise run or be written twice.
        _exit(ok && before > 0 && peak - before <= extraBytes ? 0 : 1);
    }
    int code = 0;
    if (waitpid(pid, &code, 0) != pid)
        return false;
    // A child killed by a signal has no exit code and counts as failure, as does code 2, when the
    // peak couldn't be reset.
    return WIFEXITED(code) && WEXITSTATUS(code) == 0;
}

namespace {

quint32 crc32Of(const QByteArray &bytes)
{
    quint32 crc = 0xFFFFFFFFu;
    for (char ch : bytes) {
        crc ^= uint8_t(ch);
        // The subtraction yields all ones when the low bit is set and zero otherwise, so the
        // polynomial is applied without a branch.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

QByteArray chunk(const char *type, const QByteArray &payload)
{
    QByteArray out;
    char length[4];
    // The length counts the payload alone, while the CRC below covers type and payload. The
    // 13-byte IHDR thus becomes 4 + 4 + 13 + 4 = 25 bytes.
    qToBigEndian<quint32>(quint32(payload.size()), length);
    out.append(length, 4);
    QByteArray body = QByteArray(type, 4) + payload;
    out.append(body);
    char crc[4];
    qToBigEndian<quint32>(crc32Of(body), crc);
    out.append(crc, 4);
    return out;
}

} // namespace

QByteArray pngWithHeaderSize(quint32 width, quint32 height)
{
    // The last three bytes stay zero: deflate compression, the standard filter method and no
    // interlacing.
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // RGB
    // One filter byte and a few black pixels of the first row.
    const QByteArray raw(64, '\0');
    const QByteArray compressed = qCompress(raw).mid(4);   // a zlib stream after Qt's length prefix
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) + chunk("IDAT", compressed) +
           chunk("IEND", QByteArray());
}

namespace {

int writeGif(GifFileType *gif, const GifByteType *bytes, int length)
{
    static_cast<QByteArray *>(gif->UserData)->append(reinterpret_cast<const char *>(bytes), length);
    // giflib treats a smaller count than it asked for as a write error.
    return length;
}

} // namespace

namespace {

void writePng(png_structp png, png_bytep data, size_t length)
{
    static_cast<QByteArray *>(png_get_io_ptr(png))->append(reinterpret_cast<const char *>(data), qsizetype(length));
}

void flushPng(png_structp) {}

} // namespace

QByteArray grayPng(int width, int height)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports errors by jumping back to this point, so a failure in the calls below ends in
    // an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, writePng, flushPng);
    png_set_compression_level(png, 1);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        // For a width of 8, row 0 is 0, 0, 0, 0, 4, 5, 6, 7. The one row buffer is reused for the
        // whole picture.
        for (int x = 0; x < width; ++x)
            row[size_t(x)] = x < width / 2 ? 0 : uint8_t((x + y) & 255);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray makeGif(int width, int height, const std::vector<GifFrame> &frames, int loopCount)
{
    QByteArray out;
    int error = 0;
    GifFileType *gif = EGifOpen(&out, writeGif, &error);
    if (!gif)
        return {};
    // Loop and graphic control extensions belong to GIF89a, so the version is set before the
    // screen descriptor writes the header.
    EGifSetGifVersion(gif, true);
    GifColorType colors[4] = {{0, 0, 0}, {255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    ColorMapObject *map = GifMakeMapObject(4, colors);
    EGifPutScreenDesc(gif, width, height, 8, 0, map);
    if (loopCount >= 0) {
        EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE);
        EGifPutExtensionBlock(gif, 11, "NETSCAPE2.0");
        // The count is stored low byte first: 300 becomes 44, 1.
        const unsigned char loop[3] = {1, uint8_t(loopCount & 0xff), uint8_t(loopCount >> 8)};
        EGifPutExtensionBlock(gif, 3, loop);
        EGifPutExtensionTrailer(gif);
    }
    for (const GifFrame &f : frames) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = f.disposal;
        gcb.DelayTime = f.delayCentiseconds;
        gcb.TransparentColor = f.transparentIndex;
        GifByteType extension[4];
        const size_t length = EGifGCBToExtension(&gcb, extension);
        // A graphic control block applies to the image that follows it, so it must come before the
        // descriptor.
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, int(length), extension);
        EGifPutImageDesc(gif, f.left, f.top, f.width, f.height, false, nullptr);
        // EGifPutLine() takes a writable line and may mask its values, so it gets a copy. The
        // frame must hold at least width * height indexes.
        std::vector<uint8_t> line(f.indexes);
        for (int y = 0; y < f.height; ++y)
            EGifPutLine(gif, line.data() + size_t(y) * size_t(f.width), f.width);
    }
    // Closing writes the GIF trailer and frees the encoder, so the output is complete only after
    // this. The colour map was copied by the screen descriptor and is still freed here separately.
    EGifCloseFile(gif, &error);
    GifFreeMapObject(map);
    return out;
}

} // namespace read1test
