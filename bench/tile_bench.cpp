// Cutting an image into tile buffers: every 510 x 510 block of a 24-megapixel
// picture (6000 x 4000, 96 tiles) with borders and padding, as the image view
// does before uploading. Reports the time per tile and for the whole picture.
#include "viewer/render/TileBuffer.h"
#include "viewer/render/TileLayout.h"

#include <QElapsedTimer>
#include <cstdio>
#include <vector>

int main()
{
    const int W = 6000, H = 4000;
    std::vector<uint8_t> pixels(size_t(W) * H * 4);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint8_t(i * 31);
    TileSourceImage source{pixels.data(), int64_t(pixels.size()), W, H, 32, int64_t(W) * 4, 1};
    const QList<TileBlock> blocks = TileLayout::blocksForRect(QRectF(0, 0, W, H), W, H);

    QElapsedTimer t;
    size_t checksum = 0;
    for (int round = 0; round < 3; ++round) {
        t.start();
        for (const TileBlock &b : blocks) {
            const auto tile = TileBuffer::build(source, b.left, b.top, b.width, b.height, {});
            checksum += tile ? tile->texels[size_t(512) * 4 * 5 + 20] : 0;
        }
        const double ms = t.nsecsElapsed() / 1e6;
        std::printf("%d tiles of a %d x %d picture: %.1f ms (%.2f ms per tile)\n", int(blocks.size()), W, H, ms,
                    ms / blocks.size());
    }
    std::printf("(checksum %zu)\n", checksum);
    return 0;
}
