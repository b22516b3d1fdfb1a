/*
 * Writes small JPEG and GIF files into a temporary directory, loads them through ZBPhotoLoader and
 * compares sizes, pixels, frame counts, delays and metadata with worked-out values. Many tests
 * first read a header with loadImgBaseInfo and hand it to loadImage, which returns the image and
 * writes an equivalent scale type through a pointer; others pass a null header. The fixture's
 * tests share one directory, so a file name should stand for one content there. Separate tests
 * check the document type registry and read sample pictures from a corpus directory when it is
 * present.
 */
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/OperationQueue.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <exiv2/exiv2.hpp>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <thread>

namespace {

class PhotoLoaderTest : public ::testing::Test {
protected:
    static QTemporaryDir *dir;
    PublicObject registry;   // the resource's document types
    // Taken from registry, so registry has to be declared first: members are initialised in
    // declaration order. GoogleTest builds a new fixture object for each test, so each one starts
    // with its own registry.
    ZBPhotoLoader *loader = registry.photoLoader();

    static void SetUpTestSuite() { dir = new QTemporaryDir; }
    static void TearDownTestSuite() { delete dir; }

    // An existing file is returned as it is, whatever w and h ask for. A test that needs another
    // size or changes the content must choose a new name.
    static QString jpeg(int w, int h, const QString &name)
    {
        const QString path = dir->filePath(name);
        if (!QFile::exists(path)) {
            QImage img(w, h, QImage::Format_RGB32);
            img.fill(QColor(40, 120, 200));
            // The unnamed painter is destroyed at the end of this statement, so painting has
            // finished before the image is saved.
            QPainter(&img).fillRect(0, 0, w / 2, h / 2, Qt::yellow);
            EXPECT_TRUE(img.save(path, "JPEG", 85));
        }
        return path;
    }

    // A JPEG whose EXIF carries an orientation and a 160 x 120 thumbnail.
    static QString jpegWithThumb(int w, int h, int orientation, const QString &name)
    {
        const QString path = jpeg(w, h, name);
        QImage thumb(160, 120, QImage::Format_RGB32);
        thumb.fill(Qt::red);
        QPainter(&thumb).fillRect(0, 0, 80, 60, Qt::yellow);   // marks the top-left corner
        const QString thumbPath = dir->filePath(name + QStringLiteral(".thumb.jpg"));
        thumb.save(thumbPath, "JPEG", 90);
        auto image = Exiv2::ImageFactory::open(path.toStdString());
        // The existing metadata is read first and then edited in memory; the file changes only at
        // writeMetadata. The thumbnail is read from its own JPEG, which therefore has to be on
        // disk before setJpegThumbnail.
        image->readMetadata();
        Exiv2::ExifData &exif = image->exifData();
        exif["Exif.Image.Orientation"] = uint16_t(orientation);
        Exiv2::ExifThumb(exif).setJpegThumbnail(thumbPath.toStdString());
        image->writeMetadata();
        return path;
    }

    // Three frames; their delays in hundredths of a second.
    static QString gif3(const QString &name, const int (&delays)[3] = {10, 10, 10})
    {
        const QString path = dir->filePath(name);
        int err = 0;
        GifFileType *gif = EGifOpenFileName(QFile::encodeName(path).constData(), false, &err);
        EXPECT_NE(gif, nullptr);
        GifColorType colors[2] = {{0, 0, 0}, {255, 255, 255}};
        ColorMapObject *map = GifMakeMapObject(2, colors);
        EGifPutScreenDesc(gif, 40, 30, 1, 0, map);
        for (int f = 0; f < 3; ++f) {
            // A graphics control block applies to the image that follows it, so each frame writes
            // its extension before its descriptor.
            GraphicsControlBlock gcb{};
            gcb.DelayTime = delays[f];
            gcb.TransparentColor = NO_TRANSPARENT_COLOR;
            GifByteType ext[4];
            EGifGCBToExtension(&gcb, ext);
            EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
            EGifPutImageDesc(gif, 0, 0, 40, 30, false, nullptr);
            GifPixelType line[40];
            for (int y = 0; y < 30; ++y) {
                // A checkerboard shifted by one pixel per frame: pixel (0, 0) is 0, 1, 0 over the
                // three frames, so neighbouring frames differ.
                for (int x = 0; x < 40; ++x)
                    line[x] = GifPixelType((x + y + f) & 1);
                EGifPutLine(gif, line, 40);
            }
        }
        GifFreeMapObject(map);
        EGifCloseFile(gif, &err);
        return path;
    }

