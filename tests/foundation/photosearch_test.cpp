/*
 * Builds folders of image files in a temporary directory and checks which paths a search lists, in
 * how many batches, and how it ends. The asynchronous tests submit a task, start it with a process
 * block and a completion block, then spin the event loop until completion; the completion value
 * tells whether permission was denied. The remaining tests call the static EnumDirectoryFiles and
 * inspect its optional result directly. Submitting comes before starting, and the variables the
 * blocks capture by reference must outlive the deliveries.
 */
#include "foundation/PhotoSearchHandler.h"
#include "foundation/SupportedFiles.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"
#include "support/FoundationTestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using filetest::touch;

// Spins the main loop until done() or a generous limit.
template <typename F>
bool waitFor(F done, int ms = 20000)
{
    // The blocks run from the event loop, so merely sleeping would not let them arrive. The
    // condition is tested once more at the end, which counts a result that came in the last round
    // as success.
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

class PhotoSearchTest : public ::testing::Test {
protected:
    // Declared before app, so the delegate is destroyed first, while the directory still exists.
    QTemporaryDir dir;
    std::unique_ptr<AppDelegate> app;

    void SetUp() override
    {
        // The settings path is set before the delegate is created, so whatever it reads from the
        // defaults comes from this test's own file.
        UserDefaults::setStandardFilePath(dir.filePath(QStringLiteral("settings.json")));
        app = std::make_unique<AppDelegate>();
    }

    QString makeFolder(const QString &rel, int images, const QString &prefix = QStringLiteral("img"))
    {
        const QString folder = dir.filePath(rel);
        QDir().mkpath(folder);
        for (int i = 0; i < images; ++i)
            touch(folder + QStringLiteral("/%1%2.jpg").arg(prefix).arg(i));
        return folder;
    }

    static bool isSorted(const QList<ZBPathString> &paths)
    {
        for (int i = 1; i < paths.size(); ++i)
            if (paths[i - 1].compare(paths[i]) > 0)
                return false;
        return true;
    }
};

TEST_F(PhotoSearchTest, OneOpenedFileListsItsFolderInOneBatch)
{
    const QString folder = makeFolder(QStringLiteral("five-hundred"), 500);
    touch(folder + QStringLiteral("/notes.txt"));
    touch(folder + QStringLiteral("/.hidden.jpg"));
    const ZBPathString chosen(folder + QStringLiteral("/img42.jpg"));

    PhotoSearchHandler handler;
    // Submitting answers at once with the chosen file alone; the folder is listed only after the
    // start below. The text file and the hidden image stay out, which leaves 500.
    const NavSortFileInfoList first = handler.submitSearchTaskWithSearchedFilePaths({chosen}, {chosen.path()}, false);
    EXPECT_EQ(first.sortedFilePaths(), QList<ZBPathString>{chosen}) << "the chosen file is there at once";
    ASSERT_TRUE(handler.needStartSearch());

    int batches = 0;
    QList<ZBPathString> last;
    // Empty until the completion block runs, so it serves both as the finished flag and as the
    // result.
    std::optional<bool> noPermission;
    handler.startSearchWithProcessBlock([&](const NavSortFileInfoList &l) { ++batches; last = l.sortedFilePaths(); },
                                        [&](bool denied) { noPermission = denied; });
    ASSERT_TRUE(waitFor([&] { return noPermission.has_value(); }));
    EXPECT_EQ(batches, 1);
    EXPECT_EQ(last.size(), 500);
    EXPECT_TRUE(isSorted(last));
    EXPECT_FALSE(*noPermission);
    EXPECT_FALSE(handler.currentTask()) << "a finished search forgets its task";
}

TEST_F(PhotoSearchTest, TreeArrivesInBatchesOf200AndSkipsAnUnreadableSubfolder)
{
    const QString root = makeFolder(QStringLiteral("tree"), 150, QStringLiteral("a"));
    makeFolder(QStringLiteral("tree/sub1"), 150, QStringLiteral("b"));
    makeFolder(QStringLiteral("tree/sub1/deeper"), 150, QStringLiteral("c"));
    const QString locked = makeFolder(QStringLiteral("tree/locked"), 30, QStringLiteral("d"));
    // The callback supplies an errno value for a folder, 0 meaning readable. This simulates a
    // denied folder without changing real permissions, which would not stop a test run as root.
    PhotoSearchHandler handler([locked](const QString &f) { return f == locked ? EACCES : 0; });
    handler.submitSearchTaskWithSearchedFilePaths({}, {root}, true);
    ASSERT_TRUE(handler.needStartSearch());
    QList<int> sizes;
    std::optional<bool> noPermission;
    handler.startSearchWithProcessBlock([&](const NavSortFileInfoList &l) { sizes << l.sortedFilePaths().size(); },
                                        [&](bool denied) { noPermission = denied; });
    ASSERT_TRUE(waitFor([&] { return noPermission.has_value(); }));
    // Each delivery holds the whole list so far and not just the new part: 150 + 150 + 150 = 450
    // files arrive as 200, 400 and 450. The 30 locked ones are missing.
    EXPECT_EQ(sizes, (QList<int>{200, 400, 450})) << "the locked subfolder's files are skipped, the rest listed";
    EXPECT_FALSE(*noPermission) << "only the opened folder itself reports no permission";
}

TEST_F(PhotoSearchTest, UnreadableParentFolderOfTheOpenedFileReportsNoPermission)
{
    const QString folder = makeFolder(QStringLiteral("private"), 3);
    const ZBPathString chosen(folder + QStringLiteral("/img0.jpg"));
    PhotoSearchHandler handler([folder](const QString &f) { return f == folder ? EACCES : 0; });
    // The chosen file's parent is the folder being listed, so its denial ends the search with true
    // and without a batch, unlike the denied subfolder in the tree test.
    handler.submitSearchTaskWithSearchedFilePaths({chosen}, {chosen.path()}, false);
    int batches = 0;
    std::optional<bool> noPermission;
    handler.startSearchWithProcessBlock([&](const NavSortFileInfoList &) { ++batches; },
                                        [&](bool denied) { noPermission = denied; });
    ASSERT_TRUE(waitFor([&] { return noPermission.has_value(); }));
    EXPECT_TRUE(*noPermission);
    EXPECT_EQ(batches, 0);
}

TEST_F(PhotoSearchTest, ResubmittingDropsTheOldSearch)
{
    const QString big = makeFolder(QStringLiteral("big"), 3000);
    const QString small = makeFolder(QStringLiteral("small"), 5);
    PhotoSearchHandler handler;
    handler.submitSearchTaskWithSearchedFilePaths({}, {big}, true);
    int oldBatches = 0;
    bool oldCompleted = false;
    handler.startSearchWithProcessBlock([&](const NavSortFileInfoList &) { ++oldBatches; },
                                        [&](bool) { oldCompleted = true; });
    const ZBPathString chosen(small + QStringLiteral("/img1.jpg"));
    // Submitted before the event loop has run, so the search of 3000 files is replaced while its
    // results are still due. Its completion block must then never be called.
    handler.submitSearchTaskWithSearchedFilePaths({chosen}, {chosen.path()}, false);
    QList<ZBPathString> got;
    bool done = false;
    handler.startSearchWithProcessBlock([&](const NavSortFileInfoList &l) { got = l.sortedFilePaths(); },
                                        [&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The condition is never true, so this spins for the full 200 ms and its result is ignored.
    waitFor([] { return false; }, 200);   // let any stray delivery of the old search arrive
    EXPECT_EQ(got.size(), 5);
    EXPECT_FALSE(oldCompleted);
    for (const ZBPathString &p : got)
        EXPECT_TRUE(p.path().startsWith(small));
    Q_UNUSED(oldBatches);
}

TEST_F(PhotoSearchTest, NestedChosenFoldersAreEnumeratedOnce)
{
    const QString root = makeFolder(QStringLiteral("nest"), 3);
    const QString sub = makeFolder(QStringLiteral("nest/sub"), 2);
    PhotoSearchHandler handler;
    // The subfolder is given before its parent, so the overlap has to be found in either order.
    // Counting it twice would give 3 + 2 + 2 = 7 files instead of 5.
    handler.submitSearchTaskWithSearchedFilePaths({}, {sub, root}, true);
    QList<ZBPathString> got;
    bool done = false;
    handler.startSearchWithProcessBlock([&](const NavSortFileInfoList &l) { got = l.sortedFilePaths(); },
                                        [&](bool) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    EXPECT_EQ(got.size(), 5);
}

TEST_F(PhotoSearchTest, SynchronousEnumerationRules)
{
    const QString empty = makeFolder(QStringLiteral("noimages"), 0);
    touch(empty + QStringLiteral("/readme.txt"));
    const QStringList exts{QStringLiteral("jpg")};
    EXPECT_FALSE(PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(empty), false, exts, {}, false))
        << "nothing found gives none, never an empty list";

    const QString folder = makeFolder(QStringLiteral("links"), 4);
    const QString target = makeFolder(QStringLiteral("elsewhere"), 1, QStringLiteral("real"));
    ASSERT_EQ(symlink(QFile::encodeName(target + QStringLiteral("/real0.jpg")).constData(),
                      QFile::encodeName(folder + QStringLiteral("/link.jpg")).constData()), 0);
    ASSERT_EQ(symlink(QFile::encodeName(target).constData(),
                      QFile::encodeName(folder + QStringLiteral("/dirlink.jpg")).constData()), 0);
    ASSERT_EQ(symlink("/nonexistent/x.jpg", QFile::encodeName(folder + QStringLiteral("/dangling.jpg")).constData()), 0);
    // The four images and the link to real0.jpg make five. The link to a folder and the dangling
    // link are left out although their names end in .jpg.
    const auto all = PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(folder), false, exts, {}, false);
    ASSERT_TRUE(all);
    EXPECT_EQ(all->size(), 5);
    EXPECT_TRUE(all->contains(ZBPathString(QDir(target).canonicalPath() + QStringLiteral("/real0.jpg"))))
        << "a link to an image is listed under the target's path";
    // The last argument stops the enumeration at the first match. Just the count is checked, since
    // directory order is not fixed.
    const auto first = PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(folder), false, exts, {}, true);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 1);

    // Both a missing folder and one without images give none; the error code tells them apart.
    int error = 0;
    EXPECT_FALSE(PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing"))),
                                                        false, exts, {}, false, nullptr, &error, {}));
    EXPECT_NE(error, 0);
}

