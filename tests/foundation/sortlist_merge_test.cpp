#include "foundation/NavSortFileInfo.h"

#include <QRandomGenerator>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Appending batch after batch to a sorted list must give the very order a
// sort of everything at once gives, for every sort type.
TEST(SortListMerge, BatchedAppendsEqualOneFullSort)
{
    QList<ZBPathString> all;
    for (int i = 0; i < 300; ++i)
        all.append(ZBPathString(QStringLiteral("/p/%1/img%2.JPG").arg(i % 3 ? QStringLiteral("a") : QStringLiteral("B")).arg(i * 7 % 113)));
    all.append(ZBPathString(QStringLiteral("/p/a/img1.jpg")));
    all.append(ZBPathString(QStringLiteral("/p/a/IMG1.jpg")));
    QRandomGenerator rng(5);
    for (SortType type : {SortType(1), SortType(4097), SortType(2), SortType(4098)}) {
        QList<ZBPathString> shuffled = all;
        for (qsizetype i = shuffled.size() - 1; i > 0; --i)
            shuffled.swapItemsAt(i, rng.bounded(int(i + 1)));
        NavSortFileInfoList batched;
        for (qsizetype i = 0; i < shuffled.size(); i += 37)
            batched.appendFilePaths(shuffled.mid(i, 37), type);
        NavSortFileInfoList once;
        once.appendFilePaths(shuffled, type);
        EXPECT_EQ(batched.sortedFilePaths(), once.sortedFilePaths()) << type;
    }
}

// The list keeps what it learnt of its sorted paths from one merge to the
// next: a copy held between batches (as the viewer holds each delivered list),
// a removal, a rename or a re-sort in between must neither change the copy nor
// put the next batch out of place.
TEST(SortListMerge, CopiesAndEditsBetweenBatchesKeepBothListsRight)
{
    auto path = [](int i) { return ZBPathString(QStringLiteral("/p/img%1.jpg").arg(i * 37 % 101)); };
    NavSortFileInfoList list;
    QList<NavSortFileInfoList> held;
    QList<QList<ZBPathString>> heldPaths;
    QList<ZBPathString> expected;
    for (int batch = 0; batch < 10; ++batch) {
        QList<ZBPathString> paths;
        for (int i = batch * 10; i < batch * 10 + 10; ++i)
            paths.append(path(i));
        list.appendFilePaths(paths, 1);
        expected.append(paths);
        if (batch == 3) {
            list.removeFromFiles({path(5)});
            expected.removeAll(path(5));
        }
        if (batch == 5) {
            list.renameForFiles({{path(12), ZBPathString(QStringLiteral("/p/zz.jpg"))}});
            expected.replace(expected.indexOf(path(12)), ZBPathString(QStringLiteral("/p/zz.jpg")));
            list.sortFilesByType(4097);
            list.sortFilesByType(1);
        }
        held.append(list);
        heldPaths.append(list.sortedFilePaths());
        if (batch == 7)
            held[6].appendFilePaths({ZBPathString(QStringLiteral("/p/a.jpg"))}, 1);
    }
    NavSortFileInfoList once;
    once.appendFilePaths(expected, 1);
    EXPECT_EQ(list.sortedFilePaths(), once.sortedFilePaths());
    for (qsizetype i = 0; i < held.size(); ++i) {
        if (i != 6) {
            EXPECT_EQ(held[i].sortedFilePaths(), heldPaths[i]) << i;
        }
    }
    QList<ZBPathString> sixth = heldPaths[6];
    sixth.prepend(ZBPathString(QStringLiteral("/p/a.jpg")));
    EXPECT_EQ(held[6].sortedFilePaths(), sixth);
}

