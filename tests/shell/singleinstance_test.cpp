// The hand-over of a second launch: paths made absolute, delivered on the
// main thread, an empty message for reopening, and a stale socket file taken over.
#include "foundation/ZBPathString.h"
#include "shell/SingleInstance.h"

#include "foundation/ZBPathString.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <atomic>
#include <thread>
#include <unistd.h>

namespace {

// Tests the hand-over between launches over a local socket, first inside one process and at the
// end with real child processes. The sender blocks while it waits for an answer that the running
// side gives from its event loop, so the sender gets its own thread and this one keeps the loop
// turning. sent needs no lock because it is read after join(). The last processEvents() lets
// deliveries still queued reach onOpenFiles before a test looks at them. True means Delivered; the
// other outcomes give false.
bool sendFromAnotherThread(const QString &socket, const QStringList &paths)
{
    std::atomic<bool> done{false};
    bool sent = false;
    std::thread client([&] {
        sent = SingleInstance(socket).sendToRunningInstance(paths, 3000) == SingleInstance::Send::Delivered;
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
    // With no listener the answer is NobodyListens, kept apart from Failed, which stands for a
    // listener that did not answer.
    EXPECT_EQ(SingleInstance(socket).sendToRunningInstance({"/x.jpg"}, 200), SingleInstance::Send::NobodyListens);

    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());
    QList<QStringList> got;
    // Adds one entry per message, so the size of got counts messages and not paths.
    running.onOpenFiles = [&](const QStringList &paths) { got.append(paths); };

    // A Latin-1 name keeps its bytes (it is not its U+FFFD twin).
    const QString latin = ZBPathString::stringWithFileSystemRepresentation("/a/caf\xe9 50%41.jpg");
    EXPECT_TRUE(sendFromAnotherThread(socket, {"/a/b.jpg", "rel/c.png", latin}));
    ASSERT_EQ(got.size(), 1);
    // Only the relative path changes; it is resolved against the current directory, and the file
    // need not exist.
    EXPECT_EQ(got[0], (QStringList{"/a/b.jpg", QDir::current().absoluteFilePath("rel/c.png"), latin}));
    // An empty list is still sent and still calls onOpenFiles.
    EXPECT_TRUE(sendFromAnotherThread(socket, {}));
    ASSERT_EQ(got.size(), 2);
    EXPECT_TRUE(got[1].isEmpty());

    // A second process does not take over a socket that is answered.
    EXPECT_FALSE(SingleInstance(socket).listen());
}

TEST(SingleInstance, ALongListArrivesWholeWithItsBytesAndABrokenMessageIsRefused)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("vitrine.socket");
    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());
    QList<QStringList> got;
    running.onOpenFiles = [&](const QStringList &paths) { got.append(paths); };

    // 12,000 paths of about 110 bytes: more than a megabyte, and one name that is not UTF-8.
    QStringList paths;
    paths.append(ZBPathString::stringWithFileSystemRepresentation("/photos/caf\xe9.jpg"));
    // Starts at 1 because the Latin-1 name is already path 0, which makes 12,000 in total.
    for (int i = 1; i < 12000; ++i)
        paths.append(QStringLiteral("/photos/a-rather-long-folder-name-for-a-long-list/and-a-long-name-of-a-photograph-%1.jpg")
                         .arg(i, 6, 10, QLatin1Char('0')));
    // Guards the premise of the test: above 1,048,576 bytes the message cannot be expected to
    // arrive in a single read, so the receiver has to put the pieces together.
    ASSERT_GT(SingleInstance::encodeMessage(paths).size(), 1 << 20);
    EXPECT_TRUE(sendFromAnotherThread(socket, paths));
    // However many pieces arrive, they make one delivery.
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].size(), paths.size());
    EXPECT_EQ(got[0], paths);
    EXPECT_EQ(ZBPathString::fileSystemRepresentation(got[0][0]), QByteArray("/photos/caf\xe9.jpg"));

    // A message that is not one of ours is answered with an error, and nothing is opened.
    std::atomic<bool> done{false};
    // Written by the client thread and read here after join().
    QByteArray answer;
    std::thread client([&] {
        // Created inside the thread that uses it, as Qt sockets belong to the thread they are made
        // in.
        QLocalSocket raw;
        raw.connectToServer(socket);
        if (raw.waitForConnected(3000)) {
            // A bare JSON list of paths looks plausible but is not the message format.
            raw.write("[\"/a.jpg\"]\n");
            raw.waitForBytesWritten(3000);
            if (raw.waitForReadyRead(3000))
                answer = raw.readAll();
        }
        done = true;
    });
    (void)QTest::qWaitFor([&] { return done.load(); }, 5000);
    client.join();
    EXPECT_TRUE(answer.startsWith("error: ")) << answer.toStdString();
    // Still the one delivery from before.
    EXPECT_EQ(got.size(), 1);
}

