// Saving a pending turn in the real main window: the gate's results from real
// files, an EXIF-6 photograph turned through the menu and saved on the way to
// the next file, Esc before and after the write, the input hold, and Save As
// in each written format with its options.
#include "foundation/MainConfig.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/imageio/AtomicFile.h"
#include "platform/imageio/ImageDestination.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/DecodeReference.h"
#include "support/NavTestSupport.h"
#include "support/TurnReference.h"
#include "support/SaveTestSupport.h"
#include "support/write_readback.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/save/NavigateSaveFileSession.h"
#include "viewer/save/ZBSavePanelWrapper.h"

#include <QAction>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenuBar>
#include <QMessageBox>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QHeaderView>
#include <QTreeView>
#include <QTest>
#include <QTransform>
#include <atomic>
#include <exiv2/exiv2.hpp>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace savetest;

namespace {

// Collects the notifications of one name while it is in scope. Its own address is both the
// observer key and what the callback captured, so an instance must stay where it was made and must
// not be copied.
struct NoteCount {
    explicit NoteCount(const QString &name)
    {
        NotificationCenter::defaultCenter().addObserver(this, name, nullptr, [this](const Notification &n) {
            ++count;
            paths << n.userInfo.value("filePath").value<ZBPathString>().path();
        });
    }
    ~NoteCount() { NotificationCenter::defaultCenter().removeObserver(this); }
    int count = 0;
    QStringList paths;
};

// Blocks the save job at one of its steps until released.
struct StepGate {
    // The step name is kept as a pointer and not copied, so it has to outlive the gate; the tests
    // pass literals.
    explicit StepGate(const char *step) : m_step(step)
    {
        // The hook sleeps inside the job while the test's own thread goes on handling events. That
        // is why the two flags are atomic, and why steps are compared by their text and not by
        // address.
        NavigateSaveFileSession::setStepHookForTesting([this](const char *s) {
            if (std::strcmp(s, m_step) != 0)
                return;
            // Set before the waiting loop, so a test that sees it knows the job stands exactly at
            // this step.
            reached = true;
            while (!released)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        });
    }
    ~StepGate()
    {
        // Released before the hook is cleared, so a job still held here can go on even when a
        // failed assertion leaves the test early. Otherwise the wait for saves in TearDown could
        // not end normally.
        released = true;
        NavigateSaveFileSession::setStepHookForTesting(nullptr);
    }
    const char *m_step;
    std::atomic<bool> reached{false};
    std::atomic<bool> released{false};
};

// Ending the animation makes the turn pending at once, so callers need not wait before they save.
void turnRight(MainInterface &ui)
{
    ui.navigateController()->rotateCurFile(RotateActionRight);
    ui.openGLView()->endRotate();
}

// The gate's result; whileWaiting runs after the gate was asked.
int gate(MainInterface &ui, const std::function<void()> &whileWaiting = {})
{
    // A value outside the gate's results, which run from 0 to 7. The callback may come before
    // checkAndSaveCurFile returns, so the variable is set beforehand. After a timeout -100 is
    // returned and fails the caller's comparison.
    int result = -100;
    ui.navigateController()->checkAndSaveCurFile(false, [&](int r) { result = r; });
    // Runs on the test's thread before the event loop is turned, so it is the place to answer
    // prompts, press keys and release a held job. What it leaves blocked makes the wait below time
    // out.
    if (whileWaiting)
        whileWaiting();
    NavHarness::waitFor([&] { return result != -100; }, 20);
    return result;
}

// With VITRINE_SCREENSHOT_DIR set, the panel as it shows is written there.
void screenshot(QWidget &panel, const QString &name)
{
    // Without the variable the panel is never shown, and the test runs the same way apart from
    // that. The modal runner replaces the dialog's own display, so the panel has to be shown here
    // and given time to paint.
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    panel.show();
    QTest::qWait(300);
    panel.grab().save(dir + "/" + name + ".png");
    panel.hide();
}

// Sent to the window handle and not to a widget, so the key enters where real input does and meets
// the input hold on its way.
void pressEsc(MainInterface &ui) { QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Escape); }

// Launches a window per test and hands out picture files in folders of their own. TearDown first
// switches off the static test seams, then lets saves, queued operations and posted events run out
// in that order.
class SaveWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.launch({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    }
    void TearDown() override
    {
        // These settings are static and would carry over into the next test if one ended early.
        ZBSavePanelWrapper::setModalRunnerForTesting(nullptr);
        imageio::ImageDestination::setEncoderFailsAtRowForTesting(-1);
        imageio::AtomicFile::setTemporaryCreationFailsForTesting(false);
        waitForSaves(ui);
        ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }
    // A folder of its own with one file of that name.
    QString fileIn(const QString &name)
    {
        // The fixture owns the folder, so it lasts until after TearDown has waited for the saves.
        // Since each call makes a new folder, the viewer's list starts with just this one file.
        QTemporaryDir *d = folders.emplace_back(std::make_unique<QTemporaryDir>()).get();
        const QString path = d->filePath(name);
        // Writes JPEG bytes whatever the extension, so with a name such as shot.jp2 only the name
        // speaks of another format.
        writeOrientation6Jpeg(path, 64, 32);
        return path;
    }

    MainInterface ui;
    std::vector<std::unique_ptr<QTemporaryDir>> folders;
};

