// Resources: how texts and named images are found in a resource folder.
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <tiffio.h>

#include <atomic>
#include <vector>

namespace {

void writeFile(const QString &path, const QByteArray &data)
{
    // Creates the missing parent folders, so a test can write "a/strings/en.json" straight into an
    // empty temporary folder.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The data reaches the disk when f closes at the end of the function, before the caller looks
    // anything up.
    f.write(data);
}

void writePng(const QString &path, int w, int h, QColor color)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(color);
    QDir().mkpath(QFileInfo(path).path());
    ASSERT_TRUE(img.save(path, "PNG"));
}

// A w x h RGBA TIFF (associated alpha) of one colour.
void writeTiff(const QString &path, int w, int h, QRgb rgba)
{
    // libtiff does not create folders, so the parent has to exist before TIFFOpen.
    QDir().mkpath(QFileInfo(path).path());
    TIFF *tif = TIFFOpen(QFile::encodeName(path).constData(), "w");
    ASSERT_NE(tif, nullptr);
    // Marks the fourth sample as alpha that is already multiplied into the colours, so callers
    // pass premultiplied values such as red 40 with alpha 128.
    const uint16_t extra[] = {EXTRASAMPLE_ASSOCALPHA};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(4));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // One row of interleaved RGBA bytes, reused for every line since the picture has one colour.
    // At width 5 it holds 20 bytes, and the pixel at x = 4 fills bytes 16 to 19.
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int x = 0; x < w; ++x) {
        row[size_t(x) * 4 + 0] = uint8_t(qRed(rgba));
        row[size_t(x) * 4 + 1] = uint8_t(qGreen(rgba));
        row[size_t(x) * 4 + 2] = uint8_t(qBlue(rgba));
        row[size_t(x) * 4 + 3] = uint8_t(qAlpha(rgba));
    }
    for (int y = 0; y < h; ++y)
        TIFFWriteScanline(tif, row.data(), uint32_t(y), 0);
    // Closing writes the image directory, without which the file could not be read back.
    TIFFClose(tif);
}

// Gives each test an empty temporary folder as resource root by pointing VITRINE_RESOURCES at it,
// and puts the variable back afterwards. Tests fill the folder with the write helpers and may
// repoint the variable to a subfolder.
class ResourcesLookup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previous = qgetenv("VITRINE_RESOURCES");
        // An unset variable and an empty one both read as an empty array, so this flag is what
        // tells TearDown whether to set or to unset.
        hadPrevious = qEnvironmentVariableIsSet("VITRINE_RESOURCES");
        qputenv("VITRINE_RESOURCES", QFile::encodeName(dir.path()));
    }
    // Also runs when an ASSERT has ended the test body early, so tests that repoint the variable
    // need not restore it themselves.
    void TearDown() override
    {
        if (hadPrevious)
            qputenv("VITRINE_RESOURCES", previous);
        else
            qunsetenv("VITRINE_RESOURCES");
    }
    QString path(const QString &rel) const { return dir.path() + QLatin1Char('/') + rel; }

    QTemporaryDir dir;
    QByteArray previous;
    bool hadPrevious = false;
};

TEST_F(ResourcesLookup, RootFollowsTheEnvironment)
{
    // Both sides are compared in cleaned form, so a redundant separator or dot in the temporary
    // path makes no difference.
    EXPECT_EQ(Resources::root(), QDir::cleanPath(dir.path()));
}

TEST_F(ResourcesLookup, StringsFallBackToTheKey)
{
    writeFile(path("strings/en.json"),
              R"({"IDS_OK": "OK!", "IDS_Empty": "", "IDS_Number": 3, "IDS_Fmt": "%1 of %2"})");
    EXPECT_EQ(Resources::string("IDS_OK"), "OK!");
    // The pattern comes back with its place markers intact, and the caller fills them: the first
    // arg replaces %1, the second %2.
    EXPECT_EQ(Resources::string("IDS_Fmt").arg(2).arg(5), "2 of 5");
    // Missing, empty or non-text entries give the key itself.
    EXPECT_EQ(Resources::string("IDS_Missing"), "IDS_Missing");
    EXPECT_EQ(Resources::string("IDS_Empty"), "IDS_Empty");
    EXPECT_EQ(Resources::string("IDS_Number"), "IDS_Number");
    EXPECT_EQ(Resources::string(""), "");
}

TEST_F(ResourcesLookup, BrokenOrMissingTableGivesKeys)
{
    // Nothing has been written yet, so this is the case without any table.
    EXPECT_EQ(Resources::string("IDS_OK"), "IDS_OK");
    // The entry for IDS_OK is well formed by itself, but the text after it breaks the document,
    // and no part of a broken table is used.
    writeFile(path("broken/strings/en.json"), "{ \"IDS_OK\": \"OK\", not json");
    qputenv("VITRINE_RESOURCES", QFile::encodeName(path("broken")));
    EXPECT_EQ(Resources::string("IDS_OK"), "IDS_OK");
}

