/*
 * Exercises a list of paths that keeps an ordered array beside a lookup from path to record, with
 * the records caching file dates. Each way of changing the list is tried: building, sorting,
 * inserting, removing and renaming. The resulting order is compared with literal lists, and after
 * structural changes a helper checks that both containers still agree. Date tests use real files
 * in a temporary directory, while the others need only path strings. The rename rules are also
 * tested on a plain hash table, and the date cache is read from several threads at once.
 */
#include "foundation/NavSortFileInfo.h"
#include "foundation/ZBRenameMap.h"
#include "platform/OperationQueue.h"
#include "support/FoundationTestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

QList<ZBPathString> paths(std::initializer_list<const char *> list)
{
    QList<ZBPathString> out;
    for (const char *p : list)
        out.append(ZBPathString(QString::fromUtf8(p)));
    return out;
}

QStringList names(const QList<ZBPathString> &list)
{
    QStringList out;
    for (const ZBPathString &p : list)
        out.append(p.path());
    return out;
}

// The file is written before its time is set, because a later write would replace the chosen time
// with the current one.
void makeFile(const QString &path, qint64 sec, qint64 nsec = 0)
{
    filetest::touch(path);
    filetest::setMtime(path, sec, nsec);
}

// The list's array and dictionary hold the same paths, each once.
void expectConsistent(const NavSortFileInfoList &list)
{
    const QList<ZBPathString> &order = list.sortedFilePaths();
    // Equal sizes, no repeats and a successful lookup for each path together prove that neither
    // container holds an entry the other lacks.
    EXPECT_EQ(order.size(), list.dictFileInfos().size());
    QSet<ZBPathString> seen;
    for (const ZBPathString &p : order) {
        EXPECT_FALSE(seen.contains(p)) << qPrintable(p.path());
        seen.insert(p);
        const NavSortFileInfoPtr info = list.sortFileInfoByFilePath(p);
        // A fatal assertion leaves only this helper, which avoids the null dereference below; the
        // calling test carries on.
        ASSERT_TRUE(info) << qPrintable(p.path());
        EXPECT_EQ(info->filePath(), p);
    }
}

// Carries nothing but the cancel flag; the sort tests pass it in without ever running it, so the
// body can stay empty.
class SetCancelled : public Operation {
protected:
    void main() override {}
};

} // namespace

TEST(NavSortFileInfoList, BuildKeepsOrderAndDropsExactDuplicates)
{
    // The second a.jpg is dropped and the first keeps its place. B.jpg stays beside b.jpg because
    // paths are compared with case.
    const NavSortFileInfoList list(paths({"/p/b.jpg", "/p/a.jpg", "/p/B.jpg", "/p/a.jpg"}));
    EXPECT_EQ(names(list.sortedFilePaths()), QStringList({"/p/b.jpg", "/p/a.jpg", "/p/B.jpg"}));
    expectConsistent(list);
}

TEST(NavSortFileInfoList, ByNameTable)
{
    const QList<ZBPathString> input = paths({"/x/B1.jpg", "/x/a10.jpg", "/x/y/c.jpg", "/x/a2.jpg", "/w/z.jpg"});
    struct Case { SortType type; QStringList expected; };
    // Type 1 sorts names ascending, ignoring case and reading digits as numbers, so a2 comes
    // before a10 and both before B1. Adding 0x1000 reverses the order: 4097 is 0x1001. Types 0 and
    // 3 leave the input order alone, and the reverse bit does not change that.
    const Case cases[] = {
        {1, {"/w/z.jpg", "/x/a2.jpg", "/x/a10.jpg", "/x/B1.jpg", "/x/y/c.jpg"}},
        {4097, {"/x/y/c.jpg", "/x/B1.jpg", "/x/a10.jpg", "/x/a2.jpg", "/w/z.jpg"}},
        {0, names(input)},
        {3, names(input)},
        {0x1003, names(input)},
        {0x1000, names(input)},
    };
    for (const Case &c : cases) {
        NavSortFileInfoList list(input);
        EXPECT_EQ(names(list.sortFilesByType(c.type)), c.expected) << c.type;
        // The sort has to store the new order as well as return it.
        EXPECT_EQ(names(list.sortedFilePaths()), c.expected) << c.type;
    }
}