// Produces each of the gate's eight results in the order of their numbers. Each step opens its own
// file, and the last four share one source that must never change.
TEST_F(SaveWindow, GateReportsEachResultFromRealFiles)
{
    NoteCount modified("fileModified");
    NavigateController *nav = ui.navigateController();

    // 0: nothing pending, answered before the gate returns.
    const QString plain = fileIn("plain.jpg");
    ASSERT_TRUE(openAndWait(ui, plain));
    int at = -100;
    nav->checkAndSaveCurFile(false, [&](int r) { at = r; });
    // Checked with no event loop in between, so an answer that came later would fail here.
    EXPECT_EQ(at, CheckAndSaveNothingPending);

    // 1: a writable file, upper-case extension, saved over without asking.
    const QString upper = fileIn("UPPER.JPG");
    ASSERT_TRUE(openAndWait(ui, upper));
    QByteArray before = writetest::fileBytes(upper);
    turnRight(ui);
    EXPECT_EQ(gate(ui), CheckAndSaveSavedInPlace);
    EXPECT_NE(writetest::fileBytes(upper), before);
    // Reads the latest path with value(), so a missing notification gives an empty string and a
    // failed check, not an access outside the list.
    EXPECT_EQ(modified.paths.value(modified.count - 1), upper);
    EXPECT_TRUE(NavHarness::waitFor([&] { return !ui.openGLView()->angleRotate().isRotatedOrFlipped(); }, 5))
        << "the saved turn is dropped from the view";

    // 2: the write fails: the file stays and an alert says so.
    const QString failing = fileIn("fails.jpg");
    ASSERT_TRUE(openAndWait(ui, failing));
    before = writetest::fileBytes(failing);
    turnRight(ui);
    // The new file is built under a temporary name; when that cannot be created, nothing has
    // touched the photograph yet. The seam is switched off again right after the gate has
    // answered.
    imageio::AtomicFile::setTemporaryCreationFailsForTesting(true);
    EXPECT_EQ(gate(ui), CheckAndSaveInPlaceFailed);
    imageio::AtomicFile::setTemporaryCreationFailsForTesting(false);
    EXPECT_EQ(writetest::fileBytes(failing), before);
    EXPECT_TRUE(clickRole(waitForAlert("IDS_FailedSaveFile"), QMessageBox::AcceptRole));

    // 3: Esc before the write.
    {
        const QString escaped = fileIn("escaped.jpg");
        ASSERT_TRUE(openAndWait(ui, escaped));
        before = writetest::fileBytes(escaped);
        turnRight(ui);
        // Holds the job when it is about to write, the last moment at which Esc can still leave
        // the file as it was.
        StepGate hold("beforeWrite");
        EXPECT_EQ(gate(ui, [&] {
                      // Esc is pressed only once the job is known to stand at the step, and the
                      // job is released only afterwards, so the cancellation is already there when
                      // it goes on.
                      ASSERT_TRUE(NavHarness::waitFor([&] { return bool(hold.reached); }, 10));
                      pressEsc(ui);
                      hold.released = true;
                  }),
                  CheckAndSaveInPlaceCancelled);
        EXPECT_EQ(writetest::fileBytes(escaped), before);
    }

    // 4 to 7: JPEG 2000 is written by Save As but never over the file, so the
    // prompt offers Save As.
    const QString jpe = fileIn("shot.jp2");
    ASSERT_TRUE(openAndWait(ui, jpe));
    before = writetest::fileBytes(jpe);
    const QString savedAs = QFileInfo(jpe).absolutePath() + "/shot copy.jpg";
    // Stands in for the dialog's exec(): it picks the name and returns the code a user's click
    // would have given.
    auto chooseSavedAs = [&](QFileDialog &d) {
        d.selectFile(savedAs);
        return int(QDialog::Accepted);
    };
    // saveAs chooses the prompt's button, runner plays the user in the file panel, and failWrite
    // makes the encoder fail.
    struct PromptCase { bool saveAs; std::function<int(QFileDialog &)> runner; bool failWrite; int expected; };
    // The successful case must stay last: it creates the target, whose absence the three others
    // check. The first has no runner, because its prompt is refused before the panel opens.
    const PromptCase prompts[] = {
        {false, nullptr, false, CheckAndSaveAlternate},
        {true, [](QFileDialog &) { return int(QDialog::Rejected); }, false, CheckAndSaveSaveAsCancelled},
        {true, chooseSavedAs, true, CheckAndSaveSaveAsFailed},
        {true, chooseSavedAs, false, CheckAndSaveSavedAs},
    };
    for (const PromptCase &c : prompts) {
        // The turn is made anew in each round, since the end of the previous one dropped it and
        // without a pending turn no prompt would appear.
        turnRight(ui);
        ZBSavePanelWrapper::setModalRunnerForTesting(c.runner);
        // Failing at row 0 stops the encoder before any picture data; -1 turns the failure off.
        imageio::ImageDestination::setEncoderFailsAtRowForTesting(c.failWrite ? 0 : -1);
        // The prompt only appears once the gate has been asked, so it is answered from within the
        // wait.
        const int result = gate(ui, [&] {
            QMessageBox *prompt = waitForAlert("IDS_SAVE_PHOTOTIP");
            ASSERT_NE(prompt, nullptr);
            clickRole(prompt, c.saveAs ? QMessageBox::AcceptRole : QMessageBox::RejectRole);
        });
        imageio::ImageDestination::setEncoderFailsAtRowForTesting(-1);
        EXPECT_EQ(result, c.expected);
        if (c.failWrite) {
            EXPECT_TRUE(clickRole(waitForAlert("IDS_FailedSaveFile"), QMessageBox::AcceptRole));
        }
        EXPECT_EQ(writetest::fileBytes(jpe), before) << "the source is never written";
        // The target may exist in the successful case alone. A cancelled or failed Save As must
        // not leave a partial file under that name.
        EXPECT_EQ(QFile::exists(savedAs), c.expected == CheckAndSaveSavedAs);
        ui.openGLView()->resetRotateAngle();
    }
    EXPECT_TRUE(nav->filePaths().contains(ZBPathString(savedAs)));
    EXPECT_EQ(nav->curFilePath(), ZBPathString(jpe)) << "navigation goes on by itself, not the gate";
}

