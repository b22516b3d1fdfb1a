// Batch resize and convert steps on real folders: sizes, names, formats and
// options visible in the outputs, upright output, nothing overwritten,
// nothing left behind by a cancelled file.
#include "editing/batch/BatchConvertWindowController.h"
#include "editing/batch/BatchFileSteps.h"
#include "editing/batch/BatchResizeRules.h"
#include "editing/batch/BatchRunLoop.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/OperationQueue.h"
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

using namespace BatchResizeKeys;
using namespace writetest;

// Runs generated images through BatchFileSteps, the run loop and the convert controller, then
// reads the output folders back for names, sizes, tags and bytes. writeFixture encodes a pattern
// of quadrants, and the sizes chosen for it decide whether a step copies or encodes. The steps
// return 0 for success, also when there was nothing to do, and -1 for a failure; a cancelled run
// ends with -2. visibleFiles and hiddenFiles split a folder listing, so finished outputs and
// leftovers are checked apart.
void writeFixture(const QString &path, const QString &type, int w, int h, int orientation = 0,
                  bool withThumbnail = false)
{
    imageio::WriteRequest r;
    r.pixels = quadrants(w, h);
    // With orientation 0 the file gets no EXIF block at all, so withThumbnail has an effect only
    // together with an orientation.
    if (orientation) {
        r.metadata.exif = makeExifBlock({{"Exif.Image.Model", "TestCam X1"},
                                         {"Exif.Image.Orientation", std::to_string(orientation)},
                                         {"Exif.Photo.DateTimeOriginal", "2021:05:06 07:08:09"}},
                                        withThumbnail);
        r.properties = {{QStringLiteral("Orientation"), orientation}};
    }
    ASSERT_TRUE(imageio::ImageDestination::writeImage(path, type, r));
}