    // A header made from numbers alone, for size calculations that need no file on disk. The
    // default kind 2 is what the loader reports for a JPEG in these tests, and 4 for a GIF.
    static ZBFileImgBaseInfoPtr header(qreal w, qreal h, quint64 kind = 2)
    {
        return ZBFileImgBaseInfo::create(ZBPathString(QStringLiteral("/x/a.jpg")), QStringLiteral("image/jpeg"), kind,
                                         ZBFileDate{1, 0}, QSizeF(w, h), 1, {});
    }
};
QTemporaryDir *PhotoLoaderTest::dir = nullptr;

// Type 3 is a quarter per side and rounds up: 4000 / 4 = 1000, and 3001 / 4 = 750.25 gives 751.
// Type 8 may come from an embedded thumbnail, so the static calculation answers 0 x 0 for it.
TEST_F(PhotoLoaderTest, SizeArithmetic)
{
    EXPECT_EQ(ZBPhotoLoader::imageSizeByScaleType(3, header(4000, 3001)), QSizeF(1000, 751));
    EXPECT_EQ(ZBPhotoLoader::imageSizeByScaleType(8, header(4000, 3001)), QSizeF(0, 0));
    loader->setSizeForCheckLargeFitin(QSizeF(1440, 900));
    // The equivalent is the plain scale class that gives the same size: 1 for full size, 2 for a
    // half, 3 for a quarter, 5 for a sixteenth. For type 9, 4000 x 3000 divided by 16 is 250 x
    // 187.5, rounded to 250 x 188. For type 10, 1400 x 1050 is scaled to 1024 x 768, which matches
    // no class, so the equivalent is 0.
    const struct { qreal w, h; ImageScaleType type; QSizeF size; ImageScaleType equivalent; } cases[] = {
        {4000, 3000, 9, {250, 188}, 5},
        {4000, 3000, 10, {1000, 750}, 3},
        {2000, 1500, 10, {1000, 750}, 2},
        {1400, 1050, 10, {1024, 768}, 0},
        {100, 80, 9, {100, 80}, 1},
        {2880, 1800, 11, {1440, 900}, 2},
    };
    for (const auto &c : cases) {
        // Starts at a value no case expects, so a call that leaves it unwritten fails the check.
        ImageScaleType e = -1;
        EXPECT_EQ(loader->calcPreferredImageSizeForImageScaleType(c.type, header(c.w, c.h), &e), c.size)
            << c.w << "x" << c.h << " type " << c.type;
        EXPECT_EQ(e, c.equivalent) << c.w << "x" << c.h << " type " << c.type;
    }
    ImageScaleType e = -1;
    EXPECT_EQ(loader->calcPreferredImageSizeForImageScaleType(11, header(500, 400, 4), &e), QSizeF(500, 400));
    EXPECT_EQ(e, 1) << "a GIF at the large fit types is decoded whole";
    loader->calcPreferredImageSizeForImageScaleType(9, header(500, 400, 4), &e);
    EXPECT_EQ(e, 0);
}

// A size equal to the set one is not small, while 800 x 600 is. A default QSizeF is invalid, with
// -1 on both sides, and counts as small.
TEST_F(PhotoLoaderTest, SmallFitinCheck)
{
    loader->setSizeForCheckLargeFitin(QSizeF(1440, 900));
    EXPECT_FALSE(loader->isSmallFitinTypeByCheckSize(QSizeF(1440, 900)));
    EXPECT_TRUE(loader->isSmallFitinTypeByCheckSize(QSizeF(800, 600)));
    EXPECT_TRUE(loader->isSmallFitinTypeByCheckSize(QSizeF()));
}

TEST_F(PhotoLoaderTest, DecodesAtTheEquivalentClassOfAFitType)
{
    const ZBPathString path(jpeg(4000, 3000, QStringLiteral("big.jpg")));
    const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->rawFrameSize(), QSizeF(4000, 3000));
    EXPECT_EQ(info->KJCMImageType(), 2u);
    EXPECT_EQ(info->imageUTI(), QStringLiteral("image/jpeg"));