// Drives the way a user would go: the menu item turns the picture, moving on sets off the save,
// and the file is then read back from disk. The first name holds quotes, a dollar sign and a
// percent sign, which must pass through unchanged.
TEST_F(SaveWindow, Exif6PhotoTurnedRightFromTheMenuIsSavedUprightWithItsMetadata)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath("a \"quoted\" $HOME %d -name.jpg");
    ASSERT_TRUE(writeOrientation6Jpeg(photo, 64, 32));
    ASSERT_TRUE(writeOrientation6Jpeg(dir.filePath("b.jpg"), 64, 32));
    ASSERT_TRUE(openAndWait(ui, photo));
    // The second file has to be listed before moving on, or there would be no next file to go to.
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->filePaths().size() == 2; }));

    MainWndController *main = ui.mainWndController();
    QAction *rotateRight = nullptr;
    // Looked up by its menuAction property, so the test does not depend on the item's wording or
    // place in the menu.
    for (QAction *a : ui.window()->menuBar()->findChildren<QAction *>())
        if (a->property("menuAction").toString() == "rotateRightMenuItemClicked:")
            rotateRight = a;
    ASSERT_NE(rotateRight, nullptr);
    // trigger() does nothing on a disabled action, so the item is brought up to date and checked
    // first.
    ASSERT_TRUE(main->validateMenuItem(rotateRight));
    rotateRight->trigger();
    ui.openGLView()->endRotate();   // the turn animation ends at once
    EXPECT_TRUE(ui.openGLView()->angleRotate().isRotatedOrFlipped());

    // Going on to the next file saves the turn over the file first.
    ui.navigateController()->doNavCurFileToNext(true);
    // The move has to wait for the save; only when that is done does the index stand on the second
    // file.
    ASSERT_TRUE(waitForSaves(ui));
    EXPECT_EQ(ui.navigateController()->curFileIndex(), 1u);

    const QImage back = writetest::readBack(photo, "image/jpeg");
    ASSERT_EQ(back.size(), QSize(64, 32)) << "two quarter turns keep the stored shape";
    // Orientation 6 shows the stored picture a quarter turn clockwise; one
    // more makes half a turn: the stored bottom-right (white) is top-left.
    EXPECT_EQ(colorName(quadrantColor(back, 0)), "white");
    // Half a turn swaps opposite corners of the stored red, green / blue, white: white and blue
    // come out on top, green and red below.
    EXPECT_EQ(colorName(quadrantColor(back, 1)), "blue");
    EXPECT_EQ(colorName(quadrantColor(back, 2)), "green");
    EXPECT_EQ(colorName(quadrantColor(back, 3)), "red");
    const auto meta = writetest::readMetadata(photo);
    // A missing tag means upright, so it counts as 1. If the old value 6 were left in, viewers
    // would turn the already turned pixels once more.
    EXPECT_EQ(meta.count("Exif.Image.Orientation") ? meta.at("Exif.Image.Orientation") : "1", "1");
    ASSERT_TRUE(meta.count("Exif.Image.Model"));
    // The camera model and the date taken must have been carried over from the old file into the
    // one that replaces it.
    EXPECT_EQ(meta.at("Exif.Image.Model"), kModel);
    ASSERT_TRUE(meta.count("Exif.Photo.DateTimeOriginal"));
    EXPECT_EQ(meta.at("Exif.Photo.DateTimeOriginal"), kDateTaken);
}

// Orientation 2 mirrors red, green / blue, white into green, red / white, blue, and a turn right
// gives white, green / blue, red. Orientation 5 first gives red, blue / green, white, and then
// green, red / white, blue.
TEST_F(SaveWindow, MirroredPhotosTurnedRightAreSavedUprightAndUnmirrored)
{
    QTemporaryDir dir;
    // Stored red green / blue white; the expected quadrants after the file's
    // orientation and one turn right.
    const struct {
        const char *name;
        int orientation;
        const char *quadrants[4];
    } cases[] = {
        {"a2.jpg", 2, {"white", "green", "blue", "red"}},   // mirrored, then turned right
        {"b5.jpg", 5, {"green", "red", "white", "blue"}},   // transposed, then turned right
    };
    for (const auto &c : cases)
        ASSERT_TRUE(writeOrientedJpeg(dir.filePath(c.name), 64, 32, c.orientation));
    // An upright third file gives the last case a next file to move on to.
    ASSERT_TRUE(writeOrientedJpeg(dir.filePath("c.jpg"), 64, 32, 1));
    ASSERT_TRUE(openAndWait(ui, dir.filePath(cases[0].name)));
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->filePaths().size() == 3; }));
    QAction *rotateRight = nullptr;
    for (QAction *a : ui.window()->menuBar()->findChildren<QAction *>())
        if (a->property("menuAction").toString() == "rotateRightMenuItemClicked:")
            rotateRight = a;
    ASSERT_NE(rotateRight, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each round starts where the previous one ended, so the names have to sort in the order
        // of the cases.
        ASSERT_EQ(ui.navigateController()->curFilePath(), ZBPathString(dir.filePath(c.name)));
        // Moving on does not mean the next picture is loaded already; the turn waits until it is.
        ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->curFileState() == 1; }));
        ASSERT_TRUE(ui.mainWndController()->validateMenuItem(rotateRight));
        rotateRight->trigger();
        ui.openGLView()->endRotate();
        // Going on saves the turn over the file first.
        ui.navigateController()->doNavCurFileToNext(true);
        ASSERT_TRUE(waitForSaves(ui));
        const QImage back = writetest::readBack(dir.filePath(c.name), "image/jpeg");
        // A mirror keeps 64x32 and the turn then makes it 32x64. Transposing already swaps the
        // sides, so there the turn swaps them back to 64x32.
        ASSERT_EQ(back.size(), c.orientation == 5 ? QSize(64, 32) : QSize(32, 64));
        for (int q = 0; q < 4; ++q)
            EXPECT_EQ(colorName(quadrantColor(back, q)), c.quadrants[q]) << "quadrant " << q;
        const auto meta = writetest::readMetadata(dir.filePath(c.name));
        EXPECT_EQ(meta.count("Exif.Image.Orientation") ? meta.at("Exif.Image.Orientation") : "1", "1");
    }
}

