// A write over the user's file either replaces it whole or leaves it byte for
// byte as it was, with its permission bits, and leaves no temporary behind.
#include "platform/imageio/AtomicFile.h"
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace imageio;
using namespace writetest;

namespace {

class WriteSafety : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString target;
    QByteArray original;

    void SetUp() override
    {
        target = dir.filePath(QStringLiteral("photo.png"));
        WriteRequest r;
        r.pixels = quadrants(16, 16);
        ASSERT_TRUE(ImageDestination::writeImage(target, QStringLiteral("image/png"), r));
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        original = fileBytes(target);
    }
    void TearDown() override
    {
        ImageDestination::setEncoderFailsAtRowForTesting(-1);
        AtomicFile::setTemporaryCreationFailsForTesting(false);
        AtomicFile::setWriteFailsAfterBytesForTesting(-1);
    }
    bool save(const QString &type = QStringLiteral("image/png"))
    {
        WriteRequest r;
        r.pixels = detailed(64, 64);
        return ImageDestination::writeImage(target, type, r);
    }
    void expectOriginalUntouched()
    {
        EXPECT_EQ(fileBytes(target), original);
        EXPECT_EQ(fileMode(target), 0640);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("photo.png")})
            << "a temporary file was left behind";
    }
};

TEST_F(WriteSafety, EncoderFailingHalfWayLeavesTheOriginal)
{
    for (const char *type : {"image/jpeg", "image/png", "image/tiff", "image/bmp", "image/jp2"}) {
        ImageDestination::setEncoderFailsAtRowForTesting(32);
        EXPECT_FALSE(save(QLatin1String(type))) << type;
        expectOriginalUntouched();
    }
}

TEST_F(WriteSafety, TemporaryFileThatCannotBeCreatedLeavesTheOriginal)
{
    AtomicFile::setTemporaryCreationFailsForTesting(true);
    EXPECT_FALSE(save());
    expectOriginalUntouched();
}

TEST_F(WriteSafety, WriteFailingHalfWayRemovesTheTemporaryFile)
{
    AtomicFile::setWriteFailsAfterBytesForTesting(100);
    EXPECT_FALSE(save());
    expectOriginalUntouched();
}

TEST_F(WriteSafety, SuccessfulSaveReplacesTheContentAndKeepsTheMode)
{
    ASSERT_TRUE(save());
    EXPECT_NE(fileBytes(target), original);
    EXPECT_EQ(readBack(target, QStringLiteral("image/png")).size(), QSize(64, 64));
    EXPECT_EQ(fileMode(target), 0640);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 1);
}

TEST_F(WriteSafety, FolderThatIsAFileFailsEvenForTheSuperuser)
{
    // open() gives ENOTDIR whatever the rights of the caller.
    const QString blocker = dir.filePath(QStringLiteral("photo.png"));
    WriteRequest r;
    r.pixels = quadrants(4, 4);
    EXPECT_FALSE(ImageDestination::writeImage(blocker + QStringLiteral("/new.png"), QStringLiteral("image/png"), r));
    expectOriginalUntouched();
}

TEST_F(WriteSafety, TargetThatIsAFolderIsRefused)
{
    const QString folder = dir.filePath(QStringLiteral("sub"));
    ASSERT_TRUE(QDir().mkdir(folder));
    QFile inside(folder + QStringLiteral("/keep.txt"));
    ASSERT_TRUE(inside.open(QIODevice::WriteOnly));
    inside.write("keep");
    inside.close();
    WriteRequest r;
    r.pixels = quadrants(4, 4);
    EXPECT_FALSE(ImageDestination::writeImage(folder, QStringLiteral("image/png"), r));
    EXPECT_EQ(fileBytes(folder + QStringLiteral("/keep.txt")), QByteArray("keep"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(WriteSafety, SymbolicLinkIsFollowedAndKept)
{
    const QString link = dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(target, link));
    WriteRequest r;
    r.pixels = detailed(20, 10);
    ASSERT_TRUE(ImageDestination::writeImage(link, QStringLiteral("image/png"), r));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBack(target, QStringLiteral("image/png")).size(), QSize(20, 10));
    EXPECT_EQ(fileMode(target), 0640);
}

TEST(WriteNewFile, NewFileGetsTheUsualModeUnderTheUmask)
{
    QTemporaryDir dir;
    const mode_t previous = ::umask(027);
    const QString file = dir.filePath(QStringLiteral("new.bmp"));
    WriteRequest r;
    r.pixels = quadrants(4, 4);
    const bool ok = ImageDestination::writeImage(file, QStringLiteral("image/bmp"), r);
    ::umask(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fileMode(file), 0640);
}

} // namespace