// Sorted by name, so the result can be compared with a literal list. Dot files are left out and
// need hiddenFiles.
QStringList visibleFiles(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Finds outputs left under a dot name, which visibleFiles would not show.
QStringList hiddenFiles(const QString &folder)
{
    QStringList out;
    for (const QString &n : QDir(folder).entryList(QDir::Files | QDir::Hidden))
        if (n.startsWith('.'))
            out.append(n);
    return out;
}

// n belongs to the caller and is passed on from file to file, so the numbering continues over a
// run. The null operation means that nothing can cancel the step.
int resize(const QString &file, const QVariantMap &settings, qint64 *n)
{
    ZBFileInfo info{ZBPathString(file)};
    return BatchFileSteps::resizeOneFile(info, settings, n, nullptr);
}

TEST(BatchResizeSteps, SizesNamesAndNothingOverwritten)
{
    QTemporaryDir src, dst;
    writeFixture(src.filePath("portrait.jpg"), "image/jpeg", 400, 300, 6, true);   // shows 300 x 400
    writeFixture(src.filePath("wide.png"), "image/png", 200, 100);
    writeFixture(src.filePath("small.jpg"), "image/jpeg", 64, 48);
    // Names the base would give are taken already.
    QFile::copy(src.filePath("small.jpg"), dst.filePath("Photo_1.jpg"));
    // With 1 and 2 taken, the three outputs must move on to 3, 4 and 5. The bytes of Photo_1.jpg
    // are kept to show that it was passed over and not replaced.
    QFile::copy(src.filePath("small.jpg"), dst.filePath("Photo_2.jpg"));
    const QByteArray taken1 = fileBytes(dst.filePath("Photo_1.jpg"));
    const QByteArray original = fileBytes(src.filePath("portrait.jpg"));

    const QVariantMap settings{{ClassicSizeType, true}, {ClassicSizeWidth, 160}, {ClassicSizeHeight, 120},
                               {NotEnlarge, true},      {KeepAlpha, false},      {Dpi, QString()},
                               {NewNameBase, "Photo_"}, {DestFolderPath, dst.path()}};
    qint64 n = 1;
    EXPECT_EQ(resize(src.filePath("portrait.jpg"), settings, &n), 0);
    // 200 x 100 into 160 x 120 is limited by the width: the factor is 0.8, which gives 160 x 80.
    EXPECT_EQ(resize(src.filePath("wide.png"), settings, &n), 0);
    EXPECT_EQ(resize(src.filePath("small.jpg"), settings, &n), 0);   // copied: no new pixels

    EXPECT_EQ(visibleFiles(dst.path()), (QStringList{"Photo_1.jpg", "Photo_2.jpg", "Photo_3.jpg", "Photo_4.jpg", "Photo_5.jpg"}));
    EXPECT_TRUE(hiddenFiles(dst.path()).isEmpty());
    EXPECT_EQ(fileBytes(dst.filePath("Photo_1.jpg")), taken1);
    EXPECT_EQ(fileBytes(src.filePath("portrait.jpg")), original);

    // The portrait: fitted as stored (160 x 120), then upright: 120 x 160, orientation 1.
    const QImage portrait = readBack(dst.filePath("Photo_3.jpg"), "image/jpeg");
    // The box is applied to the stored 400 x 300, a factor of 0.4, and the sides are swapped
    // afterwards. Turning first would fit 300 x 400 into the turned box and come to the same size,
    // but orientation 6 must not be applied twice.
    EXPECT_EQ(portrait.size(), QSize(120, 160));
    const auto meta = readMetadata(dst.filePath("Photo_3.jpg"));
    // A missing tag and the value 1 both mean upright. Any other value would make viewers turn
    // pixels that are already turned.
    EXPECT_EQ(meta.count("Exif.Image.Orientation") ? meta.at("Exif.Image.Orientation") : "1", "1");
    EXPECT_EQ(meta.at("Exif.Image.Model"), "TestCam X1");
    // The source was written with an embedded thumbnail, which would no longer match the resized,
    // turned picture. rfind from position 0 gives 0 exactly when the key starts with the prefix.
    for (const auto &[key, value] : meta)
        EXPECT_NE(key.rfind("Exif.Thumbnail.", 0), 0u) << "the source's thumbnail was carried over: " << key;
    // The PNG without keep alpha became a JPEG fitted into 160 x 120.
    EXPECT_EQ(readBack(dst.filePath("Photo_4.jpg"), "image/jpeg").size(), QSize(160, 80));
    // The small JPEG is a byte copy.
    EXPECT_EQ(fileBytes(dst.filePath("Photo_5.jpg")), fileBytes(src.filePath("small.jpg")));
}

TEST(BatchResizeSteps, OwnFolderWithoutBaseSkipsCopiesAndNumbersEncodedFiles)
{
    QTemporaryDir dir;
    writeFixture(dir.filePath("big.jpg"), "image/jpeg", 400, 300);
    writeFixture(dir.filePath("tiny.jpg"), "image/jpeg", 40, 30);
    // The trailing slash is deliberate input: the destination must still be recognised as the
    // folder the sources are in.
    const QVariantMap settings{{ClassicSizeType, true}, {ClassicSizeWidth, 320}, {ClassicSizeHeight, 240},
                               {NotEnlarge, true},      {KeepAlpha, true},       {Dpi, QString()},
                               {NewNameBase, QString()}, {DestFolderPath, dir.path() + "/"}};
    qint64 n = 1;
    // 40 x 30 fits the box and is not enlarged, so it would be a plain copy. In its own folder
    // that is skipped and still counts as success.
    EXPECT_EQ(resize(dir.filePath("tiny.jpg"), settings, &n), 0);
    // 400 x 300 must shrink to 320 x 240, so a new file is made. Its name is held by the source
    // itself, hence big_1.jpg.
    EXPECT_EQ(resize(dir.filePath("big.jpg"), settings, &n), 0);
    EXPECT_EQ(visibleFiles(dir.path()), (QStringList{"big.jpg", "big_1.jpg", "tiny.jpg"}));
    EXPECT_EQ(readBack(dir.filePath("big_1.jpg"), "image/jpeg").size(), QSize(320, 240));
    EXPECT_EQ(readBack(dir.filePath("big.jpg"), "image/jpeg").size(), QSize(400, 300));

    // "Same folder" is exact: a folder differing only in case is another folder.
    QDir(dir.path()).mkdir("Out");
    QDir(dir.path()).mkdir("out");
    QVariantMap other = settings;
    other[DestFolderPath] = dir.filePath("Out");
    EXPECT_EQ(resize(dir.filePath("tiny.jpg"), other, &n), 0);
    EXPECT_EQ(visibleFiles(dir.filePath("Out")), QStringList{"tiny.jpg"});

    // A resolution different from the file's re-encodes at the same size.
    QVariantMap dpi = other;
    // Out already holds tiny.jpg from the step before, so the encoded file becomes tiny_1.jpg.
    dpi[Dpi] = "300";
    EXPECT_EQ(resize(dir.filePath("tiny.jpg"), dpi, &n), 0);
    EXPECT_EQ(visibleFiles(dir.filePath("Out")), (QStringList{"tiny.jpg", "tiny_1.jpg"}));
    const ZBFileImgBaseInfoPtr written =
        PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(ZBPathString(dir.filePath("Out/tiny_1.jpg")), nullptr);
    ASSERT_TRUE(written);
    EXPECT_EQ(written->dpi(), QSizeF(300, 300));
}

TEST(BatchConvertSteps, CopyConvertAndOptionsInTheOutputs)
{
    QTemporaryDir src, dst;
    writeFixture(src.filePath("a.png"), "image/png", 64, 48);
    writeFixture(src.filePath("b.JPG"), "image/jpeg", 64, 48, 8);
    writeFixture(src.filePath("c.tiff"), "image/tiff", 64, 48);
    // Takes the name the first conversion would use, which sends that copy to a_1.png.
    QFile::copy(src.filePath("a.png"), dst.filePath("a.png"));

    auto convert = [](const QString &file, const QString &folder, const QString &type, const QVariantMap &params) {
        ZBFileInfo info{ZBPathString(file)};
        return BatchFileSteps::convertOneFile(info, folder, type, params, nullptr);
    };
    // PNG to PNG elsewhere: a byte copy under a free name; in its own folder: nothing.
    EXPECT_EQ(convert(src.filePath("a.png"), dst.path(), "image/png", {}), 0);
    EXPECT_EQ(fileBytes(dst.filePath("a_1.png")), fileBytes(src.filePath("a.png")));
    EXPECT_EQ(convert(src.filePath("a.png"), src.path(), "image/png", {}), 0);
    // A capital extension converted to JPEG gets "jpg"; orientation 8 written upright.
    EXPECT_EQ(convert(src.filePath("b.JPG"), dst.path(), "public.jpeg", {{"kCGImageDestinationLossyCompressionQuality", 0.9}}), 0);
    // The stored 64 x 48 comes out as 48 x 64 because orientation 8 is a quarter turn. The type
    // may be given as "public.jpeg" or as "image/jpeg", as the next conversion shows.
    EXPECT_EQ(readBack(dst.filePath("b.jpg"), "image/jpeg").size(), QSize(48, 64));
    // JPEG to JPEG in its own folder: re-encoded under a free name; the source stays.
    const QByteArray source = fileBytes(src.filePath("b.JPG"));
    EXPECT_EQ(convert(src.filePath("b.JPG"), src.path(), "image/jpeg", {}), 0);
    EXPECT_EQ(fileBytes(src.filePath("b.JPG")), source);
    // b.jpg counts as free beside b.JPG because names are compared with their case; this relies on
    // a case-sensitive file system.
    EXPECT_TRUE(QFile::exists(src.filePath("b.jpg")));
    // TIFF with LZW.
    const QVariantMap lzw{{"{TIFF}", QVariantMap{{"Compression", 5}}}};
    EXPECT_EQ(convert(src.filePath("c.tiff"), dst.path(), "image/tiff", lzw), 0);
    EXPECT_EQ(readTiffTags(dst.filePath("c.tiff")).compression, 5);
    EXPECT_TRUE(hiddenFiles(dst.path()).isEmpty());
}

TEST(BatchRunLoop, CancelStopsAtTheStepThatNoticesItAndLeavesNoPartialFile)
{
    QTemporaryDir src, dst;
    for (int i = 0; i < 4; ++i)
        writeFixture(src.filePath(QStringLiteral("p%1.jpg").arg(i)), "image/jpeg", 300, 200);
    const QVariantMap settings{{ClassicSizeType, true}, {ClassicSizeWidth, 150}, {ClassicSizeHeight, 100},
                               {NotEnlarge, true},      {KeepAlpha, false},      {Dpi, QString()},
                               {NewNameBase, QString()}, {DestFolderPath, dst.path()}};
    // The block is empty and the operation is never started; it serves only as the cancel flag
    // shared by the loop and the step.
    auto op = ZBBlockOperation::blockOperationWithBlock([](ZBBlockOperation *) {});
    QList<qsizetype> progress, failed;
    qint64 n = 1;
    const int result = BatchRunLoop::run(
        4,
        [&](qsizetype i) {
            // The cancel comes before the step for index 2 is called, so the loop has already let
            // this file through and the step itself has to notice.
            if (i == 2)
                op->cancel();   // cancelled while the third file is being made
            ZBFileInfo info{ZBPathString(src.filePath(QStringLiteral("p%1.jpg").arg(i)))};
            return BatchFileSteps::resizeOneFile(info, settings, &n, op.get());
        },
        [&](qsizetype done) { progress.append(done); }, op.get(), &failed);
    EXPECT_EQ(result, -2);
    // Only finished files are reported: the third is cancelled and the fourth is never begun.
    EXPECT_EQ(progress, (QList<qsizetype>{1, 2}));
    EXPECT_EQ(visibleFiles(dst.path()), (QStringList{"p0.jpg", "p1.jpg"}));
    EXPECT_TRUE(hiddenFiles(dst.path()).isEmpty());
    // The two files that remain must be whole: 300 x 200 halved to 150 x 100.
    for (const QString &f : visibleFiles(dst.path()))
        EXPECT_EQ(readBack(dst.filePath(f), "image/jpeg").size(), QSize(150, 100));
}

} // namespace