// Covers both ends of a cancellation: one that comes after the file was replaced, and one that
// also hits a job still waiting in the queue. In either case the input hold has to be gone at the
// end.
TEST_F(SaveWindow, EscAfterTheWriteStillCountsAsSavedAndTheHoldAlwaysEnds)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 64, 48);
    ASSERT_TRUE(openAndWait(ui, files[0]));
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->filePaths().size() == 3; }));
    NavigateController *nav = ui.navigateController();
    NoteCount modified("fileModified");
    // Taken before any save, so that a monitor left behind by a hold shows up in the count at the
    // end.
    const size_t monitorsBefore = ZBEventMonitorCenter::eventMonitorCenter().eventMonitors().size();

    {
        const QByteArray before = writetest::fileBytes(files[0]);
        turnRight(ui);
        // At this step the new file is already in place, so a cancellation can no longer undo
        // anything.
        StepGate hold("afterWrite");
        const int result = gate(ui, [&] {
            ASSERT_TRUE(NavHarness::waitFor([&] { return bool(hold.reached); }, 10));
            // Input is held while the save runs: the arrow does not move on.
            QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Right);
            // The key must be swallowed and not merely delayed, as the closing check for index 1
            // would be off if it were played back later.
            EXPECT_EQ(nav->curFileIndex(), 0u);
            pressEsc(ui);
            hold.released = true;
        });
        EXPECT_EQ(result, CheckAndSaveSavedInPlace) << "the file was replaced: done, not cancelled";
        EXPECT_NE(writetest::fileBytes(files[0]), before);
        EXPECT_EQ(modified.count, 1);
        EXPECT_TRUE(NavHarness::waitFor([&] { return !ui.openGLView()->angleRotate().isRotatedOrFlipped(); }, 5));
    }

    // A job cancelled before it started still ends the hold.
    {
        // The save has just replaced the file, so it is opened anew before the next turn.
        ASSERT_TRUE(openAndWait(ui, files[0]));
        turnRight(ui);
        StepGate hold("beforeWrite");
        int first = -100, second = -100;
        nav->beginSaveCurFileToPath(files[0], [&](int r) { first = r; });
        ASSERT_TRUE(NavHarness::waitFor([&] { return bool(hold.reached); }, 10));
        // The first job is held at its write, so this one is still queued when Esc arrives. It
        // must report the cancellation without ever running, and its target must not appear.
        nav->beginSaveCurFileToPath(dir.filePath("other.jpg"), [&](int r) { second = r; });
        pressEsc(ui);
        hold.released = true;
        ASSERT_TRUE(NavHarness::waitFor([&] { return first != -100 && second != -100; }, 10));
        EXPECT_EQ(first, SaveResultCancelled);
        EXPECT_EQ(second, SaveResultCancelled);
        EXPECT_FALSE(QFile::exists(dir.filePath("other.jpg")));
    }
    QCoreApplication::processEvents();
    // Monitors marked as removed may still stand in the list, so only live ones are counted. The
    // number taken earlier may include such entries too, hence "at most" and not "equal".
    size_t live = 0;
    for (const auto &m : ZBEventMonitorCenter::eventMonitorCenter().eventMonitors())
        live += m->removed() ? 0 : 1;
    EXPECT_LE(live, monitorsBefore);
    // The cancelled saves left the turn pending. Dropped here, it cannot start another save when
    // the arrow key moves on.
    ui.openGLView()->resetRotateAngle();
    QTest::keyClick(ui.window()->windowHandle(), Qt::Key_Right);
    EXPECT_TRUE(NavHarness::waitFor([&] { return nav->curFileIndex() == 1u; }, 5)) << "keys reach the viewer again";
}

// If the viewer relied on the modification date alone, it would keep the old pixels here. The test
// sets the old date again after the write and expects a reload all the same.
TEST_F(SaveWindow, OwnSaveReloadsTheFileEvenWhenItsDateDidNotMove)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 1, 64, 48);
    ASSERT_TRUE(openAndWait(ui, files[0]));
    NavigateController *nav = ui.navigateController();
    // Holding on to the old record also keeps its address in use, so a new record cannot look like
    // the same one in the comparison below.
    const ZBNavFileInfoPtr before = nav->curFileInfo();
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(files[0]).constData(), &st), 0);
    const QDateTime stamp = QFileInfo(files[0]).lastModified();
    // A coarse clock: the rewritten file keeps the very date it had.
    NavigateSaveFileSession::setStepHookForTesting([&](const char *step) {
        // Runs between the replacement of the file and the handling of the result, so the viewer
        // never sees the new date. The times come from stat and keep their nanoseconds.
        if (std::strcmp(step, "afterWrite") == 0) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::utimensat(AT_FDCWD, QFile::encodeName(files[0]).constData(), times, 0);
        }
    });
    turnRight(ui);
    EXPECT_EQ(gate(ui), CheckAndSaveSavedInPlace);
    // The hook refers to local variables and must not outlive them.
    NavigateSaveFileSession::setStepHookForTesting(nullptr);
    // A condition of the test itself: had the date moved, the reload would prove nothing.
    ASSERT_EQ(QFileInfo(files[0]).lastModified(), stamp);
    EXPECT_NE(nav->curFileInfo(), before) << "the cache entry is made anew";
    EXPECT_FALSE(ui.openGLView()->angleRotate().isRotatedOrFlipped()) << "the saved turn is not applied twice";
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 1; }));
    const ZBImagePtr shown = ui.openGLView()->validImage();
    ASSERT_TRUE(shown && shown->originalImgBaseInfo());
    // The source was 64x48. Seeing 48x64 as the raw size shows that the turned file was decoded,
    // not the old picture turned by the view.
    EXPECT_EQ(shown->originalImgBaseInfo()->rawFrameSize(), QSizeF(48, 64)) << "the view shows the saved pixels";
}

