/*
 * Checks where TemporaryFolder puts its folders, which requests it refuses, and what emptying them
 * leaves alone. The tests work on the real file system: a fresh QTemporaryDir holds both the root
 * path and a separate data path, and results are read back with lstat and QDir. A refusal shows as
 * an empty string, so the tests look for that and not for an error code.
 */
#include "shell/TemporaryFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("x");
}

// Uses lstat, so a symbolic link would report its own mode and not its target's. The mask drops
// the file type bits, which lets the result be compared with plain permissions such as 0700.
mode_t modeOf(const QString &path)
{
    struct stat st;
    EXPECT_EQ(lstat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mode & 0777;
}

TEST(TemporaryFolder, PrivateRootAndSubfoldersMadeOnce)
{
    QTemporaryDir base;
    // The parent "run" does not exist yet, so root() has to create the whole path.
    TemporaryFolder tmp(base.filePath(QStringLiteral("run/vitrine")), base.filePath(QStringLiteral("data")));
    const QString root = tmp.root();
    ASSERT_FALSE(root.isEmpty());
    EXPECT_EQ(modeOf(root), 0700u);
    const QString crop = tmp.subfolder(QStringLiteral("$crop$"));
    EXPECT_EQ(crop, root + QStringLiteral("/$crop$"));
    EXPECT_EQ(tmp.subfolder(QStringLiteral("$crop$")), crop);
    // An empty name stands for the root itself, while DesktopCache is the name that lands under
    // the data path.
    EXPECT_EQ(tmp.subfolder(QString()), root);
    EXPECT_EQ(tmp.subfolder(QStringLiteral("DesktopCache")), base.filePath(QStringLiteral("data/DesktopCache")));
    EXPECT_TRUE(tmp.subfolder(QStringLiteral("../escape")).isEmpty());
}

TEST(TemporaryFolder, RefusesALinkOrAFileInItsPlace)
{
    QTemporaryDir base;
    const QString elsewhere = base.filePath(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    const QString root = base.filePath(QStringLiteral("vitrine"));
    // The link leads to a real, existing directory, so a check that follows links would accept it.
    ASSERT_EQ(symlink(QFile::encodeName(elsewhere).constData(), QFile::encodeName(root).constData()), 0);
    TemporaryFolder linked(root, base.filePath(QStringLiteral("data")));
    EXPECT_TRUE(linked.root().isEmpty()) << "a link planted as the root is not used";

    QTemporaryDir base2;
    TemporaryFolder tmp(base2.filePath(QStringLiteral("vitrine")), base2.filePath(QStringLiteral("data")));
    ASSERT_FALSE(tmp.root().isEmpty());
    // The plain file takes the name before the subfolder is first asked for, so no directory can
    // be made there.
    touch(tmp.root() + QStringLiteral("/$navigate$"));
    EXPECT_TRUE(tmp.subfolder(QStringLiteral("$navigate$")).isEmpty());
}

TEST(TemporaryFolder, QuitEmptiesOnlyOurOwnSubfoldersWithoutFollowingLinks)
{
    QTemporaryDir base;
    TemporaryFolder tmp(base.filePath(QStringLiteral("vitrine")), base.filePath(QStringLiteral("data")));
    const QString nav = tmp.subfolder(QStringLiteral("$navigate$"));
    const QString crop = tmp.subfolder(QStringLiteral("$crop$"));
    const QString desktop = tmp.subfolder(QStringLiteral("DesktopCache"));
    touch(nav + QStringLiteral("/a.jpg"));
    touch(crop + QStringLiteral("/b.jpg"));
    touch(desktop + QStringLiteral("/wall.jpg"));

    // Someone else's folder planted in the root, and a link inside our own folder.
    const QString victim = base.filePath(QStringLiteral("victim"));
    QDir().mkpath(victim);
    touch(victim + QStringLiteral("/keep.jpg"));
    ASSERT_EQ(symlink(QFile::encodeName(victim).constData(),
                      QFile::encodeName(tmp.root() + QStringLiteral("/planted")).constData()), 0);
    // Emptying must remove this link itself. Going through it would delete keep.jpg, which is
    // checked at the end.
    ASSERT_EQ(symlink(QFile::encodeName(victim).constData(),
                      QFile::encodeName(crop + QStringLiteral("/link")).constData()), 0);

    tmp.emptyOwnSubfolders();
    EXPECT_TRUE(QDir(nav).exists());
    // Hidden and System widen the listing to dot files and dangling links, which a default
    // isEmpty() could overlook.
    EXPECT_TRUE(QDir(nav).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QDir(crop).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));
    EXPECT_TRUE(QFile::exists(desktop + QStringLiteral("/wall.jpg")));
    EXPECT_TRUE(QFile::exists(victim + QStringLiteral("/keep.jpg")));
}

} // namespace
