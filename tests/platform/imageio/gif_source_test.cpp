// GIF source: composition with disposal modes, delays, loop count, and the
// conformance suites' expected frames.
#include "platform/imageio/Codecs.h"
#include "platform/imageio/ImageSource.h"
#include "platform/imageio/PixelOps.h"
#include "support/DecodeReference.h"
#include "support/read1_fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstring>

using namespace imageio;

namespace {

// Premultiplied RGBA of one canvas pixel.
std::array<int, 4> pixel(const PixelBuffer &b, int x, int y)
{
    const uint8_t *p = b.row(y) + size_t(x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

const std::array<int, 4> T = {0, 0, 0, 0};
const std::array<int, 4> K = {0, 0, 0, 255};
const std::array<int, 4> R = {255, 0, 0, 255};
const std::array<int, 4> G = {0, 255, 0, 255};
const std::array<int, 4> B = {0, 0, 255, 255};

std::shared_ptr<ImageSource> disposalAnimation()
{
    using read1test::GifFrame;
    const std::vector<GifFrame> frames = {
        // 0: the whole canvas red, kept.
        {0, 0, 4, 2, 1, 1, -1, {1, 1, 1, 1, 1, 1, 1, 1}},
        // 1: green 2x2 at x 1, then restored to the background.
        {1, 0, 2, 2, 2, 5, -1, {2, 2, 2, 2}},
        // 2: blue at x 2, one transparent pixel (index 0), then restored to the previous canvas.
        {2, 0, 2, 2, 3, 2, 0, {3, 0, 3, 3}},
        // 3: one black pixel at (0, 1).
        {0, 1, 1, 1, 1, 0, -1, {0}},
    };
    return ImageSource::createWithData(read1test::makeGif(4, 2, frames, 3));
}

TEST(GifSource, DisposalModesComposeTheExpectedCanvas)
{
    const std::array<int, 4> expected[4][2][4] = {
        {{R, R, R, R}, {R, R, R, R}},
        {{R, G, G, R}, {R, G, G, R}},
        {{R, T, B, R}, {R, T, B, B}},   // frame 1's area cleared; the transparent pixel shows red
        {{R, T, T, R}, {K, T, T, R}},   // frame 2 undone: back to the canvas before it
    };
    // Frames asked in order, then out of order on fresh sources (each composes 0..i).
    for (const std::vector<int> &order : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{3, 1, 2, 0}}) {
        std::shared_ptr<ImageSource> source = disposalAnimation();
        ASSERT_TRUE(source);
        EXPECT_EQ(source->type(), QStringLiteral("image/gif"));
        ASSERT_EQ(source->count(), 4);
        for (int i : order) {
            SCOPED_TRACE(i);
            std::optional<PixelBuffer> frame = source->createImageAtIndex(i);
            ASSERT_TRUE(frame);
            ASSERT_EQ(frame->width, 4);
            ASSERT_EQ(frame->height, 2);
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(pixel(*frame, x, y), expected[i][y][x]) << "at " << x << "," << y;
        }
    }
}

TEST(GifSource, DelaysBelowTwoHundredthsPlayAtATenth)
{
    std::shared_ptr<ImageSource> source = disposalAnimation();
    ASSERT_TRUE(source);
    const struct {
        double delay;
        double unclamped;
    } expected[4] = {{0.1, 0.01}, {0.05, 0.05}, {0.02, 0.02}, {0.1, 0.0}};
    for (int i = 0; i < 4; ++i) {
        const QVariantMap gif = source->propertiesAtIndex(i).value(key::GIFDictionary).toMap();
        EXPECT_DOUBLE_EQ(gif.value(QStringLiteral("DelayTime")).toDouble(), expected[i].delay) << i;
        EXPECT_DOUBLE_EQ(gif.value(QStringLiteral("UnclampedDelayTime")).toDouble(), expected[i].unclamped) << i;
        EXPECT_EQ(source->propertiesAtIndex(i).value(key::PixelWidth).toInt(), 4);
    }
    EXPECT_EQ(source->properties().value(key::GIFDictionary).toMap().value(QStringLiteral("LoopCount")).toInt(), 3);
    EXPECT_TRUE(source->propertiesAtIndex(4).isEmpty());
    EXPECT_FALSE(source->createImageAtIndex(4));
}

TEST(GifSource, ThumbnailIsTheComposedFrameReduced)
{
    std::shared_ptr<ImageSource> source = disposalAnimation();
    std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 2);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->width, 2);
    EXPECT_EQ(thumb->height, 1);
    EXPECT_EQ(pixel(*thumb, 0, 0), R);
    EXPECT_FALSE(disposalAnimation()->createImageAtIndex(0, [] { return true; }));
}