// Saves the same turned picture once per format and setting, playing the user in the panel, and
// then saves over a file that is already listed.
TEST_F(SaveWindow, SaveAsWritesEachFormatWithItsOptions)
{
    QTemporaryDir dir, out;
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 96, 64);
    ASSERT_TRUE(openAndWait(ui, files[0]));
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->filePaths().size() == 2; }));
    NavigateController *nav = ui.navigateController();

    // A compression of 0 and a quality of -1 mean that the control is left alone. The other
    // compression numbers are values of the TIFF compression tag, so the same number selects the
    // menu entry and checks the written file.
    struct Case { const char *type; const char *name; int compression; int quality; };
    const Case cases[] = {
        {"image/jpeg", "q30.jpg", 0, 30}, {"image/jpeg", "q95.jpg", 0, 95},
        {"image/jp2", "q30.jp2", 0, 30}, {"image/jp2", "q100.jp2", 0, 100},
        {"image/png", "p.png", 0, -1}, {"image/bmp", "b.bmp", 0, -1},
        {"image/tiff", "lzw.tiff", 5, -1}, {"image/tiff", "packbits.tiff", 32773, -1},
        {"image/tiff", "none.tiff", 1, -1},
    };
    for (const Case &c : cases) {
        // Save As takes the viewer to the new file, so each round has to return to the source and
        // wait until its folder is listed again.
        ASSERT_TRUE(openAndWait(ui, files[0]));
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().contains(ZBPathString(files[1])); }));
        turnRight(ui);
        ZBSavePanelWrapper::setModalRunnerForTesting([&](QFileDialog &d) {
            auto *format = d.findChild<QComboBox *>("formatMenu");
            format->setCurrentIndex(format->findData(QString(c.type)));
            // setCurrentIndex does not send activated, which is meant for a user's choice, so the
            // signal is sent by hand. The same holds for the compression menu below.
            emit format->activated(format->currentIndex());
            if (c.compression) {
                auto *menu = d.findChild<QComboBox *>("compressionMenu");
                menu->setCurrentIndex(menu->findData(c.compression));
                emit menu->activated(menu->currentIndex());
            }
            if (c.quality >= 0)
                d.findChild<QSlider *>(QString(c.type) == "image/jp2" ? "jp2Quality" : "jpegQuality")->setValue(c.quality);
            d.selectFile(QDir(out.path()).filePath(c.name));
            // The LZW case is the one pictured, after its format and compression have been set.
            if (c.compression == 5)
                screenshot(d, "save-as-panel");
            return int(QDialog::Accepted);
        });
        ui.mainWndController()->performMenuAction("saveAsMenuItemClicked:");
        ASSERT_TRUE(waitForSaves(ui));
        const QString path = QDir(out.path()).filePath(c.name);
        const QImage back = writetest::readBack(path, c.type);
        // The source is 96x64, so a file with the turn applied measures 64x96.
        EXPECT_EQ(back.size(), QSize(64, 96)) << c.name << ": written turned";
        EXPECT_EQ(nav->curFilePath(), ZBPathString(path)) << "Save As goes to the new file";
        EXPECT_EQ(nav->curFileIndex(), 1u) << "inserted right after the source";

        if (c.compression) {
            EXPECT_EQ(writetest::readTiffTags(path).compression, c.compression) << c.name;
        }
    }
    auto size = [&](const char *name) { return QFileInfo(QDir(out.path()).filePath(name)).size(); };
    // With the same picture each time, a difference in size shows that the chosen quality or
    // compression reached the encoder.
    EXPECT_LT(size("q30.jpg"), size("q95.jpg"));
    EXPECT_LT(size("q30.jp2"), size("q100.jp2"));
    EXPECT_LT(size("lzw.tiff"), size("none.tiff"));
    EXPECT_EQ(QDir(ui.delegate()->mainConfig()->lastSaveAsDirUrl().toLocalFile()).absolutePath(),
              QDir(out.path()).absolutePath()) << "the folder is remembered";

    // Save As over a file of the list: it keeps its place and is reported as changed.
    ASSERT_TRUE(openAndWait(ui, files[0]));
    // The files written so far lie in another folder, so a fresh listing holds only the two
    // original ones.
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == 2; }));
    const QList<ZBPathString> order = nav->filePaths();
    NoteCount modified("fileModified");
    turnRight(ui);
    ZBSavePanelWrapper::setModalRunnerForTesting([&](QFileDialog &d) {
        d.selectFile(files[1]);
        return int(QDialog::Accepted);
    });
    ui.mainWndController()->performMenuAction("saveAsMenuItemClicked:");
    ASSERT_TRUE(waitForSaves(ui));
    EXPECT_EQ(nav->filePaths(), order);
    // Exactly one report, for the file written over. The source was not changed and must not be
    // named.
    EXPECT_EQ(modified.paths, QStringList{files[1]});
    EXPECT_EQ(writetest::readBack(files[1], "image/jpeg").size(), QSize(64, 96));
}

// Goes through the failure twice, with the name left free and with a folder under it. The middle
// one of three files is used, so the viewer has a next file to go to.
TEST_F(SaveWindow, AFileGoneOrReplacedByAFolderBeforeTheSaveIsReportedAndLetGo)
{
    for (bool folder : {false, true}) {
        QTemporaryDir dir;
        const QStringList files = navMakeJpegFolder(dir.path(), 3, 64, 48);
        ASSERT_TRUE(openAndWait(ui, files[1]));
        NavigateController *nav = ui.navigateController();
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == 3; }));
        turnRight(ui);
        // Removed only after the turn is pending, so the loss first shows when the save tries to
        // replace the file.
        ASSERT_TRUE(QFile::remove(files[1]));
        if (folder) {
            ASSERT_TRUE(QDir(dir.path()).mkdir("img_2.jpg"));
        }
        nav->doNavCurFileToNext(true);
        QMessageBox *alert = waitForAlert("IDS_FailedSaveFile");
        ASSERT_NE(alert, nullptr) << folder;
        EXPECT_TRUE(alert->informativeText().contains("img_2.jpg"));
        // The entry leaves the list and the viewer moves on once the alert is confirmed; both are
        // checked right afterwards.
        clickRole(alert, QMessageBox::AcceptRole);
        EXPECT_FALSE(nav->filePaths().contains(ZBPathString(files[1]))) << folder;
        EXPECT_EQ(nav->curFilePath(), ZBPathString(files[2])) << "went on to the next file";
        // Without the folder the name must stay unused, and with it the folder must still be
        // there. A save that made the file anew would fail the first round.
        EXPECT_EQ(QFileInfo(files[1]).exists(), folder) << "nothing made in its place";
        EXPECT_EQ(QFileInfo(files[1]).isDir(), folder);
        // The two neighbours are all that may be left. The filter skips folders but shows hidden
        // files, so a forgotten temporary would be counted.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
}