    ImageScaleType e = -1;
    const ZBImagePtr fit = loader->loadImage(path, 9, info, nullptr, &e);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->width(), 250u);
    EXPECT_NEAR(double(fit->height()), 188.0, 1.0);
    EXPECT_EQ(e, 5);

    // Type 3 is already a plain class, so there is no other class to name and the equivalent is
    // reported as 0. Types 12 and 0 below give no image at all.
    const ZBImagePtr third = loader->loadImage(path, 3, info, nullptr, &e);
    ASSERT_TRUE(third);
    EXPECT_EQ(third->width(), 1000u);
    EXPECT_EQ(third->height(), 750u);
    EXPECT_EQ(e, 0);
    EXPECT_FALSE(loader->loadImage(path, 12, info, nullptr, &e));
    EXPECT_FALSE(loader->loadImage(path, 0, info, nullptr, &e));
}

// The operation is cancelled before loading starts, and its empty body is never run. Both a fit
// type and full size must give no image, and the 42 shows that the output was not written.
TEST_F(PhotoLoaderTest, CancelledLoadLeavesTheEquivalentUntouched)
{
    const ZBPathString path(jpeg(800, 600, QStringLiteral("cancel.jpg")));
    FunctionOperation op([](Operation &) {});
    op.cancel();
    ImageScaleType e = 42;
    EXPECT_FALSE(loader->loadImage(path, 9, nullptr, &op, &e));
    EXPECT_FALSE(loader->loadImage(path, 1, nullptr, &op, &e));
    EXPECT_EQ(e, 42);
}

// A header is valid for one state of the file. Both versions are 300 x 200, so the size cannot
// reveal the change.
TEST_F(PhotoLoaderTest, ARewrittenFileGivesNone)
{
    const QString file = dir->filePath(QStringLiteral("rewritten.jpg"));
    QFile::copy(jpeg(300, 200, QStringLiteral("src.jpg")), file);
    const ZBPathString path(file);
    const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr);
    ASSERT_TRUE(info);
    // The pause gives the second write a later modification time than the file had when its header
    // was read.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    QImage(300, 200, QImage::Format_RGB32).save(file, "JPEG");
    ImageScaleType e = 0;
    EXPECT_FALSE(loader->loadImage(path, 1, info, nullptr, &e));
    EXPECT_TRUE(loader->loadImage(path, 1, nullptr, nullptr, &e)) << "a fresh header reads the new file";
}

