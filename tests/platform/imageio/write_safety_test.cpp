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

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace imageio;
using namespace writetest;

namespace {

// Each test starts with a small valid PNG as the user's file and keeps a copy of its bytes. The
// tests then provoke a failure through the static test hooks, call save, and compare the folder
// with that starting state.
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
        // Mode 0640 differs from the 0644 that a new file gets under the common umask 022, so a
        // replacement that forgets to copy the mode is noticed.
        ASSERT_EQ(::chmod(QFile::encodeName(target).constData(), 0640), 0);
        original = fileBytes(target);
    }
    void TearDown() override
    {
        // The hooks are static and outlive the test object, so a value left set would make saves
        // in later tests fail. The hook that ends the process is not reset here because it is only
        // set in a forked child.
        ImageDestination::setEncoderFailsAtRowForTesting(-1);
        AtomicFile::setTemporaryCreationFailsForTesting(false);
        AtomicFile::setWriteFailsAfterBytesForTesting(-1);
        AtomicFile::setUnnamedTemporaryDisabledForTesting(false);
    }
    bool save(const QString &type = QStringLiteral("image/png"))
    {
        WriteRequest r;
        // Larger than the 16 by 16 original and with other content, so a save that went through
        // cannot be mistaken for the old file.
        r.pixels = detailed(64, 64);
        return ImageDestination::writeImage(target, type, r);
    }
    void expectOriginalUntouched()
    {
        EXPECT_EQ(fileBytes(target), original);
        EXPECT_EQ(fileMode(target), 0640);
        // Hidden entries must be listed because the temporary names begin with a dot.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("photo.png")})
            << "a temporary file was left behind";
    }
};

TEST_F(WriteSafety, EncoderFailingHalfWayLeavesTheOriginal)
{
    for (const char *type : {"image/jpeg", "image/png", "image/tiff", "image/bmp", "image/jp2"}) {
        // Row 32 of 64 stops the encoder after it has already produced part of the picture. Each
        // type is saved over the same PNG path, so the original has to survive five failures in a
        // row.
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
    // The two entries are the original picture and the folder, so no temporary file remains beside
    // them.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), 2);
}

TEST_F(WriteSafety, SymbolicLinkIsFollowedAndKept)
{
    const QString link = dir.filePath(QStringLiteral("link.png"));
    ASSERT_TRUE(QFile::link(target, link));
    WriteRequest r;
    r.pixels = detailed(20, 10);
    ASSERT_TRUE(ImageDestination::writeImage(link, QStringLiteral("image/png"), r));
    // Replacing the link itself would leave a regular file here and the old picture in the target.
    // The checks below therefore look at the target's size and mode as well.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(readBack(target, QStringLiteral("image/png")).size(), QSize(20, 10));
    EXPECT_EQ(fileMode(target), 0640);
}

TEST_F(WriteSafety, SaveKilledHalfWayLeavesNothingOrWhatTheNextSaveRemoves)
{
    // The order matters: the unnamed round must leave the original in place, while the named round
    // ends with a successful save that replaces it.
    for (const bool unnamed : {true, false}) {
        // The save runs in a child process because the hook ends the whole process. Hooks set in
        // the child do not reach the parent, so the parent's own save below runs normally.
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            AtomicFile::setUnnamedTemporaryDisabledForTesting(!unnamed);
            AtomicFile::setProcessEndsAfterBytesForTesting(200);
            save();
            _exit(0);   // not reached: the write ends the process
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // Exit status 9 comes from the hook. A 0 would mean that the save returned and the child
        // went on to its own _exit.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "the seam did not end the save";
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        if (unnamed) {
            // The file being written had no name: nothing is left.
            expectOriginalUntouched();
        } else {
            // A named temporary file is left; the next save of the file removes it.
            EXPECT_EQ(left.size(), 2) << left.join(' ').toStdString();
            ASSERT_TRUE(save());
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("photo.png")});
        }
    }
}