// A drag that starts with a pending turn asks first, and accepting has to give the same care as
// any other save: one report, the mode kept and nothing left behind.
TEST_F(SaveWindow, TheDragPromptSavesOverTheFileThroughTheSaveSession)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 64, 48);
    ASSERT_TRUE(QFile::setPermissions(files[0], QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    // Read back after setting it, so the comparison uses what the file system really stored. The
    // saved file is a new one and has to be given this mode.
    const int mode = writetest::fileMode(files[0]);
    ASSERT_TRUE(openAndWait(ui, files[0]));
    NavigateController *nav = ui.navigateController();
    NoteCount modified("fileModified");
    turnRight(ui);
    EXPECT_TRUE(nav->beginDraggingSessionInView(ui.openGLView(), nullptr, nav->curFileIndex()));
    ASSERT_TRUE(clickRole(waitForAlert(), QMessageBox::AcceptRole));
    ASSERT_TRUE(waitForSaves(ui));
    EXPECT_EQ(modified.paths, QStringList{files[0]});
    // A quarter turn of 64x48.
    EXPECT_EQ(writetest::readBack(files[0], "image/jpeg").size(), QSize(48, 64));
    EXPECT_EQ(writetest::fileMode(files[0]), mode);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2) << "no temporary file left";
}

TEST_F(SaveWindow, ViewerCommandsAreEnabledInTheMenus)
{
    QTemporaryDir dir;
    const QStringList files = navMakeJpegFolder(dir.path(), 1, 64, 48);
    const QString gif = dir.filePath("anim.gif");
    // The result is not looked at here; a missing corpus shows when the file is checked below,
    // after the JPEG part has run.
    QFile::copy(QStringLiteral(VITRINE_CORPUS_DIR) + "/gif/gdk-pixbuf/aero.gif", gif);
    MainWndController *main = ui.mainWndController();
    const MainActionType commands[] = {MainActionTypeSaveAs, MainActionTypeRevealInFinder, MainActionTypeCopy,
                                       MainActionTypeMoveToTrash, MainActionTypeRotateLeft, MainActionTypeRotateRight,
                                       MainActionTypeFlipHorizontal, MainActionTypeFlipVertical};
    ASSERT_TRUE(openAndWait(ui, files[0]));
    for (MainActionType t : commands)
        EXPECT_TRUE(main->canDoAction(t)) << t;
    // Ctrl+R is the menu item that turns the image.
    QAction *shortcut = nullptr;
    for (QAction *a : ui.window()->menuBar()->findChildren<QAction *>())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_R))
            shortcut = a;
    ASSERT_NE(shortcut, nullptr);
    EXPECT_EQ(shortcut->property("menuAction").toString(), "rotateRightMenuItemClicked:");
    ASSERT_TRUE(main->validateMenuItem(shortcut));
    shortcut->trigger();
    ui.openGLView()->endRotate();
    EXPECT_TRUE(ui.openGLView()->angleRotate().isRotatedOrFlipped());
    // A turn left pending would set off a save when the GIF is opened.
    ui.openGLView()->resetRotateAngle();
    if (!QFileInfo::exists(gif))
        GTEST_SKIP() << "corpus missing";
    ASSERT_TRUE(openAndWait(ui, gif));
    for (MainActionType t : commands) {
        // A GIF can be saved under another name, shown in its folder and moved to the trash.
        // Copying, turning and flipping must all be off for it.
        const bool gifAllows = t == MainActionTypeSaveAs || t == MainActionTypeRevealInFinder
            || t == MainActionTypeMoveToTrash;
        EXPECT_EQ(main->canDoAction(t), gifAllows) << t;
    }
}

// The camera entries of a file, leaving out what only says where a block
// was stored (offsets and the sizes of blocks that moved) and the thumbnail,
// which is made anew.
std::map<std::string, std::string> cameraEntries(const QString &path)
{
    std::map<std::string, std::string> out;
    for (const auto &[key, value] : writetest::readMetadata(path)) {
        // rfind with position 0 matches only at the start of the key, so it drops the whole
        // thumbnail group. "Offset" is dropped wherever it stands in a key.
        if (key.rfind("Exif.Thumbnail.", 0) == 0 || key == "Exif.Image.ExifTag" || key == "Exif.Image.GPSTag"
            || key == "Exif.Photo.InteroperabilityTag" || key == "Exif.Photo.MakerNote"
            || key.find("Offset") != std::string::npos)
            continue;
        out[key] = value;
    }
    return out;
}

QImage exifThumbnailOf(const QString &path)
{
    // Exiv2 reads from this memory without copying it, so the bytes are declared first and outlive
    // the image object.
    const QByteArray bytes = writetest::fileBytes(path);
    auto file = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte *>(bytes.constData()), long(bytes.size()));
    file->readMetadata();
    // A file without a thumbnail gives an empty buffer and in the end a null image, which the test
    // checks for on the original. The fixed pixel format lets two results be compared directly.
    const Exiv2::DataBuf buf = Exiv2::ExifThumbC(file->exifData()).copy();
    return QImage::fromData(QByteArray(reinterpret_cast<const char *>(buf.pData_), qsizetype(buf.size_)), "JPEG")
        .convertToFormat(QImage::Format_RGB888);
}

