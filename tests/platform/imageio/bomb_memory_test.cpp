// Tiny files that declare huge images: each is refused or shown at the cost
// of what it really holds, never at the cost of its declared size.
#include "platform/imageio/ImageSource.h"
#include "support/read1_fixtures.h"

#include <QByteArray>
#include <gtest/gtest.h>

using namespace imageio;

namespace {

void putLe16(QByteArray &b, int v)
{
    b.append(char(v & 0xff));
    b.append(char((v >> 8) & 0xff));
}

void putLe32(QByteArray &b, quint32 v)
{
    putLe16(b, int(v & 0xffff));
    putLe16(b, int(v >> 16));
}

QByteArray riff(const QByteArray &fourcc, const QByteArray &payload)
{
    QByteArray chunk = fourcc;
    putLe32(chunk, quint32(payload.size()));
    chunk += payload;
    if (payload.size() & 1)
        chunk.append('\0');
    QByteArray file("RIFF");
    putLe32(file, quint32(chunk.size() + 4));
    return file + "WEBP" + chunk;
}

// Lossless WebP header of a 16000 x 16000 image followed by a few stray bytes.
QByteArray losslessWebpBomb()
{
    QByteArray p;
    p.append(char(0x2f));
    putLe32(p, quint32(15999) | (quint32(15999) << 14));
    p.append(QByteArray(8, '\0'));
    return riff("VP8L", p);
}

// A gray 16000 x 16000 TIFF of one uncompressed strip that lies past the end of the file.
QByteArray tiffBomb()
{
    QByteArray b("II*\0", 4);
    putLe32(b, 8);
    const struct {
        int tag, type;
        quint32 value;
    } entries[] = {
        {256, 4, 16000}, {257, 4, 16000}, {258, 3, 8},      {259, 3, 1},         {262, 3, 1},
        {273, 4, 4096},  {277, 3, 1},     {278, 4, 16000},  {279, 4, 256000000},
    };
    putLe16(b, int(std::size(entries)));
    for (const auto &e : entries) {
        putLe16(b, e.tag);
        putLe16(b, e.type);
        putLe32(b, 1);
        if (e.type == 3) {
            putLe16(b, int(e.value));
            putLe16(b, 0);
        } else {
            putLe32(b, e.value);
        }
    }
    putLe32(b, 0);
    return b;
}

TEST(HostileFiles, DeclaredSizesCostNoMemoryWithoutTheirData)
{
    const struct {
        const char *what;
        QByteArray file;
    } cases[] = {
        {"lossless webp", losslessWebpBomb()},
        {"tiff, strip outside the file", tiffBomb()},
    };
    for (const auto &c : cases) {
        ASSERT_LT(c.file.size(), 200) << c.what;
        // Every way the loader reads a file: full size, reduced, thumbnail.
        EXPECT_TRUE(read1test::runWithMemoryCeiling(qint64(48) << 20, [&] {
            std::shared_ptr<ImageSource> source = ImageSource::createWithData(c.file);
            if (!source)
                return true;
            const bool shown = source->createImageAtIndex(0).has_value()
                               || source->createThumbnailAtIndex(0, 1000).has_value()
                               || source->createThumbnailAtIndex(0, 256).has_value();
            return !shown;
        })) << c.what;
    }
}

} // namespace