TEST(NavSortFileInfoList, ByDateWithNameTieBreakAndUnreadableDates)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.jpg")), b = dir.filePath(QStringLiteral("b.jpg"));
    const QString c = dir.filePath(QStringLiteral("c.jpg")), d = dir.filePath(QStringLiteral("d.jpg"));
    makeFile(a, 2000, 500);
    makeFile(b, 2000, 100);   // same second, earlier
    makeFile(c, 1000);
    makeFile(d, 2000, 100);   // equal to b: by name
    const QString gone1 = dir.filePath(QStringLiteral("gone2.jpg")), gone2 = dir.filePath(QStringLiteral("gone10.jpg"));

    NavSortFileInfoList list;
    // The second argument is the sort type, here 2 for ascending date, so the appended paths
    // arrive already sorted.
    list.appendFilePaths({ZBPathString(a), ZBPathString(gone1), ZBPathString(b), ZBPathString(c), ZBPathString(d),
                          ZBPathString(gone2)},
                         2);
    // Files without a readable date come first, ordered by name with 2 before 10. Then come c at
    // 1000 s, b and d at 2000 s plus 100 ns, and a at plus 500 ns.
    EXPECT_EQ(names(list.sortedFilePaths()), QStringList({gone1, gone2, c, b, d, a}));
    EXPECT_EQ(list.sortFileInfoByFilePath(ZBPathString(gone1))->fileModificationDate(), ZBFileDate{});

    // 4098 is 0x1002. The reversal covers the ties as well, so d now precedes b and gone10
    // precedes gone2.
    EXPECT_EQ(names(list.sortFilesByType(4098)), QStringList({a, d, b, c, gone2, gone1}));

    // Dates are cached: a later change on disk keeps the file's place until its record is replaced.
    makeFile(c, 3000);
    EXPECT_EQ(names(list.sortFilesByType(2)), QStringList({gone1, gone2, c, b, d, a}));
    // The path is already listed, so it is not moved; the call only gives it a new record, whose
    // date is then read afresh as 3000.
    list.insertToFiles(ZBPathString(c), ZBPathString());
    EXPECT_EQ(names(list.sortFilesByType(2)), QStringList({gone1, gone2, b, d, a, c}));
}

TEST(NavSortFileInfoList, CancelledDateSortGivesNothing)
{
    const QList<ZBPathString> input = paths({"/p/b.jpg", "/p/a.jpg"});
    SetCancelled op;
    op.cancel();
    EXPECT_FALSE(NavSortFileInfoList::sortFiles(input, 2, {}, &op).has_value());
    // A name sort reads no dates, but it honours the cancelled operation too.
    EXPECT_FALSE(NavSortFileInfoList::sortFiles(input, 1, {}, &op).has_value());
    SetCancelled live;
    EXPECT_EQ(names(*NavSortFileInfoList::sortFiles(input, 1, {}, &live)), QStringList({"/p/a.jpg", "/p/b.jpg"}));
    EXPECT_EQ(names(*NavSortFileInfoList::sortFiles(input, 1, {}, nullptr)), QStringList({"/p/a.jpg", "/p/b.jpg"}));
}

TEST(NavSortFileInfoList, InsertAndRemove)
{
    NavSortFileInfoList list(paths({"/p/a", "/p/b", "/p/c"}));
    // Taken before the inserts, so that re-inserting /p/b can be seen to swap its record.
    const NavSortFileInfoPtr oldRecord = list.sortFileInfoByFilePath(ZBPathString(QStringLiteral("/p/b")));
    struct Case { const char *path; const char *anchor; qsizetype index; };
    // The cases run in turn on one list, so each index depends on those before it. After x the
    // list is a, x, b, c; y then goes after c at 4, and z at the end at 5.
    const Case cases[] = {
        {"/p/b", "/p/a", 1},      // present: stays, returns its index
        {"/p/x", "/p/a", 1},      // after the anchor
        {"/p/y", "/p/c", 4},      // anchor last: appended
        {"/p/z", "/p/none", 5},   // anchor absent: appended
    };
    for (const Case &c : cases)
        EXPECT_EQ(list.insertToFiles(ZBPathString(QString::fromUtf8(c.path)), ZBPathString(QString::fromUtf8(c.anchor))),
                  c.index) << c.path;
    EXPECT_EQ(names(list.sortedFilePaths()), QStringList({"/p/a", "/p/x", "/p/b", "/p/c", "/p/y", "/p/z"}));
    EXPECT_NE(list.sortFileInfoByFilePath(ZBPathString(QStringLiteral("/p/b"))), oldRecord);   // record made afresh
    expectConsistent(list);

    // Nothing matches, since /p/A differs from /p/a in case, so the result is false and the list
    // is unchanged.
    EXPECT_FALSE(list.removeFromFiles(paths({"/p/none", "/p/A"})));
    EXPECT_EQ(list.count(), 6);
    // One match is enough for true; the absent path among the others is skipped.
    EXPECT_TRUE(list.removeFromFiles(paths({"/p/x", "/p/none", "/p/z"})));
    EXPECT_EQ(names(list.sortedFilePaths()), QStringList({"/p/a", "/p/b", "/p/c", "/p/y"}));
    expectConsistent(list);
}