// Turns a real photograph four times with a save after each turn, so each turn starts from the
// file the previous one wrote. A save that encoded the picture again would add up losses and fail
// the exact comparison at the end.
TEST_F(SaveWindow, ACameraJpegTurnedRightFourTimesComesBackBitForBitWithItsEntries)
{
    const QString camera = decodetest::corpusPath("exif-samples/ianare/jpg/gps/DSCN0010.jpg");
    if (!QFileInfo::exists(camera))
        GTEST_SKIP() << "corpus missing";
    QTemporaryDir dir;
    const QString photo = dir.filePath("a.jpg");
    ASSERT_TRUE(QFile::copy(camera, photo));
    ASSERT_TRUE(writeOrientedJpeg(dir.filePath("b.jpg"), 64, 32, 1));
    // Original and result are brought to one pixel format, as both the exact and the averaged
    // comparison work on the pixels.
    const QImage original = writetest::readBack(photo, "image/jpeg").convertToFormat(QImage::Format_RGB888);
    const QImage originalThumb = exifThumbnailOf(photo);
    ASSERT_FALSE(originalThumb.isNull());
    const auto entries = cameraEntries(photo);
    const qint64 size = QFileInfo(photo).size();

    QAction *rotateRight = nullptr;
    for (QAction *a : ui.window()->menuBar()->findChildren<QAction *>())
        if (a->property("menuAction").toString() == "rotateRightMenuItemClicked:")
            rotateRight = a;
    ASSERT_NE(rotateRight, nullptr);
    ASSERT_TRUE(openAndWait(ui, photo));
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->filePaths().size() == 2; }));
    for (int turn = 1; turn <= 4; ++turn) {
        SCOPED_TRACE(turn);
        ASSERT_TRUE(ui.mainWndController()->validateMenuItem(rotateRight));
        rotateRight->trigger();
        ui.openGLView()->endRotate();
        // Going on saves the turn over the file first; then back to it.
        ui.navigateController()->doNavCurFileToNext(true);
        ASSERT_TRUE(waitForSaves(ui));
        ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->curFileIndex() == 1; }));
        ui.navigateController()->doNavCurFileToNext(false);
        // Back on the photograph, the test waits until the saved version is loaded; the next turn
        // has to start from that one.
        ASSERT_TRUE(NavHarness::waitFor([&] {
            return ui.navigateController()->curFileIndex() == 0 && ui.navigateController()->curFileState() == 1;
        }));
        const auto meta = writetest::readMetadata(photo);
        EXPECT_EQ(meta.count("Exif.Image.Orientation") ? meta.at("Exif.Image.Orientation") : "1", "1");
        if (turn == 1) {
            // The picture and its thumbnail stand the same way.
            const QImage back = writetest::readBack(photo, "image/jpeg").convertToFormat(QImage::Format_RGB888);
            ASSERT_EQ(back.size(), original.size().transposed());
            // A small average difference is allowed, since the turned file is decoded afresh.
            // Exact equality is asked only after the fourth turn.
            EXPECT_LT(turntest::meanDifference(back, original.transformed(QTransform().rotate(90))), 1.0);
            const QImage thumb = exifThumbnailOf(photo);
            // The thumbnail is encoded anew at each save, so its limit is wider than the
            // picture's.
            EXPECT_LT(turntest::meanDifference(thumb, originalThumb.transformed(QTransform().rotate(90))), 8.0);
        }
    }
    const QImage back = writetest::readBack(photo, "image/jpeg").convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(back, original) << "four lossless turns give back the very pixels";
    EXPECT_EQ(cameraEntries(photo), entries);
    EXPECT_LT(turntest::meanDifference(exifThumbnailOf(photo), originalThumb), 8.0);
    // Allows a tenth of growth over all four saves, so a file of 100000 bytes must stay below
    // 110000. Old thumbnails or metadata piling up would break this.
    EXPECT_LT(QFileInfo(photo).size(), size * 11 / 10);
}

} // namespace

namespace {

// Quitting goes through the unsaved-turn gate: Ctrl+L then Ctrl+Q saves a
// writable file before the program quits; a file that cannot be overwritten
// gets the Save As offer, whose Cancel keeps the program open; closing the
// window passes the same gate.
TEST_F(SaveWindow, QuittingOrClosingSavesAPendingTurnFirst)
{
    // Counts the requests to quit in place of ending the test program, so one test can quit
    // several times.
    int quits = 0;
    ui.mainWndController()->setQuitForTesting([&] { ++quits; });
    QWindow *window = ui.window()->windowHandle();
    auto press = [&](Qt::Key key) {
        // A menu shortcut needs its window active (an alert just closed over it).
        ui.window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ui.window()));
        // A shortcut does nothing while its menu item is disabled, so the items are brought up to
        // date for the present file and turn first.
        ui.mainWndController()->validateAllMenuItems();
        QTest::keyClick(window, key, Qt::ControlModifier);
    };

    // The Save As offer: Cancel keeps the program open, then Save As quits.
    const QString jp2 = fileIn("shot.jp2");
    ASSERT_TRUE(openAndWait(ui, jp2));
    const QByteArray jp2Before = writetest::fileBytes(jp2);
    press(Qt::Key_L);
    ui.openGLView()->endRotate();
    ASSERT_TRUE(ui.openGLView()->angleRotate().isRotatedOrFlipped());
    press(Qt::Key_Q);
    QMessageBox *offer = waitForAlert("IDS_SAVE_PHOTOTIP");
    ASSERT_NE(offer, nullptr);
    // Two buttons only, Save As and Cancel: the offer has no way to quit and drop the turn.
    EXPECT_EQ(offer->buttons().size(), 2);
    EXPECT_TRUE(clickRole(offer, QMessageBox::RejectRole));   // Cancel
    // Gives a wrongly passed-on quit time to arrive before the counter is checked.
    QTest::qWait(100);
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(ui.window()->isVisible()) << "Cancel keeps the program open";
    EXPECT_TRUE(ui.openGLView()->angleRotate().isRotatedOrFlipped()) << "the turn is still pending";

    const QString savedAs = QFileInfo(jp2).absolutePath() + "/shot turned.jpg";
    ZBSavePanelWrapper::setModalRunnerForTesting([&](QFileDialog &d) {
        d.selectFile(savedAs);
        return int(QDialog::Accepted);
    });
    // Uses the turn that Cancel left pending; no new one is made. The same prompt therefore has to
    // come a second time.
    press(Qt::Key_Q);
    EXPECT_TRUE(clickRole(waitForAlert("IDS_SAVE_PHOTOTIP"), QMessageBox::AcceptRole));
    EXPECT_TRUE(NavHarness::waitFor([&] { return quits == 1; }, 20));
    // Orientation 6 turns right and Ctrl+L turns left, so the result is the stored picture with
    // red at the top left.
    EXPECT_EQ(colorName(quadrantColor(writetest::readBack(savedAs, "image/jpeg"), 0)), "red") << "written turned";
    EXPECT_EQ(writetest::fileBytes(jp2), jp2Before);
    EXPECT_FALSE(ui.window()->isVisible());

    // A writable file is saved without asking, by Quit and by closing the window.
    for (const bool byQuit : {true, false}) {
        // The previous round hid the window, so it is shown again and its handle fetched anew for
        // the key presses.
        ui.window()->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        window = ui.window()->windowHandle();
        const QString jpeg = fileIn(byQuit ? "quit.jpg" : "close.jpg");
        ASSERT_TRUE(openAndWait(ui, jpeg));
        const QByteArray before = writetest::fileBytes(jpeg);
        press(Qt::Key_L);
        ui.openGLView()->endRotate();
        // Reset because the Save As part, or the round before, has already counted a quit.
        quits = 0;
        if (byQuit)
            press(Qt::Key_Q);
        else
            ui.window()->close();
        EXPECT_TRUE(NavHarness::waitFor([&] { return !ui.window()->isVisible(); }, 20)) << byQuit;
        // Both ways hide the window, but only Quit asks the program to end.
        EXPECT_EQ(quits, byQuit ? 1 : 0);
        EXPECT_NE(writetest::fileBytes(jpeg), before) << byQuit;
        // Orientation 6 turned left is the stored picture itself, now marked upright.
        const auto meta = writetest::readMetadata(jpeg);
        EXPECT_EQ(meta.count("Exif.Image.Orientation") ? meta.at("Exif.Image.Orientation") : "1", "1") << byQuit;
        EXPECT_EQ(colorName(quadrantColor(writetest::readBack(jpeg, "image/jpeg"), 0)), "red") << byQuit;
    }
}

