// The hand-over of a second launch: paths made absolute, delivered on the
// main thread, an empty message for reopening, and a stale socket file taken over.
#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>

namespace {

bool sendFromAnotherThread(const QString &socket, const QStringList &paths)
{
    std::atomic<bool> done{false};
    bool sent = false;
    std::thread client([&] {
        sent = SingleInstance(socket).sendToRunningInstance(paths, 3000);
        done = true;
    });
    // The running side answers from this thread's event loop.
    (void)QTest::qWaitFor([&] { return done.load(); }, 5000);
    client.join();
    QCoreApplication::processEvents();
    return sent;
}

TEST(SingleInstance, ASecondLaunchHandsItsPathsToTheRunningOne)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("vitrine.socket");
    EXPECT_FALSE(SingleInstance(socket).sendToRunningInstance({"/x.jpg"}, 200));   // nobody runs yet

    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());
    QList<QStringList> got;
    running.onOpenFiles = [&](const QStringList &paths) { got.append(paths); };

    EXPECT_TRUE(sendFromAnotherThread(socket, {"/a/b.jpg", "rel/c.png"}));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0], (QStringList{"/a/b.jpg", QDir::current().absoluteFilePath("rel/c.png")}));
    EXPECT_TRUE(sendFromAnotherThread(socket, {}));
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[1].isEmpty());

    // A second process does not take over a socket that is answered.
    EXPECT_FALSE(SingleInstance(socket).listen());
}

TEST(SingleInstance, TakesOverASocketLeftByAProcessThatIsGone)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("vitrine.socket");
    {
        QFile stale(socket);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance running(socket);
    EXPECT_TRUE(running.listen());
    EXPECT_TRUE(running.isListening());
}

}