TEST_F(WriteSafety, TemporaryFilesOfOtherNamesAndLiveWritersAreKept)
{
    // Forces named temporary files, the mode in which a save also cleans up leftovers of earlier
    // ones.
    AtomicFile::setUnnamedTemporaryDisabledForTesting(true);
    // These come close to a leftover of photo.png but differ from one by the form of the suffix,
    // by the target's name, or by having no suffix at all.
    const QStringList kept = {".photo.png.tmp-notours", ".other.png.tmp-1a2b", ".photo.png.tmp-"};
    for (const QString &name : kept)
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    // A temporary of our naming whose writer still holds it.
    QFile live(dir.filePath(".photo.png.tmp-abc123"));
    ASSERT_TRUE(live.open(QIODevice::WriteOnly));
    // The lock belongs to this open file, so an attempt to lock the same path through another open
    // fails even within one process. The file must stay open until the save is done, since closing
    // it would release the lock.
    ASSERT_EQ(::flock(live.handle(), LOCK_EX), 0);
    ASSERT_TRUE(save());
    for (const QString &name : kept + QStringList{".photo.png.tmp-abc123"})
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(name))) << name.toStdString();
}

TEST(AtomicFileNames, LongNamesAreShortenedByBytesOnACharacterBoundary)
{
    const QByteArray cjk = QString(80, QChar(0x5199)).toUtf8();   // 240 bytes
    // Each character takes three bytes. A limit of 96 fits 32 of them exactly, 95 fits only 31 and
    // gives 93 bytes, and 2 is too short for even one, so the stem is empty.
    const struct {
        QByteArray name;
        int max;
        int expectedBytes;
    } cases[] = {
        {"short.jpg", 96, 9}, {cjk, 96, 96}, {cjk, 95, 93}, {cjk, 2, 0}, {QByteArray(200, 'a'), 96, 96},
        {QByteArray("caf\xe9\xe9\xe9"), 4, 4},   // bytes that are no UTF-8 are cut anywhere
    };
    for (const auto &c : cases) {
        const QByteArray stem = AtomicFile::temporaryStem(c.name, c.max);
        EXPECT_EQ(stem.size(), c.expectedBytes) << c.name.constData() << " " << c.max;
        EXPECT_TRUE(c.name.startsWith(stem));
    }
    // A file of that name is saved (its temporary name stays within the limit).
    for (const bool unnamed : {true, false}) {
        AtomicFile::setUnnamedTemporaryDisabledForTesting(!unnamed);
        QTemporaryDir dir;
        // The name is 244 bytes long, close to the usual limit of 255. A temporary name that added
        // its prefix and suffix to the whole of it could go over.
        const QString file = dir.filePath(QString::fromUtf8(cjk) + QStringLiteral(".bmp"));
        WriteRequest r;
        r.pixels = quadrants(4, 4);
        EXPECT_TRUE(ImageDestination::writeImage(file, QStringLiteral("image/bmp"), r)) << unnamed;
        EXPECT_TRUE(QFileInfo::exists(file));
        // There is no fixture here to reset the hook, so the loop does it itself.
        AtomicFile::setUnnamedTemporaryDisabledForTesting(false);
    }
}

TEST(WriteNewFile, NewFileGetsTheUsualModeUnderTheUmask)
{
    QTemporaryDir dir;
    // A new file starts from 0666, and the mask 027 removes write for the group and everything for
    // others, which gives 0640.
    const mode_t previous = ::umask(027);
    const QString file = dir.filePath(QStringLiteral("new.bmp"));
    WriteRequest r;
    r.pixels = quadrants(4, 4);
    // The result is kept and checked later because a failing ASSERT returns at once and would
    // leave the changed umask in force for the whole process.
    const bool ok = ImageDestination::writeImage(file, QStringLiteral("image/bmp"), r);
    ::umask(previous);
    ASSERT_TRUE(ok);
    EXPECT_EQ(fileMode(file), 0640);
}

} // namespace