TEST_F(ResourcesLookup, ChangingTheRootDropsTheCache)
{
    writeFile(path("a/strings/en.json"), R"({"IDS_OK": "first"})");
    writeFile(path("b/strings/en.json"), R"({"IDS_OK": "second"})");
    // The picture exists under "a" alone, so a remembered hit would show up as true after the
    // switch to "b".
    writePng(path("a/images/e_love.png"), 4, 4, Qt::red);
    qputenv("VITRINE_RESOURCES", QFile::encodeName(path("a")));
    EXPECT_EQ(Resources::string("IDS_OK"), "first");
    EXPECT_TRUE(Resources::hasImage("E_LOVE"));
    qputenv("VITRINE_RESOURCES", QFile::encodeName(path("b")));
    EXPECT_EQ(Resources::string("IDS_OK"), "second");
    EXPECT_FALSE(Resources::hasImage("E_LOVE"));
}

TEST_F(ResourcesLookup, ResourcesAddedLaterAreFound)
{
    // A miss is not remembered, and a rewritten table is read again.
    EXPECT_FALSE(Resources::hasImage("e_info"));
    // Asking for a missing picture gives a null image, which callers have to test for.
    EXPECT_TRUE(Resources::image("e_info", 2).isNull());
    EXPECT_EQ(Resources::string("IDS_Info"), "IDS_Info");
    writePng(path("images/e_info.png"), 3, 3, Qt::red);
    writeFile(path("strings/en.json"), R"({"IDS_Info": "Info"})");
    EXPECT_TRUE(Resources::hasImage("e_info"));
    // Ratio 2 is asked but just the plain file exists, so its own 3 x 3 pixels come back.
    EXPECT_EQ(Resources::image("e_info", 2).size(), QSize(3, 3));
    EXPECT_EQ(Resources::string("IDS_Info"), "Info");
    writeFile(path("strings/en.json"), R"({"IDS_Info": "Information"})");
    // The table was already read once with the shorter text, so this answer has to come from the
    // rewritten file.
    EXPECT_EQ(Resources::string("IDS_Info"), "Information");
}

TEST_F(ResourcesLookup, ImagesAreLookedUpLowerCased)
{
    writePng(path("images/e_love.png"), 10, 8, Qt::red);
    EXPECT_TRUE(Resources::hasImage("E_LOVE"));
    // A name without extension is lower-cased and completed to images/<name>.png below the root.
    EXPECT_EQ(Resources::imagePath("E_LOVE"), path("images/e_love.png"));
    const QImage img = Resources::image("E_Love");
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(10, 8));
    EXPECT_EQ(img.devicePixelRatio(), 1.0);

    EXPECT_FALSE(Resources::hasImage("e_missing"));
    EXPECT_TRUE(Resources::image("e_missing").isNull());
    // An empty name gives an empty path, not the path of the images folder.
    EXPECT_TRUE(Resources::imagePath("").isEmpty());
}

TEST_F(ResourcesLookup, DoubleResolutionWhenTheRatioAsksForIt)
{
    writePng(path("images/bt_dlg.png"), 30, 20, Qt::red);
    // Twice 30 x 20 in pixels. Marked with ratio 2 it measures 60/2 x 40/2, again 30 x 20 points,
    // so layouts do not change with the resolution.
    writePng(path("images/bt_dlg@2x.png"), 60, 40, Qt::blue);
    writePng(path("images/only1x.png"), 7, 5, Qt::green);

    // One lookup: the name and ratio asked for, then the pixel size, which tells the files apart,
    // and the ratio the returned image must carry.
    struct Case {
        const char *name;
        qreal ratio;
        QSize pixels;
        qreal imageRatio;
    };
    const Case cases[] = {
        {"BT_DLG", 1.0, {30, 20}, 1.0},
        {"BT_DLG", 0.5, {30, 20}, 1.0},
        {"BT_DLG", 1.25, {60, 40}, 2.0},  // fractional ratios above 1 take the sharper picture
        {"BT_DLG", 2.0, {60, 40}, 2.0},
        {"BT_DLG", 3.0, {60, 40}, 2.0},
        {"ONLY1X", 2.0, {7, 5}, 1.0},    // no @2x: the 1x picture, marked as such
    };
    for (const Case &c : cases) {
        // The cases share the same checks, so the trace is what names the failing one.
        SCOPED_TRACE(std::string(c.name) + " @" + std::to_string(c.ratio));
        const QImage img = Resources::image(c.name, c.ratio);
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.size(), c.pixels);
        EXPECT_EQ(img.devicePixelRatio(), c.imageRatio);
    }
    // Both resolutions show the same size in points.
    EXPECT_EQ(Resources::image("bt_dlg", 2).deviceIndependentSize(),
              Resources::image("bt_dlg", 1).deviceIndependentSize());
    EXPECT_EQ(Resources::imagePath2x("bt_dlg"), path("images/bt_dlg@2x.png"));
    // The @2x query does not fall back: without such a file the path is empty, although image()
    // would still return the plain picture.
    EXPECT_TRUE(Resources::imagePath2x("only1x").isEmpty());
}