TEST_F(PhotoLoaderTest, EmbeddedThumbnailIsTurnedToTheRawFrame)
{
    // The thumbnail's marked top-left corner ends where the turn puts it: a
    // quarter turn clockwise for orientation 6, counter-clockwise for 8, and
    // clockwise (270 counter-clockwise is not taken) when the orientation gives no angle.
    struct Case {
        int orientation;
        QPoint yellowCorner;   // in the 120 x 160 result, 10 pixels in from the corner
        QPoint redCorner;
    };
    // A quarter turn clockwise carries the top-left mark to the top right, (110, 10) in a 120 x
    // 160 result; a counter-clockwise turn carries it to the bottom left, (10, 150). The table
    // expects orientation 1 at the bottom left too, as for 8.
    const Case cases[] = {
        {6, QPoint(110, 10), QPoint(10, 10)},
        {8, QPoint(10, 150), QPoint(10, 10)},
        {1, QPoint(10, 150), QPoint(110, 10)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.orientation);
        const ZBPathString path(jpegWithThumb(300, 400, c.orientation, QStringLiteral("thumb%1.jpg").arg(c.orientation)));
        ImageScaleType e = -1;
        const ZBImagePtr thumb = loader->loadImage(path, 8, nullptr, nullptr, &e);
        ASSERT_TRUE(thumb);
        EXPECT_EQ(e, 0);
        EXPECT_EQ(thumb->width(), 120u) << "the landscape thumbnail of a portrait frame is turned";
        EXPECT_EQ(thumb->height(), 160u);
        const QImage pixels = thumb->imageForFrame(0);
        ASSERT_FALSE(pixels.isNull());
        const QColor yellow = pixels.pixelColor(c.yellowCorner);
        const QColor red = pixels.pixelColor(c.redCorner);
        EXPECT_TRUE(yellow.red() > 200 && yellow.green() > 200 && yellow.blue() < 80) << yellow.name().toStdString();
        EXPECT_TRUE(red.red() > 200 && red.green() < 80 && red.blue() < 80) << red.name().toStdString();
    }
    // Without an embedded thumbnail type 8 is a fit into 256 x 256.
    ImageScaleType e = -1;
    // A quarter of 1024 x 512 is 256 x 128, which fills the box's width, so class 3 is reported.
    const ZBImagePtr fit = loader->loadImage(ZBPathString(jpeg(1024, 512, QStringLiteral("nothumb.jpg"))), 8, nullptr,
                                             nullptr, &e);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->width(), 256u);
    EXPECT_EQ(e, 3);
}

// Types 11 and 1 keep all three frames of a GIF. Type 9 yields a single frame and reports no
// equivalent.
TEST_F(PhotoLoaderTest, GifFrameRules)
{
    const ZBPathString path(gif3(QStringLiteral("anim.gif")));
    const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->KJCMImageType(), 4u);
    ImageScaleType e = -1;
    const ZBImagePtr screen = loader->loadImage(path, 11, info, nullptr, &e);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->frameCount(), 3);
    EXPECT_EQ(e, 1);
    const ZBImagePtr full = loader->loadImage(path, 1, info, nullptr, &e);
    ASSERT_TRUE(full);
    EXPECT_EQ(full->frameCount(), 3);
    const ZBImagePtr small = loader->loadImage(path, 9, info, nullptr, &e);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->frameCount(), 1);
    EXPECT_EQ(e, 0);
}

TEST_F(PhotoLoaderTest, EveryGifFrameKeepsItsOwnDelay)
{
    // A stored 0 falls under the lower limit and becomes 0.1 s, 30 becomes 0.3 s, and 5 is above
    // the limit and stays 0.05 s.
    const ZBPathString path(gif3(QStringLiteral("delays.gif"), {0, 30, 5}));
    const ZBFileImgBaseInfoPtr info = loader->loadImgBaseInfo(path, nullptr);
    ASSERT_TRUE(info);
    ImageScaleType e = -1;
    const ZBImagePtr full = loader->loadImage(path, 1, info, nullptr, &e);
    ASSERT_TRUE(full);
    // A delay below 0.02 s plays as 0.1 s; the header keeps the first frame's.
    EXPECT_EQ(full->frameDelayTimes(), (QList<double>{0.1, 0.3, 0.05}));
    EXPECT_DOUBLE_EQ(full->delayTimeOfFrame(1), 0.3);
    EXPECT_NEAR(info->delayTime(), 0.1, 1e-6);
}