TEST(SingleInstance, AHandOverThatIsNotAnsweredFailsWithAReason)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("vitrine.socket");
    SingleInstance running(socket);
    ASSERT_TRUE(running.listen());   // serving, but its event loop never runs in this test
    QString error;
    // Connecting works even though nobody accepts, because the system queues connections for a
    // listening socket. The outcome is therefore Failed after the wait, not NobodyListens.
    EXPECT_EQ(SingleInstance(socket).sendToRunningInstance({"/a.jpg"}, 1000, &error, 300), SingleInstance::Send::Failed);
    EXPECT_FALSE(error.isEmpty());
}

TEST(SingleInstance, TakesOverASocketLeftByAProcessThatIsGone)
{
    QTemporaryDir dir;
    const QString socket = dir.filePath("vitrine.socket");
    {
        // An ordinary file plays the leftover: the path is taken, but nothing answers there.
        QFile stale(socket);
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    }
    SingleInstance running(socket);
    EXPECT_TRUE(running.listen());
    EXPECT_TRUE(running.isListening());
}


// One launch of the program, run as a child of the test below: it hands its
// file over or serves; the serving one collects files until it has them all.
TEST(SingleInstanceLaunch, Child)
{
    const QString socket = qEnvironmentVariable("VITRINE_TEST_SOCKET");
    // In an ordinary run of the whole program the variable is not set, and this test has nothing
    // to do.
    if (socket.isEmpty())
        GTEST_SKIP() << "run by SingleInstance.LaunchesStartedTogetherEndWithOneServingProcess";
    const QString file = qEnvironmentVariable("VITRINE_TEST_FILE");
    const int expected = qEnvironmentVariableIntValue("VITRINE_TEST_EXPECT");
    const QString results = qEnvironmentVariable("VITRINE_TEST_RESULTS");
    SingleInstance instance(socket);
    // Starts with the process's own file, so with 20 launches the server needs 19 more to reach
    // the expected count.
    QStringList received{file};
    // Set before the call below, since other launches can send as soon as this one serves.
    instance.onOpenFiles = [&](const QStringList &paths) { received += paths; };
    const QString pid = QString::number(::getpid());
    if (instance.handOverOrServe({file}) == SingleInstance::Launch::HandedOver) {
        // The empty file's name is the whole report; the process id keeps the children's reports
        // apart.
        QFile(results + "/handed-" + pid).open(QIODevice::WriteOnly);
        return;
    }
    ASSERT_TRUE(instance.isListening());
    (void)QTest::qWaitFor([&] { return received.size() >= expected; }, 20000);
    // Written even when the wait ran out, so the parent's comparison shows which files are
    // missing.
    QFile out(results + "/served-" + pid);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(received.join('\n').toUtf8());
}

TEST(SingleInstance, LaunchesStartedTogetherEndWithOneServingProcess)
{
    QTemporaryDir dir;
    const QString results = dir.filePath("results");
    ASSERT_TRUE(QDir().mkpath(results));
    constexpr int kLaunches = 20;
    std::vector<std::unique_ptr<QProcess>> launches;
    QStringList files;
    for (int i = 0; i < kLaunches; ++i) {
        auto p = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        files.append(QStringLiteral("/photos/%1.jpg").arg(i));
        env.insert("VITRINE_TEST_SOCKET", dir.filePath("vitrine.socket"));
        env.insert("VITRINE_TEST_FILE", files.back());
        env.insert("VITRINE_TEST_EXPECT", QString::number(kLaunches));
        env.insert("VITRINE_TEST_RESULTS", results);
        // The children need no display.
        env.insert("QT_QPA_PLATFORM", "offscreen");
        p->setProcessEnvironment(env);
        // Errors of a child show up in the parent's output, while its ordinary test report is
        // dropped.
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->setStandardOutputFile(QProcess::nullDevice());
        // Runs this same program again, limited to the child test. start() does not wait for the
        // child to finish, so the launches overlap and compete for the socket.
        p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=SingleInstanceLaunch.Child"});
        // Keeps the QProcess alive; destroying it would kill a child that is still running.
        launches.push_back(std::move(p));
    }
    for (auto &p : launches) {
        // Longer than the 20 seconds a serving child may wait for files, so a slow server can
        // still write its report.
        ASSERT_TRUE(p->waitForFinished(40000));
        EXPECT_EQ(p->exitCode(), 0);
    }
    const QStringList served = QDir(results).entryList({"served-*"}, QDir::Files);
    const QStringList handed = QDir(results).entryList({"handed-*"}, QDir::Files);
    ASSERT_EQ(served.size(), 1) << served.join(' ').toStdString();
    // Every launch but the server, 19 of 20, must have handed over its file.
    EXPECT_EQ(handed.size(), kLaunches - 1);
    QFile in(QDir(results).filePath(served[0]));
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QStringList got = QString::fromUtf8(in.readAll()).split('\n');
    // Files arrive in no fixed order, so both lists are sorted before they are compared.
    got.sort();
    files.sort();
    EXPECT_EQ(got, files);
}

}
