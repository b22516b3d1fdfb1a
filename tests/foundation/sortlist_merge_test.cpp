#include "foundation/NavSortFileInfo.h"

#include <QRandomGenerator>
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
