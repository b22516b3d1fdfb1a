// The export copy of favorites: never replacing a file (free names for
// names that are taken), the originals untouched, Cancel keeping the files
// already copied and leaving no partial or hidden file, and files that could
// not be copied counted and reported once.
#include "browser/favorites/FavFileCopyProcessController.h"
#include "kit/ZBProgressBar.h"
#include "support/NavTestSupport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QFileInfo>
#include <QSet>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <atomic>
#include <thread>
#include <gtest/gtest.h>

namespace {

QByteArray digest(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// 20 files of different sizes (some above a copy chunk) named photo00.jpg ...
QList<ZBPathString> makeSources(const QString &dir, int count)
{
    QList<ZBPathString> out;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(dir).filePath(QString("photo%1.jpg").arg(i, 2, 10, QChar('0')));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray data((i % 3 + 1) * 700 * 1024, char('a' + i));
        f.write(data);
        out.append(ZBPathString(path));
    }
    return out;
}

}

TEST(FavExport, TwentyFilesIntoAFolderWithSomeOfTheNamesTakenReplaceNothing)
{
    QTemporaryDir src, dest;
    const QList<ZBPathString> files = makeSources(src.path(), 20);
    QHash<QString, QByteArray> before;
    for (const ZBPathString &f : files)
        before.insert(f.path(), digest(f.path()));
    // Five names are taken already, one of them twice over ("photo03_1.jpg").
    QHash<QString, QByteArray> existing;
    for (const char *name : {"photo00.jpg", "photo03.jpg", "photo03_1.jpg", "photo07.jpg", "photo11.jpg", "photo19.jpg"}) {
        QFile f(dest.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray("keep me ") + name);
        f.close();
        existing.insert(name, digest(dest.filePath(name)));
    }
    int alerts = 0;
    FavFileCopyProcessController copy({{}, [&](int) { ++alerts; }});
    QStringList counts;
    copy.beginCopyFiles(files, dest.path(), nullptr);
    ASSERT_TRUE(copy.isCopyingFiles());
    ASSERT_TRUE(NavHarness::waitFor([&] {
        if (counts.isEmpty() || counts.last() != copy.txtProgress()->text())
            counts << copy.txtProgress()->text();
        return !copy.isCopyingFiles();
    }));
    EXPECT_EQ(copy.finishCount(), 20);
    EXPECT_EQ(counts.first(), "0/20");
    EXPECT_EQ(copy.txtProgress()->text(), "20/20");
    EXPECT_EQ(alerts, 0);

    for (auto it = existing.cbegin(); it != existing.cend(); ++it)
        EXPECT_EQ(digest(dest.filePath(it.key())), it.value()) << it.key().toStdString() << " was replaced";
    for (const ZBPathString &f : files)
        EXPECT_EQ(digest(f.path()), before.value(f.path())) << "original changed";
    // Each source is in the folder once with its own bytes, taken names under the next free number.
    const QStringList names = QDir(dest.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(names.size(), 26);
    EXPECT_EQ(digest(dest.filePath("photo00_1.jpg")), before.value(files[0].path()));
    EXPECT_EQ(digest(dest.filePath("photo03_2.jpg")), before.value(files[3].path()));
    EXPECT_EQ(digest(dest.filePath("photo05.jpg")), before.value(files[5].path()));
    for (const QString &n : names)
        EXPECT_FALSE(n.startsWith('.')) << "hidden leftover " << n.toStdString();
}

TEST(FavExport, CancelKeepsFinishedCopiesAndLeavesNoPartialFile)
{
    QTemporaryDir src, dest;
    const QList<ZBPathString> files = makeSources(src.path(), 20);
    std::atomic<int> started{0};
    // The fifth copy waits until Cancel was pressed, so it is cut off mid-way.
    std::atomic<bool> cancelPressed{false};
    int alerts = 0;
    FavFileCopyProcessController copy({[&](const QString &) {
                                           if (++started == 5) {
                                               while (!cancelPressed)
                                                   QThread::msleep(2);
                                           }
                                       },
                                       [&](int) { ++alerts; }});
    copy.beginCopyFiles(files, dest.path(), nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return started >= 5 && copy.finishCount() == 4; }));
    // Cancel: the sheet ends and waits for the copy under way, which stops
    // at its next chunk check and removes its own partial file.
    std::thread release([&] {
        QThread::msleep(50);
        cancelPressed = true;
    });
    copy.cancelButtonClicked();
    release.join();
    ASSERT_TRUE(NavHarness::waitFor([&] { return !copy.isCopyingFiles(); }));
    QCoreApplication::processEvents();
    const QStringList names = QDir(dest.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(names, (QStringList{"photo00.jpg", "photo01.jpg", "photo02.jpg", "photo03.jpg"}));
    EXPECT_EQ(started.load(), 5);   // nothing after the cancelled one started
    EXPECT_EQ(alerts, 0);
}