// A name typed without an extension is written with the chosen format's
// extension, whichever format the popup shows.
TEST_F(SaveWindow, SaveAsAddsTheChosenFormatsExtensionToATypedName)
{
    QTemporaryDir out;
    const QString photo = fileIn("photo.jpg");
    ASSERT_TRUE(openAndWait(ui, photo));
    // typed is the name as entered in the panel and written is the file expected on disk for that
    // format.
    struct Case { const char *type; const char *typed; const char *written; };
    const Case cases[] = {
        {"image/jpeg", "typed", "typed.jpg"},
        {"image/png", "as png", "as png.png"},
        {"image/tiff", "tiff then", "tiff then.tiff"},
    };
    for (const Case &c : cases) {
        // The Save As before went on to its new file, so the source is opened again each time.
        ASSERT_TRUE(openAndWait(ui, photo));
        turnRight(ui);
        ZBSavePanelWrapper::setModalRunnerForTesting([&](QFileDialog &d) {
            auto *format = d.findChild<QComboBox *>("formatMenu");
            format->setCurrentIndex(format->findData(QString(c.type)));
            emit format->activated(format->currentIndex());
            d.selectFile(QDir(out.path()).filePath(c.typed));
            // A first size in which the file list's columns can be read.
            EXPECT_GE(d.width(), 900);
            EXPECT_GE(d.height(), 560);
            // The tree belongs to the dialog's detailed view. Where it is not found, the column
            // checks are skipped.
            if (auto *list = d.findChild<QTreeView *>("treeView")) {
                const QFontMetrics metrics(list->font());
                EXPECT_GE(list->header()->sectionSize(2), metrics.horizontalAdvance("JPEG image")) << "type names uncut";
                EXPECT_GE(list->header()->sectionSize(1), metrics.horizontalAdvance("476.5 KiB"));
            }
            return int(QDialog::Accepted);
        });
        ui.mainWndController()->performMenuAction("saveAsMenuItemClicked:");
        ASSERT_TRUE(waitForSaves(ui));
        // Waits half a second for a failure alert that must not come; running out of time gives
        // null.
        EXPECT_EQ(waitForAlert("IDS_FailedSaveFile", 0.5), nullptr) << c.typed;
        const QString written = QDir(out.path()).filePath(c.written);
        EXPECT_FALSE(writetest::readBack(written, c.type).isNull()) << c.written;
        EXPECT_EQ(ui.navigateController()->curFilePath(), ZBPathString(written));
        ui.openGLView()->resetRotateAngle();
    }
}

} // namespace

namespace {

// A folder on a small file system of its own, filled up (root can mount
// one); empty when mounting is not allowed here.
struct FullDisk {
    QTemporaryDir dir;
    bool mounted = false;
    FullDisk()
    {
        // Mounting is tried only as root, and a failure just leaves mounted false, so that the
        // test can take its other way.
        mounted = ::geteuid() == 0
                  && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=512k", "tmpfs", dir.path()}) == 0;
    }
    void fill()
    {
        QFile filler(dir.filePath("filler"));
        if (!filler.open(QIODevice::WriteOnly))
            return;
        const QByteArray block(4096, 'f');
        // Without the flush QFile would hold blocks in its buffer and report success for data the
        // disk never took. The loop ends at the first block that does not fit.
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    ~FullDisk()
    {
        // The lazy unmount detaches the folder even if a file in it is still open. It runs before
        // the member dir is destroyed, so the mount point can then be removed.
        if (mounted)
            QProcess::execute("umount", {"-l", dir.path()});
    }
};

} // namespace

// Makes an in-place save fail for a known cause and looks for the system's own words in the alert.
// With a mount the cause is a really full disk; otherwise the writer is made to fail, which gives
// a different text.
TEST_F(SaveWindow, AFailedRotationSaveNamesTheSystemsReasonInItsAlert)
{
    FullDisk disk;
    QString expected = "No space left on device";
    QString photo;
    if (disk.mounted) {
        photo = disk.dir.filePath("turned.jpg");
        // Written before the disk is filled, so the photograph is whole and only the save runs out
        // of space.
        writeOrientation6Jpeg(photo, 64, 32);
        disk.fill();
    } else {
        // No mount here: the writer's own failure seam stands in for the disk.
        photo = fileIn("turned.jpg");
        expected = "Input/output error";
    }
    ASSERT_TRUE(openAndWait(ui, photo));
    const QByteArray before = writetest::fileBytes(photo);
    turnRight(ui);
    if (!disk.mounted)
        imageio::AtomicFile::setWriteFailsAfterBytesForTesting(0);
    EXPECT_EQ(gate(ui), CheckAndSaveInPlaceFailed);
    // TearDown does not reset this seam, so it is switched off here before anything else writes.
    imageio::AtomicFile::setWriteFailsAfterBytesForTesting(-1);
    EXPECT_EQ(writetest::fileBytes(photo), before);
    QMessageBox *alert = waitForAlert("IDS_FailedSaveFile");
    ASSERT_NE(alert, nullptr);
    // The name and the reason may stand in either part of the alert, so both parts are searched
    // together.
    const QString shown = alert->text() + "\n" + alert->informativeText();
    EXPECT_TRUE(shown.contains("turned.jpg")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(expected)) << shown.toStdString();
    EXPECT_TRUE(clickRole(alert, QMessageBox::AcceptRole));
    // The failed save leaves the turn pending; dropped here, it does not reach the teardown.
    ui.openGLView()->resetRotateAngle();
}
