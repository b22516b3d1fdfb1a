/*
 * Runs the icon decoder over corpus files and checks its pixels, the order of its images and its
 * handling of damaged input. Most tests read a corpus file into bytes, pass them to openIco and
 * query the resulting source by index. Pixel checks compare against reference PNGs, where an empty
 * difference string means a match. A null source counts as refusal, so it is tested before use.
 */
#include "fuzz/ico_fuzz.h"
#include "platform/imageio/Codecs.h"
#include "support/DecodeReference.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace imageio;
using namespace decodetest;

TEST(IcoSource, EveryCorpusIconDecodes)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = corpusFiles("ico", {"*.ico", "*.cur"});
    // Without this floor an empty file list would skip the loop and pass.
    ASSERT_GT(files.size(), 20);
    for (const QString &file : files)
        EXPECT_EQ(checkDecodes(openIco, file).toStdString(), "") << file.toStdString();
}

TEST(IcoSource, ImageZeroIsTheChosenEntryOfTheReferences)
{
    REQUIRE_IMAGE_CORPUS();
    QList<QPair<QString, QString>> pairs;
    // Reference names append .png to the icon's full name, so dropping four characters turns
    // a.ico.png into a.ico.
    for (const QString &ref : corpusFiles("ico/image-rs-reference/images", {"*.png"}))
        pairs.append(qMakePair("ico/image-rs/images/" + QFileInfo(ref).fileName().chopped(4), ref));
    // bug785447.ico is left out: its reference reader skips PNG entries, so
    // it shows the 128-pixel bitmap instead of the 256-pixel PNG.
    pairs.append(qMakePair(QString("ico/gdk-pixbuf-reftests/squares.ico"), QString("ico/gdk-pixbuf-reftests/squares.ico.ref.png")));
    for (const auto &pair : pairs) {
        SCOPED_TRACE(pair.first.toStdString());
        auto source = openIco(readFile(corpusPath(pair.first)));
        ASSERT_TRUE(source);
        auto decoded = source->createImageAtIndex(0);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(firstDifference(*decoded, referenceImage(corpusPath(pair.second))).toStdString(), "");
    }
}

TEST(IcoSource, EntriesAreImagesLargestFirst)
{
    REQUIRE_IMAGE_CORPUS();
    auto source = openIco(readFile(corpusPath("ico/gdk-pixbuf-reftests/bug785447.ico")));
    ASSERT_TRUE(source);
    EXPECT_EQ(source->type(), "image/vnd.microsoft.icon");
    EXPECT_EQ(source->count(), 18);
    EXPECT_EQ(source->propertiesAtIndex(0).value(key::PixelWidth).toInt(), 256);   // the PNG entry
    // Only the largest entry moves to the front; the rest are not sorted by size, which is why the
    // 128-pixel bitmap sits at index 9, behind this 48-pixel one.
    EXPECT_EQ(source->propertiesAtIndex(1).value(key::PixelWidth).toInt(), 48);    // then file order
    EXPECT_EQ(source->propertiesAtIndex(17).value(key::PixelWidth).toInt(), 16);
    for (int i = 0; i < source->count(); ++i) {
        auto image = source->createImageAtIndex(i);
        ASSERT_TRUE(image) << i;
        EXPECT_EQ(image->width, source->propertiesAtIndex(i).value(key::PixelWidth).toInt());
    }
    // The 128-pixel bitmap entry matches the reference reader's choice.
    auto bitmap = source->createImageAtIndex(9);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(firstDifference(*bitmap, referenceImage(corpusPath("ico/gdk-pixbuf-reftests/bug785447.ico.ref.png")))
                  .toStdString(), "");
}

TEST(IcoSource, DamagedIconsFailCleanly)
{
    REQUIRE_IMAGE_CORPUS();
    const QStringList files = corpusFiles("corrupt", {"*.ico", "*.cur"});
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        auto source = openIco(readFile(corpusPath(file)));
        // Refusal and any thumbnail result are both accepted; the loop only demands that decoding
        // returns.
        if (source)
            (void)source->createThumbnailAtIndex(0, 64);
    }
    // Entries pointing outside the file or into the directory itself.
    QByteArray bad("\0\0\1\0\1\0", 6);
    // The entry claims 4096 bytes at offset 65536, while the whole file is 6 + 16 = 22 bytes.
    bad.append(QByteArray("\x10\x10\0\0\1\0\x20\0\x00\x10\0\0\x00\x00\x01\x00", 16));
    EXPECT_FALSE(openIco(bad));
    // Byte 18 is the entry's offset field (6 + 12); the value 6 points the image at its own
    // directory entry.
    bad.replace(18, 4, QByteArray("\x06\0\0\0", 4));
    EXPECT_FALSE(openIco(bad));
    EXPECT_FALSE(openIco(QByteArray("\0\0\1\0\0\0", 6)));   // no entries
}

TEST(IcoSource, FuzzEntryRunsOverTheCorpus)
{
    REQUIRE_IMAGE_CORPUS();
    // A result below 15 fails, so finishing without a crash is not enough.
    EXPECT_GE(runFuzzEntry(fuzzentry::ico, sniffIco, {"ico", "corrupt"}), 15);
}
