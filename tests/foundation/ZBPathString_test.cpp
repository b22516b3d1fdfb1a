/*
 * Exercises path values in three relations that have to agree: exact equality with its hash, a
 * case-blind numeric order that the exact string makes total, and precomputed name keys that sort
 * the same way. Tables supply fixed inputs with known results, while the two tests that draw
 * random input seed their generators with constants, so a failing run can be repeated. The rest
 * covers splitting a path, turning it into a file URL, the memory marker and the modification
 * date, which is read from disk.
 */
#include "foundation/ZBPathString.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// Reduces a difference or comparison result to -1, 0 or 1, so that two results can be matched by
// sign alone: sgn(-7) is 0 - 1 = -1.
int sgn(int v) { return (v > 0) - (v < 0); }

} // namespace

TEST(ZBPathString, IdentityIsExactAndIgnoresTheDirectoryFlag)
{
    const ZBPathString upper(QStringLiteral("/Pics/A.JPG"));
    const ZBPathString lower(QStringLiteral("/pics/a.jpg"));
    EXPECT_NE(upper, lower);
    EXPECT_FALSE(upper.isEqual(QStringLiteral("/PICS/a.jpg")));
    EXPECT_TRUE(lower.isEqual(QStringLiteral("/pics/a.jpg")));

    // The second argument is the directory flag. Equality ignores it, so the hash has to ignore it
    // too, or a hash table could miss a key that compares equal.
    const ZBPathString asFolder(QStringLiteral("/pics/a.jpg"), true);
    EXPECT_EQ(lower, asFolder);
    EXPECT_EQ(qHash(lower), qHash(asFolder));

    // The two spellings fill two slots, and looking up the flagged value lands on the slot of its
    // unflagged twin, giving 2.
    QHash<ZBPathString, int> table;
    table.insert(upper, 1);
    table.insert(lower, 2);
    EXPECT_EQ(table.size(), 2);
    EXPECT_EQ(table.value(asFolder), 2);
}

