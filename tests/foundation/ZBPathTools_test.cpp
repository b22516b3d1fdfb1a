/*
 * Runs the file naming, moving and emptying helpers against real temporary folders and checks what
 * is left on disk. Asking for a writable path only proposes a free name, claiming reserves one so
 * that competing threads get different files, and moving brings an existing file to a free name
 * without replacing another. Symbolic links get special care: a broken one still occupies its
 * name, and emptying a folder removes links without touching their targets. Path prefixes, folders
 * under HOME and the local disk test complete the set.
 */
#include "foundation/ZBPathTools.h"
#include "support/FoundationTestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using filetest::touch;

// A file that cannot be opened yields a marker text, so a lost file is not mistaken for an empty
// one in the comparisons.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(ZBPathTools, FreeNameTable)
{
    struct Case {
        const char *asked;
        QStringList present;
        const char *expected;
    };
    // A stem ending in an underscore and a plain number counts on from it, so photo_7 becomes
    // photo_8 and not photo_7_1. Otherwise _1 is added before the last dot, which is why a.tar.gz
    // becomes a.tar_1.gz.
    const Case cases[] = {
        {"photo.jpg", {}, "photo.jpg"},
        {"photo.jpg", {"photo.jpg"}, "photo_1.jpg"},
        {"photo.jpg", {"photo.jpg", "photo_1.jpg"}, "photo_2.jpg"},
        {"photo_7.jpg", {"photo_7.jpg"}, "photo_8.jpg"},
        {"photo_03.jpg", {"photo_03.jpg"}, "photo_03_1.jpg"},   // leading zero: not a counter
        {"photo_+3.jpg", {"photo_+3.jpg"}, "photo_+3_1.jpg"},
        {"photo_.jpg", {"photo_.jpg"}, "photo__1.jpg"},
        {"photo_3x.jpg", {"photo_3x.jpg"}, "photo_3x_1.jpg"},
        {"README", {"README"}, "README_1."},                   // the dot is written without an extension
        {"a.tar.gz", {"a.tar.gz"}, "a.tar_1.gz"},
    };
    for (const Case &c : cases) {
        // A new folder for each row keeps the files of one row from occupying names in the next.
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        for (const QString &name : c.present)
            touch(dir.filePath(name));
        const QUrl url = QUrl::fromLocalFile(dir.path());
        EXPECT_EQ(ZBPathTools::writableFilePathInDirectory(url, QString::fromUtf8(c.asked)),
                  dir.filePath(QString::fromUtf8(c.expected)))
            << c.asked;
        // Proposing creates nothing.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), c.present.size());
    }
}

TEST(ZBPathTools, FreeNameInACrowdedFolderContinuesInTheNextPass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    touch(dir.filePath(QStringLiteral("photo.jpg")));
    // Together with photo.jpg this takes 151 names, so the lowest free number is 151.
    for (int i = 1; i <= 150; ++i)
        touch(dir.filePath(QStringLiteral("photo_%1.jpg").arg(i)));
    const QUrl url = QUrl::fromLocalFile(dir.path());
    // Both 151 and 201 are free and either is accepted; repeating the call gives differing answers
    // a chance to show. Nothing is created between rounds, so the folder stays the same.
    for (int round = 0; round < 10; ++round) {
        const QString name = QFileInfo(ZBPathTools::writableFilePathInDirectory(url, QStringLiteral("photo.jpg"))).fileName();
        EXPECT_TRUE(name == QLatin1String("photo_151.jpg") || name == QLatin1String("photo_201.jpg"))
            << qPrintable(name);
    }
}

TEST(ZBPathTools, FreeNameRefusesMissingArgumentsAndNamesLeavingTheFolder)
{
    QTemporaryDir dir;
    const QUrl url = QUrl::fromLocalFile(dir.path());
    EXPECT_TRUE(ZBPathTools::writableFilePathInDirectory(QUrl(), QStringLiteral("a.jpg")).isEmpty());
    EXPECT_TRUE(ZBPathTools::writableFilePathInDirectory(url, QString()).isEmpty());
    // Joined to the folder, this name would land beside it and not inside; the bare .. below would
    // name the parent itself. An empty result is the refusal in all four calls.
    EXPECT_TRUE(ZBPathTools::writableFilePathInDirectory(url, QStringLiteral("../a.jpg")).isEmpty());
    EXPECT_TRUE(ZBPathTools::claimWritableFilePathInDirectory(url, QStringLiteral("..")).isEmpty());
}

