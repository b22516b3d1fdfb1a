/*
 * Tests the header that describes an image file, covering geometry, orientation, resolution, frame
 * delay, identity and change detection, and then the holder that publishes such a header between
 * threads. Most headers are built from literal values, so no image is decoded. Change detection
 * uses a real temporary file whose time is set by hand, because the comparison must notice
 * differences smaller than a second. The last test replaces the header in one thread while another
 * reads it.
 */
#include "foundation/ZBFileImgBaseInfo.h"
#include "foundation/ZBFileInfo.h"
#include "platform/imageio/ImageSource.h"
#include "support/FoundationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Fixes the type arguments so a test spells out only what it examines. A date of nullopt stands
// for a file whose date could not be read.
ZBFileImgBaseInfoPtr header(const QString &path, std::optional<ZBFileDate> date, QSizeF size = QSizeF(4000, 3000),
                            qint64 orientation = 1, const QVariantMap &props = {})
{
    return ZBFileImgBaseInfo::create(ZBPathString(path), QStringLiteral("image/jpeg"), 2, date, size, orientation, props);
}

using filetest::setMtime;

} // namespace

TEST(ZBFileImgBaseInfo, OrientationTable)
{
    struct Case { qint64 orientation; double w, h; qint64 stored; qint64 angle; bool mirrored; double frameW, frameH; };
    // Only 0 is rewritten, to 1; out-of-range tags such as 9 and -1 are stored as given but turn
    // nothing. Angles 90 and 270 swap the sides, so 4000x3000 with tag 6 shows as 3000x4000, while
    // 180 and mirroring leave the size alone.
    const Case cases[] = {
        {6, 4000, 3000, 6, 90, false, 3000, 4000},
        {6, 3000, 4000, 6, 90, false, 4000, 3000},   // a portrait frame tagged 6 shows landscape
        {0, 4000, 3000, 1, 0, false, 4000, 3000},
        {1, 4000, 3000, 1, 0, false, 4000, 3000},
        {9, 4000, 3000, 9, 0, false, 4000, 3000},
        {-1, 4000, 3000, -1, 0, false, 4000, 3000},
        {2, 4000, 3000, 2, 0, true, 4000, 3000},
        {3, 4000, 3000, 3, 180, false, 4000, 3000},
        {4, 4000, 3000, 4, 180, true, 4000, 3000},
        {5, 4000, 3000, 5, 90, true, 3000, 4000},
        {5, 3000, 4000, 5, 90, true, 4000, 3000},    // the mirror, too, whatever the stored shape
        {7, 4000, 3000, 7, 270, true, 3000, 4000},
        {7, 3000, 4000, 7, 270, true, 4000, 3000},
        {8, 1200, 1800, 8, 270, false, 1800, 1200},
        {8, 4000, 3000, 8, 270, false, 3000, 4000},
    };
    for (const Case &c : cases) {
        const auto h = header(QStringLiteral("/p/a.jpg"), ZBFileDate{1, 0}, QSizeF(c.w, c.h), c.orientation);
        EXPECT_EQ(h->rawOrientation(), c.stored) << c.orientation;
        EXPECT_EQ(h->orientationAngle(), c.angle) << c.orientation;
        EXPECT_EQ(h->orientationMirrored(), c.mirrored) << c.orientation << " " << c.w << "x" << c.h;
        EXPECT_EQ(h->frameSize(), QSizeF(c.frameW, c.frameH)) << c.orientation;
        // The raw rectangle keeps the stored width and height whatever the orientation.
        EXPECT_EQ(h->rawFrameRect(), QRectF(0, 0, c.w, c.h));
    }
}

TEST(ZBFileImgBaseInfo, RenamedHeaderKeepsEverythingButThePath)
{
    QVariantMap props{{QStringLiteral("DPIWidth"), 72}, {QStringLiteral("DPIHeight"), 300.5}};
    const auto h = header(QStringLiteral("/p/a.jpg"), ZBFileDate{5, 7}, QSizeF(4000, 3000), 8, props);
    const auto renamed = h->fileImgBaseInfoByReplaceFilePath(ZBPathString(QStringLiteral("/p/b.jpg")));
    EXPECT_EQ(renamed->filePath().path(), QStringLiteral("/p/b.jpg"));
    EXPECT_EQ(renamed->orientationAngle(), 270);
    EXPECT_EQ(renamed->fileModificationDate(), h->fileModificationDate());
    // The resolution passes through single precision, hence the float literal in the expected
    // value.
    EXPECT_EQ(renamed->dpi(), QSizeF(72, double(300.5f)));
    EXPECT_EQ(h->filePath().path(), QStringLiteral("/p/a.jpg"));
    EXPECT_EQ(header(QStringLiteral("/p/a.jpg"), std::nullopt)->dpi(), QSizeF(0, 0));
}