TEST_F(ResourcesLookup, NameWithExtensionIsAnExactFileName)
{
    // The mixed case is deliberate: a name with an extension is used as written, where a bare name
    // would be lower-cased.
    writeTiff(path("images/BG_Shadow.tiff"), 5, 3, qRgba(40, 0, 0, 128));
    EXPECT_EQ(Resources::imagePath("BG_Shadow.tiff"), path("images/BG_Shadow.tiff"));
    EXPECT_TRUE(Resources::imagePath("bg_shadow.tiff").isEmpty());  // case matters for file names
    const QImage img = Resources::image("BG_Shadow.tiff", 2.0);
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.size(), QSize(5, 3));
    // An exact file name is not swapped for a sharper variant, so the result keeps ratio 1
    // although 2 was asked.
    EXPECT_EQ(img.devicePixelRatio(), 1.0);
    // The last pixel of the 5 x 3 picture, read in premultiplied form so that the stored numbers
    // can be compared. Multiplying by alpha a second time would turn red 40 into about 40 * 128 /
    // 255 = 20.
    const QRgb px = img.convertToFormat(QImage::Format_ARGB32_Premultiplied).pixel(4, 2);
    EXPECT_EQ(qAlpha(px), 128);
    EXPECT_EQ(qRed(px), 40);  // associated alpha kept as stored, not multiplied again

    // A file at the root is found too.
    writeTiff(path("Other.tiff"), 2, 2, qRgba(0, 0, 0, 255));
    EXPECT_EQ(Resources::imagePath("Other.tiff"), path("Other.tiff"));
}

TEST_F(ResourcesLookup, NamesCannotLeaveTheFolder)
{
    // The root is inner/; a file beside it must stay out of reach.
    writePng(path("secret.png"), 2, 2, Qt::red);
    // The files really exist beside inner/, so an empty answer for "../secret.png" taken from the
    // root means the name was refused, not that nothing was there.
    writePng(path("images/secret.png"), 2, 2, Qt::red);
    writeFile(path("inner/document-types.json"), "{}");
    qputenv("VITRINE_RESOURCES", QFile::encodeName(path("inner")));
    EXPECT_TRUE(Resources::imagePath("../images/secret").isEmpty());
    EXPECT_TRUE(Resources::imagePath("../secret.png").isEmpty());
    EXPECT_TRUE(Resources::filePath("../secret.png").isEmpty());
    EXPECT_TRUE(Resources::filePath("/etc/passwd").isEmpty());
    // An ordinary name still resolves under the same root, which shows that the empty answers
    // above come from the names.
    EXPECT_EQ(Resources::filePath("document-types.json"), path("inner/document-types.json"));
    EXPECT_TRUE(Resources::filePath("missing.json").isEmpty());
    EXPECT_TRUE(Resources::filePath("").isEmpty());
}

TEST_F(ResourcesLookup, CorruptImageIsNull)
{
    // The file is found by name and fails at decoding; the caller sees the same null image as for
    // a missing file.
    writeFile(path("images/bad.png"), "not a png");
    writeFile(path("images/Bad.tiff"), "II*\0garbage");
    EXPECT_TRUE(Resources::image("bad").isNull());
    EXPECT_TRUE(Resources::image("Bad.tiff").isNull());
}

TEST_F(ResourcesLookup, ConcurrentLookupsAgree)
{
    writeFile(path("strings/en.json"), R"({"IDS_A": "alpha", "IDS_B": "beta"})");
    writePng(path("images/knob.png"), 6, 6, Qt::red);
    writePng(path("images/knob@2x.png"), 12, 12, Qt::red);
    // Threads count their mismatches here, and the main thread makes the single check after all of
    // them have ended.
    std::atomic<int> wrong{0};
    std::vector<QThread *> threads;
    for (int t = 0; t < 8; ++t) {
        // t is copied because the loop changes it while earlier threads are still running. The
        // returned thread is not started yet and belongs to the caller.
        threads.push_back(QThread::create([&wrong, t] {
            for (int i = 0; i < 200; ++i) {
                // Adding t shifts the pattern, so at the same step neighbouring threads ask for
                // different keys: at i = 0 thread 0 wants IDS_B and thread 1 IDS_A.
                if (Resources::string((i + t) % 2 ? "IDS_A" : "IDS_B") != ((i + t) % 2 ? "alpha" : "beta"))
                    ++wrong;
                const QImage img = Resources::image("KNOB", (i % 2) ? 2.0 : 1.0);
                // Odd steps expect the 12 pixel picture, even ones the 6 pixel one. A null image
                // has width 0 and counts as wrong too.
                if (img.width() != ((i % 2) ? 12 : 6))
                    ++wrong;
            }
        }));
        threads.back()->start();
    }
    for (QThread *th : threads) {
        // A QThread must have finished before it is deleted.
        th->wait();
        delete th;
    }
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