// A list held beside a growing one (as the viewer holds the search's list)
// follows each batch by moving its own paths: it equals the grown list every
// time, shares its records, and shares neither table with it, so the next
// batch copies nothing. A held list that went its own way becomes a copy.
TEST(SortListMerge, AHeldListFollowsEachBatchWithoutSharingTheTable)
{
    QList<ZBPathString> all;
    for (int i = 0; i < 400; ++i)
        all.append(ZBPathString(QStringLiteral("/p/%1/IMG_%2.jpg").arg(i % 4 ? QStringLiteral("a") : QStringLiteral("b")).arg(i * 53 % 400)));
    for (SortType type : {SortType(1), SortType(4097), SortType(0)}) {
        NavSortFileInfoList grown(all.mid(0, 1));
        grown.sortFilesByType(type);
        NavSortFileInfoList held = grown;
        for (qsizetype i = 1; i < all.size(); i += 50) {
            const QList<NavSortFileInfoPtr> added = grown.appendFilePaths(all.mid(i, 50), type);
            ASSERT_TRUE(held.followMerged(grown, added)) << type << " at " << i;
            ASSERT_EQ(held.sortedFilePaths(), grown.sortedFilePaths()) << type << " at " << i;
            EXPECT_TRUE(grown.sortedFilePaths().isDetached()) << "the grown list's table is its own";
            EXPECT_TRUE(held.sortedFilePaths().isDetached());
            for (const NavSortFileInfoPtr &info : added)
                EXPECT_EQ(held.sortFileInfoByFilePath(info->filePath()), info) << "records (and dates) are shared";
        }
        EXPECT_EQ(held.dictFileInfos().size(), all.size());
    }

    // Gone their own ways: one path fewer, one path more, another order, a
    // batch that was not the one merged. Each ends as a copy of the grown list.
    const QList<ZBPathString> start = all.mid(0, 20);
    struct Case {
        const char *name;
        std::function<void(NavSortFileInfoList &)> diverge;
    };
    const Case cases[] = {
        {"removed", [&](NavSortFileInfoList &l) { l.removeFromFiles({start[3]}); }},
        {"extra", [](NavSortFileInfoList &l) { l.appendFilePaths({ZBPathString(QStringLiteral("/p/a/x.jpg"))}, 1); }},
        {"order", [](NavSortFileInfoList &l) { l.sortFilesByType(4097); }},
        {"swapped", [&](NavSortFileInfoList &l) {
             l.removeFromFiles({start[3]});
             l.appendFilePaths({ZBPathString(QStringLiteral("/p/a/x.jpg"))}, 1);
         }},
    };
    for (const Case &c : cases) {
        NavSortFileInfoList grown(start);
        grown.sortFilesByType(1);
        NavSortFileInfoList held = grown;
        c.diverge(held);
        const QList<NavSortFileInfoPtr> added = grown.appendFilePaths(all.mid(20, 30), 1);
        EXPECT_FALSE(held.followMerged(grown, added)) << c.name;
        EXPECT_EQ(held.sortedFilePaths(), grown.sortedFilePaths()) << c.name;
        EXPECT_EQ(held.dictFileInfos().size(), grown.dictFileInfos().size()) << c.name;
    }
}

TEST(SortListMerge, AnInsertedFileIsSortedInAtTheNextAppend)
{
    NavSortFileInfoList list(QList<ZBPathString>{ZBPathString(QStringLiteral("/f/b.jpg")), ZBPathString(QStringLiteral("/f/d.jpg"))});
    list.sortFilesByType(1);
    list.insertToFiles(ZBPathString(QStringLiteral("/f/a.jpg")), ZBPathString(QStringLiteral("/f/b.jpg")));
    list.appendFilePaths({ZBPathString(QStringLiteral("/f/c.jpg"))}, 1);
    const QList<ZBPathString> expected{ZBPathString(QStringLiteral("/f/a.jpg")), ZBPathString(QStringLiteral("/f/b.jpg")),
                                       ZBPathString(QStringLiteral("/f/c.jpg")), ZBPathString(QStringLiteral("/f/d.jpg"))};
    EXPECT_EQ(list.sortedFilePaths(), expected);
}

} // namespace