TEST(NavSortFileInfoList, RenameIsTwoPhaseInEitherIterationOrder)
{
    const ZBPathString f(QStringLiteral("/p/f")), p(QStringLiteral("/p/p")), q(QStringLiteral("/p/q"));
    // Both insertion orders of the map, so both iteration orders are exercised.
    ZBPathRenameMap forward;
    forward.insert(f, p);
    forward.insert(p, q);
    ZBPathRenameMap backward;
    backward.insert(p, q);
    backward.insert(f, p);
    for (const ZBPathRenameMap &map : {forward, backward}) {
        NavSortFileInfoList list(QList<ZBPathString>{f, p});
        EXPECT_TRUE(list.renameForFiles(map));
        // Applied one pair at a time in the order f to p, p to q, the first entry would travel on
        // to q and collide with the second. Both new names must be worked out from the old ones.
        EXPECT_EQ(list.sortedFilePaths(), (QList<ZBPathString>{p, q}));
        expectConsistent(list);
        EXPECT_FALSE(list.sortFileInfoByFilePath(f));
    }
}

TEST(NavSortFileInfoList, RenameKeepsPlacesAndEachPathOnce)
{
    NavSortFileInfoList list(paths({"/p/a", "/p/b", "/p/c"}));
    // Sorted first, to show that a rename does not sort again: zz stays at the front, where a was.
    list.sortFilesByType(1);
    const NavSortFileInfoPtr untouched = list.sortFileInfoByFilePath(ZBPathString(QStringLiteral("/p/b")));
    ZBPathRenameMap map;
    map.insert(ZBPathString(QStringLiteral("/p/a")), ZBPathString(QStringLiteral("/p/zz")));   // would sort last
    map.insert(ZBPathString(QStringLiteral("/p/none")), ZBPathString(QStringLiteral("/p/n2")));
    EXPECT_TRUE(list.renameForFiles(map));
    EXPECT_EQ(names(list.sortedFilePaths()), QStringList({"/p/zz", "/p/b", "/p/c"}));
    EXPECT_EQ(list.sortFileInfoByFilePath(ZBPathString(QStringLiteral("/p/b"))), untouched);
    expectConsistent(list);

    // Onto a name another (unrenamed) entry holds: one entry remains, at the renamed one's place.
    ZBPathRenameMap onto;
    // The list is zz, b, c. Renaming c to zz removes the old zz at the front and leaves the
    // renamed entry after b.
    onto.insert(ZBPathString(QStringLiteral("/p/c")), ZBPathString(QStringLiteral("/p/zz")));
    EXPECT_TRUE(list.renameForFiles(onto));
    EXPECT_EQ(names(list.sortedFilePaths()), QStringList({"/p/b", "/p/zz"}));
    expectConsistent(list);

    ZBPathRenameMap none;
    none.insert(ZBPathString(QStringLiteral("/p/none")), ZBPathString(QStringLiteral("/p/x")));
    EXPECT_FALSE(list.renameForFiles(none));
}

TEST(ZBRenameMap, TableSwapKeepsEveryValue)
{
    QHash<ZBPathString, int> table{{ZBPathString(QStringLiteral("/a")), 1}, {ZBPathString(QStringLiteral("/b")), 2},
                                   {ZBPathString(QStringLiteral("/c")), 3}};
    ZBPathRenameMap swap;
    swap.insert(ZBPathString(QStringLiteral("/a")), ZBPathString(QStringLiteral("/b")));
    swap.insert(ZBPathString(QStringLiteral("/b")), ZBPathString(QStringLiteral("/a")));
    swap.insert(ZBPathString(QStringLiteral("/missing")), ZBPathString(QStringLiteral("/c")));
    // Only the two keys present in the table count as moved. The absent source must not disturb
    // /c, although that is its target.
    EXPECT_EQ(ZBRenameMap::applyToTable(table, swap), 2);
    EXPECT_EQ(table.size(), 3);
    EXPECT_EQ(table.value(ZBPathString(QStringLiteral("/b"))), 1);
    EXPECT_EQ(table.value(ZBPathString(QStringLiteral("/a"))), 2);
    EXPECT_EQ(table.value(ZBPathString(QStringLiteral("/c"))), 3);
}

TEST(NavSortFileInfo, DateIsReadOnceAcrossThreads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("a.jpg"));
    makeFile(path, 5000, 42);
    NavSortFileInfoList list(QList<ZBPathString>{ZBPathString(path)});
    // Copied before any date is read, so a date cached through the copy can be visible in the
    // original only if they share the record.
    NavSortFileInfoList copy(list);
    std::vector<std::thread> threads;
    std::vector<ZBFileDate> seen(8);
    // Each thread writes its own element of a vector sized beforehand, so the results need no
    // lock. The index is captured by value because the loop goes on changing it.
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] { seen[t] = copy.sortFileInfoByFilePath(ZBPathString(path))->fileModificationDate(); });
    for (auto &th : threads)
        th.join();
    for (const ZBFileDate &d : seen)
        EXPECT_EQ(d, (ZBFileDate{5000, 42}));
    // The copy shares the record: the cached date stays after the file changes.
    makeFile(path, 9000);
    EXPECT_EQ(list.sortFileInfoByFilePath(ZBPathString(path))->fileModificationDate(), (ZBFileDate{5000, 42}));
}
