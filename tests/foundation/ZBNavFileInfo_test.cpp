/*
 * Checks the per-file record that caches one picture at several sizes, under type numbers 1 to 11,
 * along with failures and the types an image can stand in for. Images are stored by type, then
 * looked up by type or by the scale wanted on screen; a scale lookup also names the type worth
 * loading next. The tests use images without pixels, because the record works from their stated
 * width and header. The later ones cover replacing a thumbnail, moving a record to a new path and
 * using one record from several threads at once.
 */
#include "foundation/ZBNavFileInfo.h"
#include "foundation/ZBRenameMap.h"

#include <atomic>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <thread>
#include <vector>

namespace {

const ZBPathString kPath(QStringLiteral("/p/a.jpg"));

// The defaults describe one version of one file. Changing the seconds makes it another version of
// the same path, and a raw width of 0 makes the scale unusable.
ZBFileImgBaseInfoPtr header(quint64 kjcmType = 2, qint64 seconds = 1, double rawWidth = 1000)
{
    return ZBFileImgBaseInfo::create(kPath, QStringLiteral("image/jpeg"), kjcmType, ZBFileDate{seconds, 0},
                                     QSizeF(rawWidth, rawWidth), 1, {});
}

// An image whose scaleOfOriginal is width / 1000 (no pixels needed).
ZBImagePtr imageAtScale(double scale, const ZBFileImgBaseInfoPtr &info = header())
{
    // Rounded rather than cut, because a product such as 0.29 x 1000 may land just below the whole
    // number and lose a pixel. The header must not be null.
    const quint64 w = quint64(std::llround(scale * info->rawFrameSize().width()));
    return std::make_shared<ZBImage>(1, QColorSpace(QColorSpace::SRgb), 32, w * 4, w, w, QList<imageio::PixelBuffer>{}, info);
}

QList<ImageScaleType> cachedTypes(const ZBNavFileInfo &info)
{
    // Asks through imageByType, so a type marked as failed is left out even if an image is still
    // stored. The result is in ascending order, and expected lists must be too.
    QList<ImageScaleType> out;
    for (ImageScaleType t = 1; t <= 11; ++t)
        if (info.imageByType(t))
            out.append(t);
    return out;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

TEST(ZBNavFileInfo, StoreWithMasksAndFailures)
{
    ZBNavFileInfo info(kPath);
    const ZBImagePtr image = imageAtScale(0.25);
    // Bit t - 1 stands for type t, so 4 is type 3.
    info.setImage(image, false, 10, 4);   // stands for type 3 as well
    EXPECT_EQ(info.imageByType(10), image);
    EXPECT_EQ(info.imageByType(3), image);
    EXPECT_EQ(info.equivalentImageTypeMask().value(10), 4);

    // A later store without a mask keeps the recorded one.
    info.setImage(image, false, 10, 0);
    EXPECT_EQ(info.equivalentImageTypeMask().value(10), 4);

    // Types outside 1 to 11 change nothing.
    const qint64 failedBefore = info.failedImageTypeMask();
    info.setImage(image, false, 0, 0);
    info.setImage(image, false, 12, 0);
    // The mask names a valid type, 3, but the store is dropped as a whole because its own type is
    // out of range.
    info.setImage(nullptr, true, 12, 4);
    EXPECT_EQ(info.failedImageTypeMask(), failedBefore);
    EXPECT_EQ(cachedTypes(info), (QList<ImageScaleType>{3, 10}));

    // A failure marks the type and its mask; the stored image is hidden.
    info.setImage(nullptr, false, 10, 4);
    // The store above passed false for the failure flag; the null image alone made it a failure.
    bool failed = false;
    EXPECT_EQ(info.imageByType(3, &failed), nullptr);
    EXPECT_TRUE(failed);
    EXPECT_EQ(info.imageByType(10, &failed), nullptr);
    EXPECT_TRUE(failed);
    // Bit 9 is type 10 itself and 4 is type 3 from the mask.
    EXPECT_EQ(info.failedImageTypeMask(), (1 << 9) | 4);
    // The flag is still true from the last lookup, so this shows that a lookup writes it even for
    // a type out of range.
    info.imageByType(0, &failed);
    EXPECT_FALSE(failed);
    // The opposite mix, a real image with the failure flag set: the flag wins and the image is not
    // handed out.
    info.setImage(image, true, 5, 0);
    EXPECT_EQ(info.imageByType(5, &failed), nullptr);
    EXPECT_TRUE(failed);
}

TEST(ZBNavFileInfo, FreeByLevelTable)
{
    struct Case { int level; QList<ImageScaleType> kept; bool failuresKept; };
    // The levels are not a rising scale: 1 frees more than 2, and 3 clears everything, failures
    // included. The two numbers outside 1 to 3 free nothing.
    const Case cases[] = {
        {1, {8, 9}, true},
        {2, {3, 8, 9, 10}, true},
        {3, {}, false},
        {4, {1, 3, 8, 9, 10}, true},
        {0, {1, 3, 8, 9, 10}, true},
    };
    for (const Case &c : cases) {
        ZBNavFileInfo info(kPath);
        info.setImage(imageAtScale(1), false, 1, 0);
        info.setImage(imageAtScale(0.25), false, 3, 0);
        info.setImage(imageAtScale(0.1), false, 8, 0);
        info.setImage(imageAtScale(0.2), false, 9, 0);
        info.setImage(imageAtScale(0.25), false, 10, 4);
        info.setImage(nullptr, true, 6, 0);
        info.freeImages(c.level);
        EXPECT_EQ(cachedTypes(info), c.kept) << "level " << c.level;
        EXPECT_EQ(info.failedImageTypeMask() != 0, c.failuresKept) << "level " << c.level;
        EXPECT_EQ(info.equivalentImageTypeMask().contains(10), c.kept.contains(10)) << "level " << c.level;
    }
}

TEST(ZBNavFileInfo, EstimateTable)
{
    struct Case { double scale; bool onlyReal; ImageScaleType expected; };
    // Types 1 to 7 halve the scale step by step, so type t is 2^-(t - 1) and 1/64 is type 7. A
    // scale of 0.7 lies about midway between types 1 and 2: without the flag it matches neither
    // and gives 0, with it the larger one is taken. Zero, negative, NaN and very small scales give
    // 0.
    const Case cases[] = {
        {1, false, 1}, {2, false, 1}, {0.8, false, 1}, {0.6, false, 2}, {0.5, false, 2}, {0.26, false, 3},
        {0.7, true, 1}, {0.7, false, 0}, {std::pow(2.0, -6.65), true, 0}, {0.0078125, true, 0},
        {1.0 / 64, true, 7}, {0, true, 0}, {-0.5, true, 0}, {kNaN, true, 0},
        {std::numeric_limits<double>::infinity(), true, 1}, {1e-300, true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZBNavFileInfo::estimateImageScaleTypeNearScale(c.scale, c.onlyReal), c.expected)
            << c.scale << " " << c.onlyReal;
}

TEST(ZBNavFileInfo, MatchByScaleTable)
{
    struct Stored { ImageScaleType type; double scale; };
    struct Case {
        double scale;
        QList<Stored> stored;
        quint64 kjcm;
        ImageScaleType expectedType;       // 0: none returned
        ImageScaleType expectedPreferred;  // -1: left untouched
    };
    // A larger image is preferred to a smaller one, even if the smaller is nearer: for 0.5 the
    // image at 1 is returned, not the one at 0.25. The preferred type is what should be loaded for
    // a better match, so 0.3 with only 0.5 at hand asks for type 3.
    const Case cases[] = {
        {0.3, {{2, 0.5}, {9, 0.064}}, 2, 2, 3},
        {0.5, {{1, 1}, {3, 0.25}}, 2, 1, 2},
        {0.5, {{2, 0.5}}, 2, 2, 0},           // exactly the wanted class: nothing to load
        {0.3, {{2, 0.5}}, 4, 2, 1},           // a GIF asks for full size
        {1, {}, 2, 0, -1},
        {0, {{1, 1}, {8, 0.1}}, 2, 8, -1},    // zero scale: the small thumbnail
        {kNaN, {{1, 1}, {8, 0.1}}, 2, 8, -1},
        {0.001, {{2, 0.5}}, 2, 2, 0},        // below every class
    };
    for (const Case &c : cases) {
        ZBNavFileInfo info(kPath);
        const ZBFileImgBaseInfoPtr h = header(c.kjcm);
        info.setImgBaseInfo(h);
        QHash<ImageScaleType, ZBImagePtr> images;
        for (const Stored &s : c.stored) {
            images.insert(s.type, imageAtScale(s.scale, h));
            info.setImage(images.value(s.type), false, s.type, 0);
        }
        // Both outputs start at values that show whether the call wrote them: -1 is no type, and
        // the flag starts as true.
        ImageScaleType preferred = -1;
        bool failed = true;
        const ZBImagePtr got = info.matchImageByScale(c.scale, &preferred, &failed);
        // Nothing is ever stored under type 0, so value(0) is null and such a row expects no
        // image.
        EXPECT_EQ(got, images.value(c.expectedType)) << "scale " << c.scale;
        EXPECT_EQ(preferred, c.expectedPreferred) << "scale " << c.scale;
        // An image that is returned must come with the failure flag cleared; with no image, either
        // value is accepted.
        EXPECT_FALSE(failed && got);
    }
}

TEST(ZBNavFileInfo, MatchIgnoresImagesWithoutAUsableScale)
{
    ZBNavFileInfo info(kPath);
    const ZBFileImgBaseInfoPtr noWidth = header(2, 1, 0);   // scaleOfOriginal is not finite
    // A width of 0 gives a scale of 0.
    info.setImage(imageAtScale(0, header()), false, 1, 0);
    info.setImage(std::make_shared<ZBImage>(1, QColorSpace(), 32, 40, 10, 10, QList<imageio::PixelBuffer>{}, noWidth), false, 2, 0);
    const ZBImagePtr thumb = imageAtScale(0.1);
    info.setImage(thumb, false, 8, 0);
    ImageScaleType preferred = -1;
    // The scales of types 1 and 2 cannot be compared, so both are passed over and the small but
    // measurable thumbnail is returned.
    EXPECT_EQ(info.matchImageByScale(0.5, &preferred, nullptr), thumb);
}

TEST(ZBNavFileInfo, UpdateSmallThumb)
{
    ZBNavFileInfo info(kPath);
    // Each header() call builds a new object, so the successful update below shows that file
    // versions are matched by content, not by pointer.
    const ZBImagePtr replacement = imageAtScale(0.2, header());
    EXPECT_FALSE(info.updateSmallThumb(replacement));   // nothing cached
    info.setImage(imageAtScale(0.1, header()), false, 8, 0);
    EXPECT_FALSE(info.updateSmallThumb(imageAtScale(0.2, header(2, 99))));   // another file version
    EXPECT_FALSE(info.updateSmallThumb(nullptr));
    EXPECT_TRUE(info.updateSmallThumb(replacement));
    EXPECT_EQ(info.imageByType(8), replacement);

    ZBNavFileInfo standsFor9(kPath);
    // An image that also stands for type 9 must not be swapped, since the replacement is only
    // offered for the small thumbnail.
    standsFor9.setImage(imageAtScale(0.1, header()), false, 8, imageScaleTypeBit(9));
    EXPECT_FALSE(standsFor9.updateSmallThumb(replacement));

    ZBNavFileInfo failed(kPath);
    failed.setImage(imageAtScale(0.1, header()), false, 8, 0);
    // The failure hides the image stored just before, so there is nothing left to update.
    failed.setImage(nullptr, true, 8, 0);
    EXPECT_FALSE(failed.updateSmallThumb(replacement));
}

TEST(ZBNavFileInfo, RenamedRecordCopiesTablesAndHeader)
{
    auto info = std::make_shared<ZBNavFileInfo>(kPath);
    info->setImgBaseInfo(header());
    const ZBImagePtr image = imageAtScale(0.5);
    info->setImage(image, false, 2, 0);
    info->setImage(nullptr, true, 4, 0);

    const ZBPathString newPath(QStringLiteral("/p/b.jpg"));
    QHash<ZBPathString, ZBNavFileInfoPtr> cache{{kPath, info}};
    ZBPathRenameMap map;
    map.insert(kPath, newPath);
    // The table gives up its pointer to the old record and stores what the callback returns. The
    // local info still holds the old record, which lets the end of the test look at it.
    ZBRenameMap::applyToTable(cache, map, [](const ZBPathString &p, ZBNavFileInfoPtr &&old) {
        return old->navFileInfoByReplaceFilePath(p);
    });
    ASSERT_EQ(cache.size(), 1);
    const ZBNavFileInfoPtr renamed = cache.value(newPath);
    ASSERT_TRUE(renamed);
    EXPECT_EQ(renamed->filePath(), newPath);
    EXPECT_EQ(renamed->imgBaseInfo()->filePath(), newPath);
    // The same image object is expected, so renaming shares pictures and does not load or copy
    // them.
    EXPECT_EQ(renamed->imageByType(2), image);
    EXPECT_EQ(renamed->failedImageTypeMask(), info->failedImageTypeMask());

    // Level 3 empties the new record. If both records shared their tables, the old one would lose
    // its images too.
    renamed->freeImages(3);
    EXPECT_EQ(info->imageByType(2), image);   // the old record is left as it was
    EXPECT_EQ(info->imgBaseInfo()->filePath(), kPath);
}

TEST(ZBNavFileInfo, ConcurrentStoreFreeAndRead)
{
    ZBNavFileInfo info(kPath);
    info.setImgBaseInfo(header());
    // Filled before the threads start and not changed afterwards, so the readers can index it
    // without a lock.
    std::vector<ZBImagePtr> images;
    for (int t = 1; t <= 11; ++t)
        images.push_back(imageAtScale(std::pow(0.5, t % 7)));
    std::atomic<bool> stop{false};
    std::vector<std::thread> readers;
    std::atomic<int> wrongImages{0};
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                for (ImageScaleType t = 1; t <= 11; ++t) {
                    const ZBImagePtr got = info.imageByType(t);
                    // Null is fine, because a free may have come in between. Only an image
                    // belonging to another type is an error.
                    if (got && got != images[t - 1])
                        ++wrongImages;
                }
                ImageScaleType preferred = 0;
                info.matchImageByScale(0.3, &preferred, nullptr);
            }
        });
    }
    for (int round = 0; round < 2000; ++round) {
        for (ImageScaleType t = 1; t <= 11; ++t)
            info.setImage(images[t - 1], false, t, 0);
        // Runs through levels 1, 2 and 3 in turn, so the readers meet partly filled as well as
        // empty tables.
        info.freeImages(1 + round % 3);
    }
    // Must come before the joins, as the readers loop until they see it.
    stop = true;
    for (auto &th : readers)
        th.join();
    EXPECT_EQ(wrongImages.load(), 0);
}