TEST(ZBPathTools, DanglingLinkCountsAsTaken)
{
    QTemporaryDir dir;
    // The target does not exist, so QFile::exists, which follows links, would report the name as
    // free although the directory entry is there.
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dir.filePath(QStringLiteral("photo.jpg"))).constData()), 0);
    const QUrl url = QUrl::fromLocalFile(dir.path());
    // The proposal has to come first: it leaves photo_1.jpg free, so the claim can return the same
    // name. A claim made first would already have taken it.
    EXPECT_EQ(ZBPathTools::writableFilePathInDirectory(url, QStringLiteral("photo.jpg")), dir.filePath(QStringLiteral("photo_1.jpg")));
    EXPECT_EQ(ZBPathTools::claimWritableFilePathInDirectory(url, QStringLiteral("photo.jpg")), dir.filePath(QStringLiteral("photo_1.jpg")));
}

TEST(ZBPathTools, ConcurrentClaimsGetDistinctFilesAndOverwriteNothing)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString existing = dir.filePath(QStringLiteral("photo.jpg"));
    touch(existing, "original");
    const QUrl url = QUrl::fromLocalFile(dir.path());

    constexpr int kThreads = 8;
    // Sized before the threads start, so each thread writes its own element and the vector never
    // reallocates under them; no lock is needed.
    std::vector<QString> claimed(kThreads);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The index is captured by value because the loop changes it while the thread runs. The
        // rest is captured by reference and outlives the joins below.
        threads.emplace_back([&, t] {
            ready.fetch_add(1);
            // Spins until all eight threads have arrived, so that their claims overlap and compete
            // for the same names.
            while (ready.load() < kThreads) {}
            claimed[t] = ZBPathTools::claimWritableFilePathInDirectory(url, QStringLiteral("photo.jpg"));
            // Each thread writes its own number into its file. Had two received the same path, one
            // number would be lost and the content check below would fail. An empty claim is
            // skipped here and reported after the joins.
            if (!claimed[t].isEmpty()) {
                QFile f(claimed[t]);
                if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                    f.write(QByteArray::number(t));
            }
        });
    }
    // The results may be read only after the joins, which make the writes of the threads visible
    // here.
    for (std::thread &th : threads)
        th.join();

    QSet<QString> distinct;
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_FALSE(claimed[t].isEmpty());
        distinct.insert(claimed[t]);
        EXPECT_EQ(readAll(claimed[t]), QByteArray::number(t)) << "a writer's file was overwritten";
    }
    EXPECT_EQ(distinct.size(), kThreads);
    // The file that was there first must not be handed out, and its content must be unchanged.
    EXPECT_FALSE(distinct.contains(existing));
    EXPECT_EQ(readAll(existing), QByteArray("original"));
}

TEST(ZBPathTools, RenamesNeverReplace)
{
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("a.tmp")), b = dir.filePath(QStringLiteral("photo.jpg"));
    touch(a, "new");
    touch(b, "old");
    // A refused rename has to leave both sides alone: the target keeps its old content and the
    // source still exists.
    EXPECT_FALSE(ZBPathTools::renameNoReplace(a, b));
    EXPECT_EQ(readAll(b), QByteArray("old"));
    EXPECT_TRUE(QFile::exists(a));

    // The same source, still in place after the refusal, now goes to the next free name, since
    // photo.jpg is taken.
    const QString moved = ZBPathTools::moveFileToWritableFilePathInDirectory(a, QUrl::fromLocalFile(dir.path()),
                                                                             QStringLiteral("photo.jpg"));
    EXPECT_EQ(moved, dir.filePath(QStringLiteral("photo_1.jpg")));
    EXPECT_EQ(readAll(moved), QByteArray("new"));
    EXPECT_EQ(readAll(b), QByteArray("old"));
    EXPECT_FALSE(QFile::exists(a));
}

