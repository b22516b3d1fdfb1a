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