TEST(FavExport, FailedFilesAreCountedAndReportedOnceAtTheEnd)
{
    QTemporaryDir src, dest;
    QList<ZBPathString> files = makeSources(src.path(), 3);
    files.insert(1, ZBPathString(src.filePath("gone.jpg")));   // vanished since it was marked
    int reported = -1, alerts = 0;
    FavFileCopyProcessController copy({{}, [&](int failed) {
                                           reported = failed;
                                           ++alerts;
                                       }});
    copy.beginCopyFiles(files, dest.filePath("new/sub"), nullptr);   // made with its parents
    ASSERT_TRUE(NavHarness::waitFor([&] { return !copy.isCopyingFiles(); }));
    EXPECT_EQ(copy.finishCount(), 4);
    EXPECT_EQ(alerts, 1);
    EXPECT_EQ(reported, 1);
    EXPECT_EQ(QDir(dest.filePath("new/sub")).entryList(QDir::Files).size(), 3);

    // A destination that is a file copies nothing and shows no sheet.
    QFile plain(dest.filePath("plain"));
    plain.open(QIODevice::WriteOnly);
    plain.close();
    copy.beginCopyFiles(files, plain.fileName(), nullptr);
    EXPECT_FALSE(copy.isCopyingFiles());
}

TEST(FavExport, WhileACopyIsWrittenNoNamedFileIsInTheFolderAndOldLeftoversGo)
{
    QTemporaryDir src, dest;
    const QString source = QDir(src.path()).filePath("big.jpg");
    {
        QFile f(source);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(5 << 20, 'x'));   // several copy chunks
    }
    // Left by a process killed in an earlier export: removed by the next one.
    // A name of our kind that someone still holds, or any other hidden file, stays.
    const QString stale = QDir(dest.path()).filePath(".vitrine-0123abcd-big.jpg");
    const QString held = QDir(dest.path()).filePath(".vitrine-89abcdef-other.jpg");
    const QString foreign = QDir(dest.path()).filePath(".vitrine-notours.jpg");
    for (const QString &p : {stale, held, foreign}) {
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("partial");
    }
    const int holder = ::open(QFile::encodeName(held).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);

    QSet<QString> seenWhileWriting;
    int checks = 0;
    QString placed;
    const int result = FavFileCopyProcessController::copyFile(ZBPathString(source), dest.path(), [&] {
        ++checks;
        for (const QString &n : QDir(dest.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            seenWhileWriting.insert(n);
        return false;
    }, &placed);
    ::close(holder);
    EXPECT_EQ(result, 0);
    EXPECT_GE(checks, 5);
    EXPECT_EQ(placed, QDir(dest.path()).filePath("big.jpg"));
    EXPECT_EQ(digest(placed), digest(source));
    // Only what was there before (less the leftover): the copy had no name until it was whole.
    seenWhileWriting.remove(QFileInfo(held).fileName());
    seenWhileWriting.remove(QFileInfo(foreign).fileName());
    EXPECT_TRUE(seenWhileWriting.isEmpty()) << seenWhileWriting.values().join(", ").toStdString();
    EXPECT_FALSE(QFile::exists(stale));
    EXPECT_TRUE(QFile::exists(held));
    EXPECT_TRUE(QFile::exists(foreign));
}