TEST(ZBPathTools, EmptyingAFolderNeverFollowsLinks)
{
    // One folder is emptied; the other holds files that can be reached from it through links alone
    // and must survive.
    QTemporaryDir outside, dir;
    ASSERT_TRUE(outside.isValid() && dir.isValid());
    touch(outside.filePath(QStringLiteral("keep.jpg")), "keep");
    QDir().mkpath(outside.filePath(QStringLiteral("sub")));
    touch(outside.filePath(QStringLiteral("sub/keep2.jpg")));

    touch(dir.filePath(QStringLiteral("a.jpg")));
    touch(dir.filePath(QStringLiteral(".hidden")));
    QDir().mkpath(dir.filePath(QStringLiteral("nested/deeper")));
    touch(dir.filePath(QStringLiteral("nested/deeper/.x")));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("link"))).constData()), 0);
    // A second link sits one level down, because the recursion could follow a link there even if
    // the top level did not.
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(),
                        QFile::encodeName(dir.filePath(QStringLiteral("nested/inner-link"))).constData()), 0);

    ZBPathTools::removeAllFilesUnderDirectory(QUrl::fromLocalFile(dir.path()));

    // The hidden file directly in the folder stays, while the nested tree goes together with its
    // own hidden .x. The System filter is needed for broken links to be listed as well.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral(".hidden")});
    EXPECT_EQ(readAll(outside.filePath(QStringLiteral("keep.jpg"))), QByteArray("keep"));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("sub/keep2.jpg"))));

    // A folder given as a link is not emptied through it.
    const QString linkToOutside = dir.filePath(QStringLiteral("again"));
    ASSERT_EQ(::symlink(QFile::encodeName(outside.path()).constData(), QFile::encodeName(linkToOutside).constData()), 0);
    ZBPathTools::removeAllFilesUnderDirectory(QUrl::fromLocalFile(linkToOutside));
    EXPECT_TRUE(QFile::exists(outside.filePath(QStringLiteral("keep.jpg"))));
    ZBPathTools::removeAllFilesUnderDirectory(QUrl());   // harmless
}

TEST(ZBPathTools, PathPrefixTable)
{
    struct Case { const char *path; const char *prefix; bool expected; };
    // The prefix has to end at a component boundary, so /a/b covers /a/b/c and itself but not
    // /a/bc. Case counts, and the root covers /x/y.
    const Case cases[] = {
        {"/a/bc", "/a/b", false}, {"/a/b/c", "/a/b", true}, {"/a/b", "/a/b", true},
        {"/x/y", "/", true}, {"/A/b", "/a", false}, {"/a", "/a/b", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZBPathTools::isPath(QString::fromUtf8(c.path), QString::fromUtf8(c.prefix)), c.expected)
            << c.path << " " << c.prefix;
}

TEST(ZBPathTools, UserDataDirectory)
{
    QTemporaryDir home;
    // HOME belongs to the whole process, so the old value is kept and put back for later tests.
    // The checks in between are EXPECT ones, which do not leave the function, so the last line is
    // reached.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    EXPECT_EQ(ZBPathTools::userDataDirectoryWithSubDir(QString()), home.path());
    // Neither x nor x/y exists yet, so the call has to create both levels.
    const QString made = ZBPathTools::userDataDirectoryWithSubDir(QStringLiteral("x/y"));
    EXPECT_EQ(made, home.path() + QStringLiteral("/x/y"));
    EXPECT_TRUE(QFileInfo(made).isDir());
    // A regular file already holds this name, so no folder can be made there and the result is
    // empty.
    touch(home.filePath(QStringLiteral("file")));
    EXPECT_TRUE(ZBPathTools::userDataDirectoryWithSubDir(QStringLiteral("file")).isEmpty());
    qputenv("HOME", oldHome);
}

TEST(ZBPathTools, LocalDiskTest)
{
    QTemporaryDir dir;
    // An empty URL and a path that does not exist both give false.
    EXPECT_FALSE(ZBPathTools::isFileOnLocalDisk(QUrl()));
    EXPECT_FALSE(ZBPathTools::isFileOnLocalDisk(QUrl::fromLocalFile(QStringLiteral("/nonexistent/x/y"))));
}