TEST_F(PhotoLoaderTest, NearestNeighbourResize)
{
    const ZBPathString path(jpeg(64, 32, QStringLiteral("small.jpg")));
    const ZBImagePtr image = loader->loadImage(path, 1, nullptr, nullptr, nullptr);
    ASSERT_TRUE(image);
    // The target is cut down to whole pixels, 32.7 x 16.2 becoming 32 x 16, but a side does not
    // fall below one: 0.2 gives a width of 1. An invalid size gives no image.
    const ZBImagePtr half = loader->resizeImage(image, QSizeF(32.7, 16.2), nullptr);
    ASSERT_TRUE(half);
    EXPECT_EQ(half->width(), 32u);
    EXPECT_EQ(half->height(), 16u);
    EXPECT_FALSE(loader->resizeImage(image, QSizeF(), nullptr));
    const ZBImagePtr tiny = loader->resizeImage(image, QSizeF(0.2, 3), nullptr);
    ASSERT_TRUE(tiny);
    EXPECT_EQ(tiny->width(), 1u);
}

// Family names are matched without regard to case, so kj_gif gives 4. An unknown name, an absent
// KJImageType and an unlisted type all give 0, and a missing JSON file gives empty lists.
TEST(PublicObjectTest, DocumentTypes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("types.json"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"documentTypes": [
        {"types": ["image/gif"], "KJImageType": "kj_gif"},
        {"types": ["image/jpeg"], "KJImageType": "KJ_BMP"},
        {"types": ["image/jpeg"], "KJImageType": "KJ_JPEG"},
        {"types": ["image/png"], "KJImageType": "KJ_NOPE"},
        {"types": ["image/tiff"]}]})");
    f.close();
    PublicObject registry(path);
    EXPECT_EQ(registry.imageTypeToKJCMType(QStringLiteral("image/gif")), 4u);
    EXPECT_EQ(registry.imageTypeToKJCMType(QStringLiteral("image/jpeg")), 2u) << "the later entry wins";
    EXPECT_EQ(registry.imageTypeToKJCMType(QStringLiteral("image/png")), 0u);
    EXPECT_EQ(registry.imageTypeToKJCMType(QStringLiteral("image/tiff")), 0u);
    EXPECT_EQ(registry.imageTypeToKJCMType(QStringLiteral("image/webp")), 0u);
    EXPECT_EQ(registry.fileUTIByPath(ZBPathString(QStringLiteral("/a/b.JPEG"))), QStringLiteral("image/jpeg"));
    EXPECT_TRUE(registry.fileUTIByPath(ZBPathString(QStringLiteral("/a/noext"))).isEmpty());
    // The JSON names no extensions, so jpg has to follow from the image/jpeg type. The type list
    // keeps both jpeg entries, although the later one decides the family.
    EXPECT_TRUE(registry.allowedFileExtensions().contains(QStringLiteral("jpg")));
    EXPECT_EQ(registry.allowedFileTypes().count(QStringLiteral("image/jpeg")), 2);

    PublicObject none(dir.filePath(QStringLiteral("missing.json")));
    EXPECT_TRUE(none.allowedFileTypes().isEmpty());
    EXPECT_TRUE(none.allowedFileExtensions().isEmpty());
}

} // namespace

namespace {

// A header read carries the file's metadata blocks, so that saving the decoded
// image keeps camera model and date taken.
TEST(PhotoLoaderMetadata, SavedImageKeepsTheCameraFields)
{
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("camera.jpg"));
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(Qt::darkGreen);
    ASSERT_TRUE(img.save(src, "JPEG", 90));
    {
        auto image = Exiv2::ImageFactory::open(src.toStdString());
        image->readMetadata();
        image->exifData()["Exif.Image.Model"] = "Test Camera 9";
        image->exifData()["Exif.Photo.DateTimeOriginal"] = "2019:05:04 13:22:10";
        image->writeMetadata();
    }
    PublicObject registry;
    const ZBPathString path(src);
    const ZBFileImgBaseInfoPtr info = registry.photoLoader()->loadImgBaseInfo(path, nullptr);
    ASSERT_TRUE(info);
    const ZBImagePtr decoded = registry.photoLoader()->loadImage(path, 1, info, nullptr, nullptr);
    ASSERT_TRUE(decoded);
    const QString out = dir.filePath(QStringLiteral("saved.jpg"));
    // The header's properties are passed beside the pixels and bring the camera fields into the
    // new file, which is then read back from disk.
    ASSERT_TRUE(ZBImageTools::saveImage(decoded->convertToImage(), out, info->properties()));
    auto saved = Exiv2::ImageFactory::open(out.toStdString());
    saved->readMetadata();
    EXPECT_EQ(saved->exifData()["Exif.Image.Model"].toString(), "Test Camera 9");
    EXPECT_EQ(saved->exifData()["Exif.Photo.DateTimeOriginal"].toString(), "2019:05:04 13:22:10");
}

} // namespace