TEST(GifSource, AnimationAboveTheDecodeBudgetIsRefused)
{
    // Six frames spanning a 12000 x 12000 canvas (corner to corner) need 3.5 GB of full-canvas frames.
    std::vector<read1test::GifFrame> frames(6, read1test::GifFrame{0, 0, 1, 1, 1, 10, -1, {1}});
    frames[1].left = frames[1].top = 11999;
    std::shared_ptr<ImageSource> source = ImageSource::createWithData(read1test::makeGif(12000, 12000, frames));
    ASSERT_TRUE(source);
    ASSERT_EQ(source->count(), 6);
    EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(64) << 20, [&] {
        return !source->createImageAtIndex(1) && !source->createImageAtIndex(5);
    }));
    // Within the budget every frame decodes.
    frames[1].left = frames[1].top = 99;
    std::shared_ptr<ImageSource> small = ImageSource::createWithData(read1test::makeGif(100, 100, frames));
    EXPECT_TRUE(small->createImageAtIndex(5));
}

TEST(GifSource, AHugeCanvasIsCutToWhatItsFramesCanPaint)
{
    using read1test::GifFrame;
    const struct {
        const char *what;
        int canvas;
        std::vector<GifFrame> frames;
        QSize shown;   // empty: refused
    } cases[] = {
        // One red pixel on a 16383 x 16383 canvas: 1 GB declared, one pixel painted.
        {"1x1 frame", 16383, {GifFrame{5000, 7000, 1, 1, 1, 0, -1, {1}}}, QSize(1, 1)},
        // Two small frames far apart: the box around both.
        {"two frames", 16000, {GifFrame{100, 100, 2, 2, 1, 0, -1, {1, 1, 1, 1}}, GifFrame{300, 200, 1, 1, 1, 0, -1, {2}}},
         QSize(201, 101)},
        // A frame declared as big as the canvas, with the data of a few pixels.
        {"big frame, little data", 16000, {GifFrame{0, 0, 3, 1, 1, 0, -1, {1, 2, 3}}}, QSize(16000, 1)},
        // A small canvas stays as it is.
        {"small canvas", 1000, {GifFrame{10, 10, 1, 1, 1, 0, -1, {1}}}, QSize(1000, 1000)},
    };
    for (const auto &c : cases) {
        QByteArray file = read1test::makeGif(c.canvas, c.canvas, c.frames);
        if (std::strcmp(c.what, "big frame, little data") == 0) {
            // The descriptor follows the header, the 4-colour palette and the control block.
            const int at = file.indexOf(',', 13 + 12);
            ASSERT_GT(at, 0);
            for (int k : {5, 7}) {
                file[at + k] = char(16000 & 0xff);
                file[at + k + 1] = char(16000 >> 8);
            }
        }
        EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(64) << 20, [&] {
            std::shared_ptr<ImageSource> source = ImageSource::createWithData(file);
            if (!source)
                return false;
            const std::optional<PixelBuffer> frame = source->createImageAtIndex(0);
            const std::optional<PixelBuffer> thumb = source->createThumbnailAtIndex(0, 256);
            return frame && thumb && QSize(frame->width, frame->height) == c.shown
                   && source->propertiesAtIndex(0).value(QLatin1String(key::PixelWidth)).toInt() == c.shown.width();
        })) << c.what;
    }
    // What the frames paint stays in its place on the cut canvas.
    std::shared_ptr<ImageSource> two = ImageSource::createWithData(read1test::makeGif(16000, 16000, cases[1].frames));
    const std::optional<PixelBuffer> frame = two->createImageAtIndex(1);
    ASSERT_TRUE(frame);
    EXPECT_EQ(pixel(*frame, 0, 0), R);
    EXPECT_EQ(pixel(*frame, 200, 100), G);
    EXPECT_EQ(pixel(*frame, 100, 50), T);
}