TEST_F(PhotoSearchTest, ListedPathsKeepTheirBytesAndFollowTheExtensionRule)
{
    // A folder whose name is not UTF-8, holding names of every kind the
    // extension test meets: each listed path is the string of the file's bytes,
    // and a name is listed exactly when the support rule takes its path.
    const QByteArray folder = QFile::encodeName(dir.path()) + "/fotos\xff";
    ASSERT_EQ(mkdir(folder.constData(), 0755), 0);
    // Letter case does not matter, so a.JPG and g.Jpg count. The names with 0xfe and with an
    // encoded surrogate are invalid UTF-8 but end in .jpg and count too. An accented, empty,
    // absent, different final or overlong extension is refused.
    const QByteArray names[] = {"a.JPG", "b\xfe.jpg", "c.jp\xc3\xa9", "d.", "e", "f.jpg.txt",
                                "\xed\xa0\x80.jpg", "g.Jpg", "h.jpeg", "i.verylongextensionnamejpg"};
    for (const QByteArray &name : names) {
        const QByteArray path = folder + '/' + name;
        const int fd = ::open(path.constData(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path.constData();
        ::close(fd);
    }
    const QStringList exts{QStringLiteral("jpg"), QStringLiteral("jpeg")};
    const auto found = PhotoSearchHandler::EnumDirectoryFiles(
        ZBPathString::fileURLWithPath(ZBPathString::stringWithFileSystemRepresentation(folder)), false, exts, {}, false);
    ASSERT_TRUE(found);
    QStringList expected;
    for (const QByteArray &name : names) {
        const QString path = ZBPathString::stringWithFileSystemRepresentation(folder + '/' + name);
        if (SupportedFiles::checkSupportForFilePath(path, exts, std::nullopt))
            expected.append(path);
    }
    QStringList listed;
    for (const ZBPathString &p : *found) {
        listed.append(p.path());
        struct stat st;
        // Turning the listed string back into bytes must reach the existing file, which fails if
        // any byte was replaced on the way.
        EXPECT_EQ(::stat(ZBPathString::fileSystemRepresentation(p.path()).constData(), &st), 0)
            << qPrintable(ZBPathString::displayString(p.path()));
    }
    expected.sort();
    listed.sort();
    EXPECT_EQ(listed, expected);
    EXPECT_EQ(listed.size(), 5);   // a, b, the carried-byte name, g and h
}

TEST_F(PhotoSearchTest, TypesConformWhenTheExtensionIsNotListed)
{
    const QString folder = makeFolder(QStringLiteral("types"), 0);
    touch(folder + QStringLiteral("/a.JPEG"));
    touch(folder + QStringLiteral("/b.png"));
    // With an empty extension list the type list alone decides: a.JPEG conforms to public.jpeg
    // despite its upper case, and b.png does not.
    const auto found = PhotoSearchHandler::EnumDirectoryFiles(QUrl::fromLocalFile(folder), false, {},
                                                              {QStringLiteral("public.jpeg")}, false);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->size(), 1);
}

} // namespace
