// When a turned image may be saved over its own file, from real files: the
// written types by extension, pages, sample depth, colour model, and what is
// at the path.
#include "viewer/save/NavOverwriteCheck.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBPhotoLoader.h"
#include "support/FoundationTestFiles.h"
#include "support/NavTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Checks the reason NavOverwriteCheck::reasonForPath returns against files put in a temporary
// folder. The first test passes the header the photo loader read from the same path, so that both
// the path and the picture's content can decide. The second passes no header and changes only
// permissions. Corpus files are copied first, so the originals are never the files under test.
const QString kCorpus = QStringLiteral(VITRINE_CORPUS_DIR);

ZBFileImgBaseInfoPtr headerOf(const QString &path)
{
    return PublicObject::getPublicObject()->photoLoader()->loadImgBaseInfo(ZBPathString(path), nullptr);
}

TEST(OverwriteCheck, ReasonsFromRealFiles)
{
    QTemporaryDir dir;
    const QStringList jpegs = navMakeJpegFolder(dir.path(), 1);
    // QFile::copy carries the permissions of the source over, so a read-only corpus file would
    // stay read-only and could be reported as not writable instead of for its content.
    auto copy = [&](const QString &from, const QString &name) {
        const QString to = dir.filePath(name);
        QFile::copy(from, to);
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return to;
    };
    QFile::copy(jpegs[0], dir.filePath("UPPER.JPG"));
    QFile::copy(jpegs[0], dir.filePath("shot.jpe"));
    // The folder's name ends like a JPEG, so the extension alone cannot tell it from a picture.
    QDir(dir.path()).mkdir("folder.jpg");

    struct Case { QString path; NavOverwriteCheck::Reason reason; };
    QList<Case> cases = {
        {jpegs[0], NavOverwriteCheck::CanOverwrite},
        {dir.filePath("UPPER.JPG"), NavOverwriteCheck::CanOverwrite},
        {dir.filePath("shot.jpe"), NavOverwriteCheck::NotAWrittenType},
        {dir.filePath("gone.jpg"), NavOverwriteCheck::NotARegularFile},
        {dir.filePath("folder.jpg"), NavOverwriteCheck::NotARegularFile},
    };
    const QString pages = kCorpus + "/tiff/pillow/multipage-mmap.tiff";
    const QString deep = kCorpus + "/pngsuite/png/basn2c16.png";
    const QString cmyk = kCorpus + "/jpeg/pillow/pil_sample_cmyk.jpg";
    // With a corpus file absent the test is marked as failed but goes on, so the cases made in the
    // temporary folder are still compared.
    if (QFileInfo::exists(pages) && QFileInfo::exists(deep) && QFileInfo::exists(cmyk)) {
        cases.append({copy(pages, "pages.tiff"), NavOverwriteCheck::SeveralFrames});
        cases.append({copy(deep, "deep.png"), NavOverwriteCheck::DeepSamples});
        cases.append({copy(cmyk, "cmyk.jpg"), NavOverwriteCheck::Cmyk});
    } else {
        ADD_FAILURE() << "corpus files missing";
    }
    for (const Case &c : cases)
        EXPECT_EQ(NavOverwriteCheck::reasonForPath(c.path, headerOf(c.path)), c.reason) << c.path.toStdString();
}

TEST(OverwriteCheck, ReadOnlyFileOrFolderCannotBeReplaced)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2);
    // The folder is still writable here, so the file's own permission is the only obstacle.
    QFile::setPermissions(files[0], QFileDevice::ReadOwner);
    EXPECT_EQ(NavOverwriteCheck::reasonForPath(files[0], nullptr), NavOverwriteCheck::FileNotWritable);
    // files[1] keeps its write permission. Read and execute still let it be found, but no entry
    // can be created or replaced in the folder.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(NavOverwriteCheck::reasonForPath(files[1], nullptr), NavOverwriteCheck::FolderNotWritable);
    // Without write permission on the folder, QTemporaryDir could not remove the files in it when
    // it goes out of scope.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

} // namespace