TEST(ZBFileImgBaseInfo, DelayTime)
{
    const QVariantMap gif{{QLatin1String(imageio::key::GIFDictionary), QVariantMap{{QStringLiteral("DelayTime"), 0.1}}}};
    // The delay is narrowed to float and widened again, which gives about 0.1000000015. An exact
    // comparison with 0.1 would fail.
    EXPECT_EQ(header(QStringLiteral("/a.gif"), std::nullopt, QSizeF(1, 1), 1, gif)->delayTime(), double(0.1f));
    const QVariantMap zero{{QLatin1String(imageio::key::GIFDictionary), QVariantMap{{QStringLiteral("DelayTime"), 0}}}};
    // A delay that is present but zero is kept; the 0.03 default below applies to a header without
    // that entry.
    EXPECT_EQ(header(QStringLiteral("/a.gif"), std::nullopt, QSizeF(1, 1), 1, zero)->delayTime(), 0.0);
    EXPECT_EQ(header(QStringLiteral("/a.png"), std::nullopt)->delayTime(), 0.03);
}

TEST(ZBFileImgBaseInfo, EqualityByExactPathAndDate)
{
    const auto a = header(QStringLiteral("/p/a.jpg"), ZBFileDate{100, 5});
    EXPECT_TRUE(a->isEqual(header(QStringLiteral("/p/a.jpg"), ZBFileDate{100, 5})));
    EXPECT_FALSE(a->isEqual(header(QStringLiteral("/p/a.jpg"), ZBFileDate{100, 6})));   // same second
    EXPECT_FALSE(a->isEqual(header(QStringLiteral("/p/A.jpg"), ZBFileDate{100, 5})));
    EXPECT_FALSE(a->isEqual(nullptr));
    const auto undated = header(QStringLiteral("/p/a.jpg"), std::nullopt);
    // Without a date there is no proof that two headers describe the same content, so an undated
    // header does not even equal itself.
    EXPECT_FALSE(undated->isEqual(undated));
}

TEST(ZBFileImgBaseInfo, MemoryHeader)
{
    const auto m = ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(QSizeF(10, 20), {});
    EXPECT_TRUE(m->filePath().isMemoryFilePathString());
    EXPECT_TRUE(m->imageUTI().isEmpty());
    EXPECT_EQ(m->KJCMImageType(), 0u);
    EXPECT_EQ(m->rawOrientation(), 1);
    // A memory header has no file to compare with and reports no change, unlike an undated header
    // for a real path, which reports true.
    EXPECT_FALSE(m->fileModified());
    EXPECT_EQ(m->fileSize(), 0);
    EXPECT_FALSE(m->isEqual(m));
}

TEST(ZBFileImgBaseInfo, FileModifiedSeesChangesWithinOneSecond)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    filetest::touch(path, "first");
    setMtime(path, 1700000000, 100);
    // The date is read after it was set by hand, so header and disk agree until the next write.
    const auto h = header(path, ZBPathString(path).dateModified());
    EXPECT_FALSE(h->fileModified());
    EXPECT_EQ(h->fileSize(), 5);

    // Saved again within the same second.
    filetest::touch(path, "second!");
    // Only the nanoseconds differ, 200 against 100, so a comparison of whole seconds would miss
    // this save.
    setMtime(path, 1700000000, 200);
    EXPECT_TRUE(h->fileModified());
    EXPECT_FALSE(h->isEqual(header(path, ZBPathString(path).dateModified())));

    // A rewrite without touching the time by hand.
    const auto fresh = header(path, ZBPathString(path).dateModified());
    filetest::touch(path, "third");
    const auto now = ZBPathString(path).dateModified();
    // The expected value is derived from the date found on disk, so the check holds whether or not
    // the rewrite gave the file a different time.
    EXPECT_EQ(fresh->fileModified(), now != fresh->fileModificationDate());

    QFile::remove(path);
    // A missing file counts as modified, and its size reads as 0.
    EXPECT_TRUE(h->fileModified());
    EXPECT_EQ(h->fileSize(), 0);
    EXPECT_TRUE(header(path, std::nullopt)->fileModified());
}

TEST(ZBFileInfo, HeaderIsSetAndReadAtomically)
{
    ZBFileInfo info(ZBPathString(QStringLiteral("/p/a.jpg")));
    EXPECT_FALSE(info.fileModified());   // no header yet
    EXPECT_EQ(info.imgBaseInfo(), nullptr);

    std::atomic<bool> stop{false};
    std::thread writer([&] {
        // Each header carries the same number as its seconds and its width, so a reader can tell
        // if it ever gets a mixture of two.
        for (int i = 0; i < 20000; ++i)
            info.setImgBaseInfo(header(QStringLiteral("/p/a.jpg"), ZBFileDate{i, i}, QSizeF(i, i)));
        stop = true;
    });
    int seen = 0;
    while (!stop) {
        // The pointer is fetched once and both fields are read through it. Two fetches could
        // return different headers and fail without any fault in the holder.
        if (const ZBFileImgBaseInfoPtr h = info.imgBaseInfo()) {
            // A whole value: its fields belong together.
            ASSERT_EQ(h->rawFrameSize().width(), double(h->fileModificationDate()->seconds));
            // Not asserted on, because the writer may finish before this loop sees a single
            // header.
            ++seen;
        }
    }
    writer.join();
    // After the join the last stored header is certain to be visible: i ended at 19999.
    EXPECT_EQ(info.imgBaseInfo()->rawFrameSize(), QSizeF(19999, 19999));
    (void)seen;
}