namespace {

TEST(BatchConvertSteps, AWriteOnAFullDiskTellsTheSystemsReason)
{
    // Mounting needs root, and even root may be denied it in a container, so both conditions skip
    // the test instead of failing it.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a small file system of its own (mounted as root)";
    QTemporaryDir src, dst;
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", dst.path()}) != 0)
        GTEST_SKIP() << "mounting is not allowed here";
    // Declared after dst and therefore destroyed before it, so the file system is detached before
    // QTemporaryDir removes the folder. It also runs when an ASSERT leaves the test early. The -l
    // option detaches even while something is still open there.
    struct Unmount {
        QString at;
        ~Unmount() { QProcess::execute("umount", {"-l", at}); }
    } unmount{dst.path()};
    writeFixture(src.filePath("a.png"), "image/png", 300, 200);
    writeFixture(src.filePath("b.tiff"), "image/tiff", 300, 200);
    {
        QFile filler(dst.filePath("filler"));
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        // QFile buffers its writes, so a full disk may only show in flush. The loop ends at the
        // first block that does not reach the file system, at most about 64 blocks of 4 KB in 256
        // KB.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    // Both ways an output is made: a byte copy (PNG to PNG) and an encoded one.
    for (const char *type : {"image/png", "image/bmp"}) {
        SCOPED_TRACE(type);
        ZBFileInfo info{ZBPathString(src.filePath(QString(type) == "image/png" ? "a.png" : "b.tiff"))};
        QString reason;
        // The reason is the system's own text for a full disk, so the comparison expects English
        // messages.
        EXPECT_EQ(BatchFileSteps::convertOneFile(info, dst.path(), type, {}, nullptr, &reason), -1);
        EXPECT_EQ(reason, "No space left on device");
    }
    // Neither the copy nor the encoded output may leave a partial file, visible or hidden.
    EXPECT_EQ(visibleFiles(dst.path()), QStringList{"filler"});
    EXPECT_TRUE(hiddenFiles(dst.path()).isEmpty());
}

} // namespace

namespace {

TEST(BatchConvertSteps, OutputsTakeTheirNamesInListOrderWhateverFinishesFirst)
{
    // Each source has its own folder because two of them must have the same file name.
    QTemporaryDir one, two, three, dst;
    // The first of two sources named alike takes far longer than the second.
    writeFixture(one.filePath("a.png"), "image/png", 2400, 1800);
    writeFixture(two.filePath("a.png"), "image/png", 16, 12);
    // A file that fails: the name claimed for it is given back.
    {
        QFile bad(three.filePath("c.png"));
        ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
        // The file starts with the PNG signature, so it looks like a PNG by its first bytes and
        // fails only when its content is read.
        bad.write("\x89PNG\r\n\x1a\n not a picture");
    }
    QList<std::shared_ptr<ZBFileInfo>> files;
    // This order decides the names: the large a.png comes first and must get a.tiff even if the
    // small one is finished long before it.
    for (const QString &p : {one.filePath("a.png"), two.filePath("a.png"), three.filePath("c.png")})
        files.append(std::make_shared<ZBFileInfo>(ZBPathString(p)));
    QList<QString> failed;
    const int result = BatchConvertWindowController::convertFilesOnThread(files, dst.path(), "image/tiff", {}, &failed,
                                                                          nullptr, {}, 0);
    // One bad file does not make the run fail; it is reported through the failed list while the
    // result stays 0.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(failed, QList<QString>{three.filePath("c.png")});
    EXPECT_EQ(visibleFiles(dst.path()), (QStringList{"a.tiff", "a_1.tiff"}));
    // The sizes tell the two sources apart, so a swap of the names would show here.
    EXPECT_EQ(readBack(dst.filePath("a.tiff"), "image/tiff").size(), QSize(2400, 1800));
    EXPECT_EQ(readBack(dst.filePath("a_1.tiff"), "image/tiff").size(), QSize(16, 12));
    EXPECT_TRUE(hiddenFiles(dst.path()).isEmpty());
}

} // namespace