namespace {

// Every format's sources report a type the document types list, so each
// file gets its family (KJCMImageType) and is opened at all.
TEST(PhotoLoaderTypes, SourcesReportListedTypes)
{
    const QString corpus = QString::fromUtf8(VITRINE_CORPUS_DIR);
    const struct { const char *file; quint64 kind; } cases[] = {
        {"ico/gdk-pixbuf-reftests/bug785447.ico", 2048},
        {"wbmp/reshane-wbmp/sample_640x426.wbmp", 32},
        {"webp/libwebp-test-data/alpha_color_cache.webp", 0},
        {"bmp/bmpsuite/g/pal1.bmp", 1},
        {"tiff/go-x-image/blue-purple-pink.lzwcompressed.tiff", 1024},
        {"jp2/openjpeg-conformance/input/file1.jp2", 0},
    };
    PublicObject registry;
    for (const auto &c : cases) {
        const QString path = corpus + QLatin1Char('/') + QString::fromLatin1(c.file);
        // Samples that are absent are passed over, so without the corpus this test succeeds with
        // nothing checked.
        if (!QFile::exists(path))
            continue;
        const ZBFileImgBaseInfoPtr info = registry.photoLoader()->loadImgBaseInfo(ZBPathString(path), nullptr);
        ASSERT_TRUE(info) << c.file;
        // Kind 0 is also the answer for an unlisted type, so the list itself has to be checked to
        // tell the two apart.
        EXPECT_TRUE(registry.allowedFileTypes().contains(info->imageUTI())) << c.file << " " << qPrintable(info->imageUTI());
        EXPECT_EQ(info->KJCMImageType(), c.kind) << c.file;
    }
}

} // namespace

namespace {

// Every file of an orientation suite shows the same picture upright: the
// header turns the frame by the tag alone, whatever shape the stored pixels
// have (Landscape_5 to _8 store a portrait frame tagged to show landscape).
TEST(PhotoLoaderOrientation, EveryTaggedFileOfTheSuiteShowsItsPictureUpright)
{
    const QString dir = QString::fromUtf8(VITRINE_CORPUS_DIR) + QStringLiteral("/exif-orientation/recurser");
    // This one file decides whether the suite counts as present; once it is found, another missing
    // picture fails the test instead of skipping it.
    if (!QFile::exists(dir + QStringLiteral("/Landscape_1.jpg")))
        GTEST_SKIP() << "orientation suite not found";
    PublicObject registry;
    for (const QString &kind : {QStringLiteral("Landscape"), QStringLiteral("Portrait")}) {
        const QSizeF upright = kind == QLatin1String("Landscape") ? QSizeF(1800, 1200) : QSizeF(1200, 1800);
        // The numbers run from 0, one below the EXIF range of 1 to 8, giving nine files per kind
        // with one expected size.
        for (int n = 0; n <= 8; ++n) {
            const QString path = dir + QStringLiteral("/%1_%2.jpg").arg(kind).arg(n);
            const ZBFileImgBaseInfoPtr info = registry.photoLoader()->loadImgBaseInfo(ZBPathString(path), nullptr);
            ASSERT_TRUE(info) << qPrintable(path);
            EXPECT_EQ(info->frameSize(), upright) << qPrintable(kind) << " " << n;
        }
    }
}

} // namespace
