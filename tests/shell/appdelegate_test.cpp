/*
 * Tests the application delegate and some file checks beside it, with settings, run-time and data
 * folders moved into a temporary folder. The fixture makes a fresh delegate for each test once
 * those locations are set, and the tests then build small file trees or bare paths and compare
 * what comes back. The delegate also registers itself as the process-wide services, so tests that
 * make or drop delegates change shared state. The last test follows a setting from memory through
 * termination to the file on disk.
 */
#include "foundation/AppServices.h"
#include "foundation/MainConfig.h"
#include "foundation/SupportedFiles.h"
#include "foundation/ZBFileInfo.h"
#include "platform/UserDefaults.h"
#include "shell/AppDelegate.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// ASSERT_TRUE returns from this helper only: after a failed open the test is marked as failed but
// the calling test still runs on.
void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
}

class AppDelegateTest : public ::testing::Test {
protected:
    // Declared before the delegate, so it is destroyed after it and the folder still exists while
    // the delegate is torn down.
    QTemporaryDir dir;
    std::unique_ptr<AppDelegate> app;
    void SetUp() override
    {
        // The settings path and both XDG variables must be in place before the delegate is made,
        // so that nothing it looks up while being built comes from the user's own folders.
        UserDefaults::setStandardFilePath(dir.filePath(QStringLiteral("settings.json")));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.filePath(QStringLiteral("run"))));
        QDir().mkpath(dir.filePath(QStringLiteral("run")));
        qputenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))));
        app = std::make_unique<AppDelegate>();
    }
    QString folder(const QString &rel)
    {
        QDir().mkpath(dir.filePath(rel));
        return dir.filePath(rel);
    }
};

TEST_F(AppDelegateTest, SharedQueueWidth)
{
    // Two is the lowest width: 1 is raised to 2, while 3 and 8 pass through unchanged.
    EXPECT_EQ(AppDelegate::sharedQueueWidth(1), 2);
    EXPECT_EQ(AppDelegate::sharedQueueWidth(2), 2);
    EXPECT_EQ(AppDelegate::sharedQueueWidth(3), 3);
    EXPECT_EQ(AppDelegate::sharedQueueWidth(8), 8);
}

// The delegate is what the lower layers reach as their services, from its
// making to its end; a delegate that is not the installed one leaves them be.
TEST_F(AppDelegateTest, InstallsItselfAsTheServicesOfTheLowerLayers)
{
    EXPECT_EQ(AppServices::shared(), static_cast<AppServices *>(app.get()));
    EXPECT_EQ(AppServices::shared()->mainConfig(), app->mainConfig());
    EXPECT_EQ(AppServices::shared()->operationQueue(), app->operationQueue());
    // The fixture's delegate has to go first, so that the two made below start with no services
    // installed.
    app.reset();
    EXPECT_EQ(AppServices::shared(), nullptr);
    auto first = std::make_unique<AppDelegate>();
    auto second = std::make_unique<AppDelegate>();
    first.reset();
    EXPECT_EQ(AppServices::shared(), static_cast<AppServices *>(second.get()));
}

TEST_F(AppDelegateTest, SupportTest)
{
    const QStringList exts{QStringLiteral("jpg"), QStringLiteral("png")};
    // These paths need not exist, as the answer comes from the name; the extension matches
    // whatever its case.
    EXPECT_TRUE(SupportedFiles::checkSupportForFilePath(QStringLiteral("/x/a.JPG"), exts, std::nullopt));
    EXPECT_FALSE(SupportedFiles::checkSupportForFilePath(QStringLiteral("/x/a.gif"), exts, std::nullopt));
    // GIF is not among the extensions, so only the type list can let it through.
    EXPECT_TRUE(SupportedFiles::checkSupportForFilePath(QStringLiteral("/x/a.gif"), exts,
                                                     QStringList{QStringLiteral("public.image")}));
    // A bare name without a dot is no extension, and neither is a dot in a parent folder's name.
    EXPECT_FALSE(SupportedFiles::checkSupportForFilePath(QStringLiteral("/x/jpg"), exts, std::nullopt));
    EXPECT_FALSE(SupportedFiles::checkSupportForFilePath(QStringLiteral("/x.jpg/readme"), exts, std::nullopt));
}

TEST_F(AppDelegateTest, ExtractionPasses)
{
    const QString top = folder(QStringLiteral("top"));
    touch(top + QStringLiteral("/a.jpg"));
    touch(top + QStringLiteral("/b.png"));
    touch(folder(QStringLiteral("top/sub")) + QStringLiteral("/c.jpg"));
    const QString onlySub = folder(QStringLiteral("onlysub"));
    touch(folder(QStringLiteral("onlysub/inner")) + QStringLiteral("/d.jpg"));
    touch(folder(QStringLiteral("onlysub/inner")) + QStringLiteral("/e.jpg"));
    const QString file = dir.filePath(QStringLiteral("f.jpg"));
    touch(file);

    EXPECT_EQ(app->extractSupportedFiles({top}, true).size(), 2) << "images at the top level: no descent";
    EXPECT_EQ(app->extractSupportedFiles({onlySub}, true).size(), 1) << "only below: exactly one, as proof";
    EXPECT_TRUE(app->extractSupportedFiles({onlySub}, false).isEmpty());
    EXPECT_EQ(app->extractSupportedFiles({file, top}, false, true, false), QList<ZBPathString>{ZBPathString(file)});
    EXPECT_EQ(app->extractSupportedFiles({top, file}, false, true, false), QList<ZBPathString>{ZBPathString(file)})
        << "the file ends the first pass and the folder is not scanned";
    // Three paths give one result: the repeated file counts once and the missing one is dropped.
    EXPECT_EQ(app->extractSupportedFiles({file, file, dir.filePath(QStringLiteral("missing.jpg"))}, false).size(), 1);
    // Without descent the images in the inner folder are not found, which gives an empty string.
    EXPECT_EQ(app->firstSupportedFileInPaths({onlySub}, false), QString());
}

TEST_F(AppDelegateTest, LabelsAndGifTest)
{
    EXPECT_TRUE(AppDelegate::fileInfoDisplayNameByType(19).isEmpty());
    EXPECT_TRUE(AppDelegate::fileInfoDisplayNameByType(-1).isEmpty());
    EXPECT_FALSE(AppDelegate::fileInfoDisplayNameByType(0).isEmpty());
    EXPECT_TRUE(SupportedFiles::isGifFile(ZBFileInfo(ZBPathString(QStringLiteral("/x/ANIM.GIF")))));
    EXPECT_FALSE(SupportedFiles::isGifFile(ZBFileInfo(ZBPathString(QStringLiteral("/x/a.jpg")))));
}

TEST_F(AppDelegateTest, QuitSavesSettingsAndEmptiesTemporaryFolders)
{
    const QString crop = app->temporaryDirectoryWithSubDir(QStringLiteral("$crop$"));
    ASSERT_FALSE(crop.isEmpty());
    touch(crop + QStringLiteral("/x.jpg"));
    app->mainConfig()->setSortByType(2);
    app->applicationWillTerminate();
    // The folder itself stays and only its contents go.
    EXPECT_TRUE(QDir(crop).exists());
    EXPECT_FALSE(QFile::exists(crop + QStringLiteral("/x.jpg")));
    // A second reader opened on the same file shows that the value reached the disk and not just
    // the delegate's memory.
    UserDefaults reread(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_EQ(reread.integerForKey(QStringLiteral("sortByType")), 2);
}

} // namespace
