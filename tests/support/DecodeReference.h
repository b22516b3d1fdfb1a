#pragma once
// Helpers of the decoder tests: corpus paths, reference images read with
// Qt's own readers, pixel comparison of decoded buffers.
#include "platform/imageio/ImageSource.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// Skips the running test when the image corpus is not installed.
#define REQUIRE_IMAGE_CORPUS()                                \
    do {                                                      \
        if (!decodetest::corpusAvailable())                   \
            GTEST_SKIP() << "image corpus not available";     \
    } while (0)

namespace decodetest {

using Opener = std::function<std::shared_ptr<imageio::ImageSource>(const QByteArray &)>;

// VITRINE_CORPUS_DIR + "/" + relative.
QString corpusPath(const QString &relative);
bool corpusAvailable();
QByteArray readFile(const QString &path);
// A source for a corpus file, its format recognised from its content; null
// when it cannot be opened.
std::shared_ptr<imageio::ImageSource> openCorpus(const QString &relative);

// Files below a corpus folder whose names match one of the patterns, sorted;
// paths relative to the corpus root.
QStringList corpusFiles(const QString &folder, const QStringList &patterns, bool recursive = true);

// A reference image (PNG, TIFF, PPM... whatever Qt reads) as premultiplied
// RGBA; a null buffer when it cannot be read.
imageio::PixelBuffer referenceImage(const QString &path);

// The largest difference of one channel between two buffers; -1 when their
// sizes differ or either is null.
int maxChannelDifference(const imageio::PixelBuffer &a, const imageio::PixelBuffer &b);
// Where two buffers of one size first differ by more than tolerance, as
// "(x, y): r g b a, expected r g b a"; empty when they agree.
QString firstDifference(const imageio::PixelBuffer &actual, const imageio::PixelBuffer &expected, int tolerance = 0);
// The mean absolute channel difference; -1 as above.
double meanChannelDifference(const imageio::PixelBuffer &a, const imageio::PixelBuffer &b);

// Opens a corpus file and decodes image 0 in full and as a 256-pixel
// thumbnail. Empty when both worked and agree with the properties, else what went wrong.
QString checkDecodes(const Opener &open, const QString &relative);

// The stored pixels as displayed: EXIF orientation 1..8 applied.
imageio::PixelBuffer applyOrientation(const imageio::PixelBuffer &stored, int orientation);

// Decodes image 0 of the source on several threads at once (full and
// reduced); empty when every result equals the single-threaded one.
QString checkParallelDecodes(const std::shared_ptr<imageio::ImageSource> &source, int threads = 4);

// Runs a fuzz entry once over every file below the corpus folders that the
// sniffer accepts, and over its first half (as a fuzzer's first mutations
// do). The number of files run.
int runFuzzEntry(int (*entry)(const uint8_t *, size_t), bool (*sniff)(const QByteArray &),
                 const QStringList &folders);

} // namespace decodetest