TEST(ZBPathString, CompareTable)
{
    struct Case { const char *a; const char *b; int expected; };
    // The parent folder decides before the name. In the row with img10 and img1a the runs 10 and 1
    // are compared as numbers, giving 1, where comparing the characters 0 and a would give -1.
    const Case cases[] = {
        {"/x/img2.jpg", "/x/img10.jpg", -1},
        {"a2.jpg", "a10.jpg", -1},
        {"a10.jpg", "B1.jpg", -1},
        {"a2.jpg", "B1.jpg", -1},
        {"/a/z.jpg", "/a/b/a.jpg", -1},       // parent /a before /a/b
        {"/b/a.jpg", "/a/b/a.jpg", 1},
        {"/p/IMG1.jpg", "/p/img2.jpg", -1},    // case ignored before the tie-break
        {"/p/A.jpg", "/p/a.jpg", -1},          // exact string breaks the tie
        {"/p/img02.jpg", "/p/img2.jpg", -1},   // equal numbers, then exact string
        {"/p/a.jpg", "/p/a.jpg", 0},
        {"/p/x9", "/p/x10", -1},
        {"/p/x", "/p/x1", -1},
        {"/p/img10.jpg", "/p/img1a.jpg", 1},   // a difference inside a digit run compares the whole run
        {"/p/a01b.jpg", "/p/a1c.jpg", -1},
    };
    for (const Case &c : cases) {
        const ZBPathString a(QString::fromUtf8(c.a)), b(QString::fromUtf8(c.b));
        EXPECT_EQ(a.compare(b), c.expected) << c.a << " vs " << c.b;
        // Swapping the operands must flip the sign, which sorting relies on; a tie stays 0.
        EXPECT_EQ(b.compare(a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(ZBPathString, OrderIsTotalWhateverTheInputOrder)
{
    // The list holds near ties on purpose: names differing in case alone, a02 beside a2, and the
    // folders /a and /A. Without the exact tie-break their relative place would be undefined.
    QList<ZBPathString> paths;
    for (const char *p : {"/a/B1.jpg", "/a/a10.jpg", "/a/a2.jpg", "/a/A2.jpg", "/a/b/x.jpg", "/a/a02.jpg",
                          "/A/a.jpg", "/a/b.jpg", "/a/B.jpg"})
        paths.append(ZBPathString(QString::fromUtf8(p)));
    QList<ZBPathString> sorted = paths;
    std::sort(sorted.begin(), sorted.end());
    // Every pair is strictly ordered, and the order is transitive.
    for (qsizetype i = 0; i + 1 < sorted.size(); ++i)
        EXPECT_LT(sorted[i].compare(sorted[i + 1]), 0) << qPrintable(sorted[i].path());
    std::mt19937 rng(7);
    // std::sort is not stable, so two different paths that compared as equal could change places
    // between rounds and break the match.
    for (int round = 0; round < 20; ++round) {
        QList<ZBPathString> shuffled = paths;
        std::shuffle(shuffled.begin(), shuffled.end(), rng);
        std::sort(shuffled.begin(), shuffled.end());
        EXPECT_EQ(shuffled, sorted);
    }
    // Checks all pairs, not just neighbours: positions 2 and 5 must give sgn(2 - 5) = -1, and a
    // path against itself 0.
    for (qsizetype i = 0; i < sorted.size(); ++i)
        for (qsizetype j = 0; j < sorted.size(); ++j)
            EXPECT_EQ(sgn(sorted[i].compare(sorted[j])), sgn(int(i) - int(j)));
}

TEST(ZBPathString, PathComponentStrings)
{
    struct Case { const char *path; const char *parent; const char *last; };
    // A trailing slash does not count as a component, the root is its own parent and its own last
    // part, and a bare name has an empty parent.
    const Case cases[] = {
        {"/a/b/c.jpg", "/a/b", "c.jpg"}, {"/a", "/", "a"}, {"a.jpg", "", "a.jpg"},
        {"/", "/", "/"}, {"/a/b/", "/a", "b"}, {"a/b", "a", "b"}, {"", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ZBPathString::stringByDeletingLastPathComponent(QString::fromUtf8(c.path)), QString::fromUtf8(c.parent))
            << c.path;
        EXPECT_EQ(ZBPathString::lastPathComponent(QString::fromUtf8(c.path)), QString::fromUtf8(c.last)) << c.path;
    }
}

TEST(ZBPathString, ParentDirectoryAndUrl)
{
    const ZBPathString parent = ZBPathString(QStringLiteral("/a/b/c.jpg")).parentDirectory();
    EXPECT_EQ(parent.path(), QStringLiteral("/a/b"));
    // path() has no trailing slash but the URL does, so the returned value has to carry the fact
    // that it names a folder.
    EXPECT_EQ(parent.filePathURL().toString(), QStringLiteral("file:///a/b/"));   // folder URL
    EXPECT_EQ(ZBPathString(QStringLiteral("/a/b/c.jpg")).filePathURL().toString(), QStringLiteral("file:///a/b/c.jpg"));
    EXPECT_EQ(ZBPathString(QStringLiteral("/a")).parentDirectory().path(), QStringLiteral("/"));
}

TEST(ZBPathString, MemoryMarkerIsExact)
{
    EXPECT_TRUE(ZBPathString::memoryFilePathString().isMemoryFilePathString());
    const ZBPathString shouted(QStringLiteral("$MEMORYFILE$"));
    EXPECT_FALSE(shouted.isMemoryFilePathString());
    EXPECT_NE(shouted, ZBPathString::memoryFilePathString());
}

TEST(ZBPathString, DateModifiedReadsTheFileNow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("f.jpg"));
    // A path with no file behind it yields an empty optional, not a default date.
    EXPECT_FALSE(ZBPathString(path).dateModified().has_value());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const auto date = ZBPathString(path).dateModified();
    ASSERT_TRUE(date.has_value());
    // The minute of tolerance absorbs coarse file times and a slow run.
    EXPECT_NEAR(date->timeIntervalSince1970(), double(QDateTime::currentSecsSinceEpoch()), 60.0);
}

// Sorts and merges compare names by a coded start first: over names built
// from letters of both cases, digit runs (leading zeros, long runs, runs past
// the coded start), punctuation and characters outside ASCII, the keys must
// order every pair exactly as the character walk does.
TEST(ZBPathString, CodedKeysOrderLikeTheCharacterWalk)
{
    // U+212A is the Kelvin sign, whose lower-case form is the ASCII letter k, so ignoring case can
    // cross the ASCII boundary.
    const QStringList pieces{QStringLiteral("img"), QStringLiteral("IMG"), QStringLiteral("_"),
                             QStringLiteral("-"), QStringLiteral("."), QStringLiteral("jpg"),
                             QStringLiteral("a"), QStringLiteral("Z"), QStringLiteral(":"),
                             QStringLiteral("\u00e9"), QStringLiteral("\u00c4"), QStringLiteral("\u212a"),
                             QStringLiteral(" "), QStringLiteral("~")};
    std::mt19937 rng(19);
    auto digits = [&] {
        // About one run in fifty may reach 300 digits, too long for a built-in integer; the others
        // stop at 12.
        const int length = std::uniform_int_distribution<int>(1, rng() % 50 == 0 ? 300 : 12)(rng);
        QString run;
        // The first three digits each get an extra one-in-three chance of being 0, so that pairs
        // such as 007 and 7 turn up often.
        for (int i = 0; i < length; ++i)
            run += QChar(u'0' + (i < 3 && rng() % 3 == 0 ? 0 : int(rng() % 10)));
        return run;
    };
    // With zero parts the name is just the start, so empty names and identical pairs occur as
    // well. Neighbouring digit runs join into one longer run.
    auto name = [&](const QString &start) {
        QString n = start;
        const int parts = std::uniform_int_distribution<int>(0, 6)(rng);
        for (int i = 0; i < parts; ++i)
            n += rng() % 3 == 0 ? digits() : pieces[int(rng() % pieces.size())];
        return n;
    };
    // For img02 and img2 the walk returns 0, and the exact comparison then puts img02 first.
    auto reference = [](const QString &a, const QString &b) {
        const int r = ZBPathString::compareCaseInsensitiveNumeric(a, b);
        if (r != 0)
            return r;
        return sgn(QStringView(a).compare(QStringView(b), Qt::CaseSensitive));
    };
    for (int i = 0; i < 40000; ++i) {
        // Half the pairs share a start of up to 20 characters.
        const QString start = i % 2 ? name(QString()).left(int(rng() % 21)) : QString();
        const QString a = name(start), b = name(start);
        // Both paths get the same folder, which leaves the name alone to decide, as in the
        // reference.
        const QString pa = QStringLiteral("/f/") + a, pb = QStringLiteral("/f/") + b;
        const int got = sgn(ZBPathString::compareNameKeys(ZBPathString::nameKey(pa), ZBPathString::nameKey(pb)));
        ASSERT_EQ(got, reference(a, b)) << qPrintable(a) << " vs " << qPrintable(b);
    }
}
