// A FIFO where a photo or the settings file should be: the program never
// waits on it. In the window the FIFO shows "cannot be opened" and the viewer
// steps on; the real program, given a FIFO on its command line or as its
// settings file, says so and quits when asked.
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Releases whoever still waits on the FIFO (a reader blocked in open gets
// end of file), so a failing run ends instead of hanging the test program.
struct FifoReleaser {
    QString path;
    ~FifoReleaser()
    {
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0)
            ::close(fd);
    }
};

bool makeFifo(const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0; }

} // namespace

TEST(SpecialFiles, AFifoNamedLikeAPhotoCannotBeOpenedAndTheViewerStepsOn)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 320, 240);
    const QString fifo = dir.filePath("a.jpg");
    ASSERT_TRUE(makeFifo(fifo));
    {
        MainInterface ui;
        FifoReleaser releaser{fifo};   // before the window's teardown
        ui.launch({fifo});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        ASSERT_EQ(ui.mainWndController()->showMode(), ShowModeViewer);
        NavigateController *nav = ui.navigateController();
        ASSERT_TRUE(nav->curFilePath());
        ASSERT_EQ(nav->curFilePath()->path(), fifo);
        EXPECT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 2; }, 10));
        EXPECT_EQ(nav->statusText(), Resources::string("IDS_BAD_IMAGE"));

        // The folder listing brings the photos beside it.
        ASSERT_TRUE(NavHarness::waitFor([&] {
            return nav->navSortFileInfoList() && nav->navSortFileInfoList()->count() == 3;
        }, 10));
        nav->doNavCurFileToNext(true);
        EXPECT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 1; }, 10));
        ASSERT_TRUE(nav->curFilePath());
        EXPECT_EQ(nav->curFilePath()->path(), files[0]);
        // Nothing of ours is left waiting on the FIFO.
        EXPECT_TRUE(ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished(std::chrono::seconds(10)));
    }
}

TEST(SpecialFiles, TheProgramWithAFifoOnItsCommandLineOrAsItsSettingsFileQuitsWhenAsked)
{
    const QString program = QCoreApplication::applicationDirPath() + "/../vitrine";
    if (!QFileInfo(program).isExecutable())
        GTEST_SKIP() << "the vitrine program is not built";
    struct Case {
        const char *name;
        bool fifoPhoto;
        bool fifoSettings;
    };
    const Case cases[] = {
        {"a FIFO on the command line", true, false},
        {"a FIFO as the settings file", false, true},
        {"both", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QStringList files = navMakeJpegFolder(dir.path(), 1);
        QDir().mkpath(dir.filePath("runtime"));
        ::chmod(QFile::encodeName(dir.filePath("runtime")).constData(), 0700);
        QDir().mkpath(dir.filePath("config/vitrine"));
        const QString settings = dir.filePath("config/vitrine/vitrine.json");
        const QString photo = c.fifoPhoto ? dir.filePath("a.jpg") : files[0];
        if (c.fifoPhoto) {
            ASSERT_TRUE(makeFifo(photo));
        }
        if (c.fifoSettings) {
            ASSERT_TRUE(makeFifo(settings));
        }
        FifoReleaser photoReleaser{c.fifoPhoto ? photo : QString()};
        FifoReleaser settingsReleaser{c.fifoSettings ? settings : QString()};

        QProcess vitrine;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_RUNTIME_DIR", dir.filePath("runtime"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_CACHE_HOME", dir.filePath("cache"));
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        vitrine.setProcessEnvironment(env);
        vitrine.start(program, {photo});
        ASSERT_TRUE(vitrine.waitForStarted(5000));
        // Long enough for the window, the load of the photo and its neighbours.
        QTest::qWait(2000);
        ASSERT_EQ(vitrine.state(), QProcess::Running) << vitrine.readAllStandardError().toStdString();
        vitrine.terminate();   // quits as the Quit command does
        const bool ended = vitrine.waitForFinished(20000);
        if (!ended) {
            vitrine.kill();
            vitrine.waitForFinished(5000);
        }
        EXPECT_TRUE(ended) << "the program did not quit";
        EXPECT_EQ(vitrine.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(vitrine.exitCode(), 0);
        const QString errors = QString::fromLocal8Bit(vitrine.readAllStandardError());
        if (c.fifoSettings) {
            EXPECT_TRUE(errors.contains(settings + ": not a regular file")) << errors.toStdString();
            // The quit wrote the settings: a file of ours now stands in the FIFO's place.
            EXPECT_TRUE(QFileInfo(settings).isFile());
        }
    }
}