// Pixels of a pygif expectation: a raw .rgba file or a PNG, premultiplied.
PixelBuffer pygifExpected(const QString &dir, const QString &name, int width, int height)
{
    const QString path = dir + QLatin1Char('/') + name;
    if (name.endsWith(QLatin1String(".png")))
        return decodetest::referenceImage(path);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray raw = f.readAll();
    PixelBuffer b = PixelBuffer::allocate(width, height);
    if (b.isNull() || raw.size() != qsizetype(b.byteCount()))
        return {};
    std::memcpy(b.data.get(), raw.constData(), b.byteCount());
    premultiply(b);
    return b;
}

TEST(GifSource, PygifConformanceSuite)
{
    REQUIRE_IMAGE_CORPUS();
    const QString dir = decodetest::corpusPath(QStringLiteral("gif/pygif-test-suite"));
    QFile list(dir + QStringLiteral("/TESTS"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    // Cases where this decoder knowingly differs from the suite:
    const QStringList lenient = {
        QStringLiteral("invalid-colors"),      // indexes past the palette draw black instead of failing
        QStringLiteral("overflow-codes"),      // a full code table without a clear code (a deferred
        QStringLiteral("overflow-codes-max"),  // clear) is legal LZW for giflib and decodes
        QStringLiteral("plain-text"),          // the image after a plain-text extension is drawn
        QStringLiteral("max-codes"),           // giflib refuses its initial code size: a blank frame
    };
    int checked = 0;
    for (const QByteArray &line : list.readAll().split('\n')) {
        const QString name = QString::fromUtf8(line.trimmed());
        if (name.isEmpty() || lenient.contains(name))
            continue;
        SCOPED_TRACE(name.toStdString());
        QSettings conf(dir + QLatin1Char('/') + name + QStringLiteral(".conf"), QSettings::IniFormat);
        const QString input = conf.value(QStringLiteral("config/input")).toString();
        const int width = conf.value(QStringLiteral("config/width")).toInt();
        const int height = conf.value(QStringLiteral("config/height")).toInt();
        QStringList frames = conf.value(QStringLiteral("config/frames")).toStringList();
        frames.removeAll(QString());
        std::shared_ptr<ImageSource> source = ImageSource::createWithPath(dir + QLatin1Char('/') + input);
        if (frames.isEmpty()) {
            // The suite expects no image at all.
            EXPECT_TRUE(!source || !source->createImageAtIndex(0));
            continue;
        }
        ASSERT_TRUE(source);
        // Every image descriptor is a frame here, while the suite merges images
        // shown without a delay into one frame; then only the end result is compared.
        const bool merged = source->count() != frames.size();
        if (merged) {
            EXPECT_GT(source->count(), frames.size());
            frames = QStringList{frames.last()};
        }
        const QString loop = conf.value(QStringLiteral("config/loop-count")).toString();
        const QVariantMap gif = source->properties().value(key::GIFDictionary).toMap();
        if (loop == QLatin1String("infinite")) {
            EXPECT_EQ(gif.value(QStringLiteral("LoopCount")).toInt(), 0);
        }
        for (int i = 0; i < frames.size(); ++i) {
            SCOPED_TRACE(i);
            const QString group = frames[i] + QLatin1Char('/');
            const int index = merged ? source->count() - 1 : i;
            std::optional<PixelBuffer> frame = source->createImageAtIndex(index);
            ASSERT_TRUE(frame);
            EXPECT_EQ(frame->width, width);
            EXPECT_EQ(frame->height, height);
            QString expectedFile = conf.value(group + QStringLiteral("pixels")).toString();
            if (expectedFile.isEmpty())
                expectedFile = conf.value(group + QStringLiteral("image")).toString();
            const PixelBuffer expected = pygifExpected(dir, expectedFile, width, height);
            ASSERT_FALSE(expected.isNull()) << expectedFile.toStdString();
            EXPECT_EQ(decodetest::maxChannelDifference(*frame, expected), 0);
            if (!merged && conf.contains(group + QStringLiteral("delay"))) {
                const double delay = conf.value(group + QStringLiteral("delay")).toInt() / 100.0;
                EXPECT_DOUBLE_EQ(source->propertiesAtIndex(i)
                                     .value(key::GIFDictionary)
                                     .toMap()
                                     .value(QStringLiteral("UnclampedDelayTime"))
                                     .toDouble(),
                                 delay);
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 60);
}

TEST(GifSource, ExpectedFramesOfOtherSuites)
{
    REQUIRE_IMAGE_CORPUS();
    int checked = 0;
    // peterdn: gifs/frames/<name>-<i>.png for every frame.
    for (const QString &file : decodetest::corpusFiles(QStringLiteral("gif/peterdn-gif-test-suite/gifs"),
                                                       {QStringLiteral("*.gif")}, false)) {
        SCOPED_TRACE(file.toStdString());
        std::shared_ptr<ImageSource> source = ImageSource::createWithPath(decodetest::corpusPath(file));
        ASSERT_TRUE(source);
        const QString base = QFileInfo(file).completeBaseName();
        if (base.startsWith(QLatin1String("static_"))) {
            std::optional<PixelBuffer> frame = source->createImageAtIndex(0);
            ASSERT_TRUE(frame);
            const QString ref =
                decodetest::corpusPath(QStringLiteral("gif/peterdn-gif-test-suite/gifs/frames/%1.png").arg(base));
            EXPECT_EQ(decodetest::maxChannelDifference(*frame, decodetest::referenceImage(ref)), 0);
            continue;
        }
        for (int i = 0;; ++i) {
            const QString ref = decodetest::corpusPath(
                QStringLiteral("gif/peterdn-gif-test-suite/gifs/frames/%1-%2.png").arg(base).arg(i));
            if (!QFileInfo::exists(ref)) {
                EXPECT_EQ(source->count(), i);
                break;
            }
            std::optional<PixelBuffer> frame = source->createImageAtIndex(i);
            ASSERT_TRUE(frame) << i;
            EXPECT_EQ(decodetest::maxChannelDifference(*frame, decodetest::referenceImage(ref)), 0) << i;
            ++checked;
        }
    }
    // image-rs: the first frame as <name>.gif.png.
    for (const QString &file : decodetest::corpusFiles(QStringLiteral("gif/image-rs"), {QStringLiteral("*.gif")})) {
        SCOPED_TRACE(file.toStdString());
        const QString ref = decodetest::corpusPath(QString(file).replace(QLatin1String("gif/image-rs/"),
                                                                         QLatin1String("gif/image-rs-reference/")) +
                                                   QStringLiteral(".png"));
        if (!QFileInfo::exists(ref))
            continue;
        std::shared_ptr<ImageSource> source = ImageSource::createWithPath(decodetest::corpusPath(file));
        ASSERT_TRUE(source);
        std::optional<PixelBuffer> frame = source->createImageAtIndex(0);
        ASSERT_TRUE(frame);
        EXPECT_EQ(decodetest::maxChannelDifference(*frame, decodetest::referenceImage(ref)), 0);
        ++checked;
    }
    EXPECT_GT(checked, 30);
}

TEST(GifSource, OtherCorpusFilesDecodeEveryFrame)
{
    REQUIRE_IMAGE_CORPUS();
    for (const QString &folder : {QStringLiteral("gif/image-gif"), QStringLiteral("gif/pillow"),
                                  QStringLiteral("gif/go-image"), QStringLiteral("gif/gdk-pixbuf")}) {
        for (const QString &file : decodetest::corpusFiles(folder, {QStringLiteral("*.gif")})) {
            SCOPED_TRACE(file.toStdString());
            const QString problem = decodetest::checkDecodes(
                [](const QByteArray &d) { return ImageSource::createWithData(d); }, file);
            EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
            std::shared_ptr<ImageSource> source = ImageSource::createWithPath(decodetest::corpusPath(file));
            if (!source)
                continue;
            int decoded = 0;
            for (int i = 0; i < source->count(); ++i)
                decoded += source->createImageAtIndex(i) ? 1 : 0;
            EXPECT_EQ(decoded, source->count());
        }
    }
}

} // namespace
