// The viewer controller over a recording view: opening and the folder
// search, the load order on the shared queue, the cache window, navigation
// with auto-repeat, file changes, zoom commands, show modes and the slideshow.
#include "foundation/MainConfig.h"
#include "foundation/PublicObject.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "platform/Slideshow.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "support/FakeClock.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavPreloadPolicy.h"
#include "viewer/navigate/NavStepPolicy.h"
#include "viewer/navigate/NavFileCommands.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/navigate/NavSlideshow.h"
#include "viewer/save/ZBSavePanelWrapper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// QList has no implicit conversion between element types, so each string is wrapped on its own and
// the order is kept.
QList<ZBPathString> toPaths(const QStringList &list)
{
    QList<ZBPathString> out;
    for (const QString &s : list)
        out << ZBPathString(s);
    return out;
}

// Counts notifications by name while it lives.
struct NoteLog {
    // Each name is registered under the same observer key, this object, with no sender filter. The
    // callback stores this pointer, so a log must stay at one address while it is registered.
    explicit NoteLog(const QStringList &names)
    {
        for (const QString &n : names)
            NotificationCenter::defaultCenter().addObserver(this, n, nullptr, [this](const Notification &note) {
                posted << note.name;
                // A later notification of the same name overwrites the earlier userInfo, so this
                // map answers what was said last, while the posted list answers how often.
                last[note.name] = note.userInfo;
            });
    }
    // One call drops the registrations for every name. Without it a notification posted after the
    // log's scope would write into destroyed members.
    ~NoteLog() { NotificationCenter::defaultCenter().removeObserver(this); }
    int count(const QString &n) const { return int(posted.count(n)); }
    QStringList posted;
    QHash<QString, QVariantMap> last;
};

// Each test gets a fresh folder and harness, but the configuration belongs to the shared
// application delegate and outlives them. A test that changes a setting can therefore influence
// later ones.
class NavigateControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Sorting by name is set again here because sortFiles() stores its order in the shared
        // configuration, and the indexes expected below rely on names in ascending order.
        config()->setSortByType(SortTypeByName);
    }
    static MainConfig *config() { return AppDelegate::sharedDelegate()->mainConfig(); }
    NavigateController &nav() { return *h.controller; }

    // Opens all files as the chosen ones (no search) and shows the viewer.
    void openAll(const QStringList &files, qint64 mode = ShowModeViewer)
    {
        // The files must be opened before the mode is set, because the viewer refuses to show
        // while its list is empty, as the show mode test checks.
        nav().openFilePaths(toPaths(files), files, false);
        h.main->setShowMode(mode);
    }
    // File numbers start at 1 and list indexes at 0, so fileName(250) is the file at index 249.
    QString fileName(int n) const { return QDir(dir.path()).filePath(QStringLiteral("img_%1.jpg").arg(n)); }

    // Members are destroyed in reverse order, so the harness with its controller goes first and
    // the folder is deleted after it. Swapping the two would remove the files under a live
    // controller.
    QTemporaryDir dir;
    NavHarness h;
};

TEST_F(NavigateControllerTest, OpeningOneFileShowsItAtOnceAndTheSearchFillsTheFolder)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 500, 16, 12);
    NoteLog log({"didChangeFileList", "didChangeCurFile"});
    const QString chosen = fileName(250);

    // The expectations up to the mode change are checked without waiting, so the one-file list
    // must be in place when the call returns. With a single file the title is the bare name
    // without a position.
    nav().openFilePaths({ZBPathString(chosen)}, {chosen}, false);
    EXPECT_EQ(nav().filePaths(), QList<ZBPathString>{ZBPathString(chosen)});
    EXPECT_EQ(nav().curFilePath(), ZBPathString(chosen));
    EXPECT_EQ(nav().windowTitle(), "img_250.jpg");
    EXPECT_EQ(log.count("didChangeFileList"), 1);

    h.main->setShowMode(ShowModeViewer);
    ASSERT_EQ(h.main->showMode(), ShowModeViewer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav().filePaths().size() == 500; }));
    // Numeric order puts img_2 before img_10, which gives img_250 index 249. The title counts from
    // one and so says 250.
    EXPECT_EQ(nav().filePaths(), toPaths(files));   // numeric by-name order
    EXPECT_EQ(nav().curFilePath(), ZBPathString(chosen));
    EXPECT_EQ(nav().curFileIndex(), 249u);
    EXPECT_EQ(nav().windowTitle(), "img_250.jpg ( 250 of 500 )");
    EXPECT_GE(log.count("didChangeFileList"), 2);
    EXPECT_EQ(log.last["didChangeCurFile"].value("filePath").value<ZBPathString>(), ZBPathString(chosen));

    // The current file's small thumbnail arrives and is shown.
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav().curFileState() == 1; }));
    // Slot 0 is the image the view draws. State 1 means that the current file has something to
    // show, so the two have to agree.
    EXPECT_TRUE(h.view.slot[0]);
}

// The queue is held so that no load runs and every request stays visible. The names are then
// compared as one list, which fixes both the set of loads and their order.
TEST_F(NavigateControllerTest, LoadsAreQueuedInTheFixedOrderAndOnlyOnce)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 20);
    // Nine visible items make a window of four files on each side of the current one, here indexes
    // 6 to 14 around 10.
    nav().toolbarHooks().photoBinMaxVisibleItemCount = [] { return qsizetype(9); };
    openAll(files);
    h.holdQueue();
    nav().doNavCurFileToIndex(9, false, nullptr);
    // Recording starts after the jump to index 9, so the list holds the requests of the following
    // step alone. That step also sets the direction, forward, which decides the order of the
    // neighbours.
    h.recordQueue();
    nav().doNavCurFileToNext(true);   // to index 10, forward
    ASSERT_EQ(nav().curFileIndex(), 10u);

    // The fitted type depends on the size of the view. Asking the loader with the same size keeps
    // the expectation right if the harness changes its bounds.
    const ImageScaleType fit =
        PublicObject::getPublicObject()->photoLoader()->isSmallFitinTypeByCheckSize(h.view.boundsSize()) ? 10 : 11;
    auto name = [&](int index, ImageScaleType type) {
        return NavigateController::loadOperationName(type, ZBPathString(files.at(index)));
    };
    // The current file comes first: small thumbnail (8), fitted image, large thumbnail (9), full
    // size (1). The fitted image of the next file follows before any neighbour's thumbnail,
    // because it is the likeliest next step.
    QStringList expected{name(10, 8), name(10, fit), name(10, 9), name(10, 1), name(11, fit)};
    // Nearest files come first, and at equal distance the one ahead precedes the one behind: +1,
    // -1, +2, -2 and so on from index 10.
    const QList<int> window{11, 9, 12, 8, 13, 7, 14, 6};
    for (int i : window)
        expected << name(i, 8);
    for (int i : window)
        expected << name(i, 9);
    // Fitted images reach three files to each side, one less than the thumbnails, so 14 and 6 are
    // absent. The whole list has 5 + 8 + 8 + 5 = 26 loads.
    for (int i : {9, 12, 8, 13, 7})   // 11 already asked for its fitted image
        expected << name(i, fit);
    EXPECT_EQ(h.recordedNames(), expected);

    const auto ops = h.recorded();
    ASSERT_EQ(ops.size(), expected.size());
    for (int i = 0; i < ops.size(); ++i)
        EXPECT_EQ(ops[i]->queuePriority(), i < 4 ? Operation::Normal : Operation::Low) << i;

    // The other files' loads wait for the current file's fitted decode and
    // then run a few at a time; the current file's own loads wait for nothing.
    const qsizetype k = NavPreloadPolicy::kSpeculativeLoadsAtOnce;
    // Positions 0 to 3 are the current file's loads, and ops[1] is its fitted decode. Each later
    // load also depends on the one k places before it, which forms k chains and so lets at most k
    // run together. If k were 2, loads 4 and 5 would wait for ops[1] alone and load 6 for ops[1]
    // and load 4.
    for (int i = 0; i < ops.size(); ++i) {
        const auto deps = ops[i]->dependencies();
        if (i < 4) {
            EXPECT_TRUE(deps.empty()) << i;
        } else {
            const bool waitsForEarlier = i - 4 >= k;
            ASSERT_EQ(deps.size(), waitsForEarlier ? 2u : 1u) << i;
            EXPECT_EQ(deps.front(), ops[1]) << i;
            if (waitsForEarlier) {
                EXPECT_EQ(deps.back(), ops[i - k]) << i;
            }
        }
    }

    // A second preload of the same file asks for nothing again.
    h.clearRecorded();
    // Clearing the recording does not clear the requests themselves. They are still outstanding on
    // the held queue, so the same preload must add nothing.
    nav().submitCacheOperation(true, false);
    EXPECT_TRUE(h.recordedNames().isEmpty());
}

// Holding the queue keeps the earlier loads unfinished, so each one can be checked for
// cancellation after the step instead of having completed meanwhile.
TEST_F(NavigateControllerTest, EveryNavigationCancelsTheSharedQueue)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 12);
    openAll(files);
    h.holdQueue();
    h.recordQueue();
    using Step = std::function<void()>;
    // The steps run in this order on one controller, so each starts from the file where the
    // previous one ended. The last entry starts and stops auto-repeat at once, without any tick
    // between.
    const QList<std::pair<const char *, Step>> steps = {
        {"next", [&] { nav().doNavCurFileToNext(true); }},
        {"previous", [&] { nav().doNavCurFileToNext(false); }},
        {"last", [&] { nav().doNavCurFileToFirst(false); }},
        {"index", [&] { nav().doNavCurFileToIndex(4, false, nullptr); }},
        {"auto-repeat", [&] { nav().beginAutoNav(true, false); nav().endAutoNav(); }},
    };
    for (const auto &[label, step] : steps) {
        h.clearRecorded();
        // Every round asks again for the current file's loads and its view image, because the
        // previous step cancelled what was queued.
        nav().submitCacheOperation(true, false);
        nav().updateOpenGLViewImage(0);
        // The operations are copied before the step. The step queues loads for its new file, and
        // those must not be mistaken for ones that should have been cancelled.
        const auto before = h.queue()->operations();
        step();
        for (const auto &op : before)
            EXPECT_TRUE(op->isCancelled()) << label << " left " << op->name().toStdString();
    }
}

TEST_F(NavigateControllerTest, NavigationWrapsAndJumps)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 30, 8, 8);
    openAll(files);
    NoteLog log({"didChangeCurFile"});
    // A single step wraps at both ends: back from index 0 leads to 29 and forward from 29 to 0.
    // Each of the two steps posts one change.
    nav().doNavCurFileToNext(false);
    EXPECT_EQ(nav().curFileIndex(), 29u);
    nav().doNavCurFileToNext(true);
    EXPECT_EQ(nav().curFileIndex(), 0u);
    EXPECT_EQ(log.count("didChangeCurFile"), 2);
    EXPECT_EQ(nav().windowTitle(), "img_1.jpg ( 1 of 30 )");

    nav().doNavCurFileToFirst(false);
    EXPECT_EQ(nav().curFileIndex(), 29u);
    nav().doNavCurFileToFirst(true);
    EXPECT_EQ(nav().curFileIndex(), 0u);

    // A page moves by one less than the visible items, so 8 items give a step of 7. From index 3 a
    // page down reaches 10. Unlike single steps, pages stop at the ends: 3 - 7 stops at 0 and 25 +
    // 7 stops at 29.
    nav().toolbarHooks().photoBinWholeVisibleItemCountOfCurPage = [] { return qsizetype(8); };
    nav().doNavCurFileToIndex(3, false, nullptr);
    nav().doNavCurFileByPageUp(true);
    EXPECT_EQ(nav().curFileIndex(), 0u);
    nav().doNavCurFileToIndex(3, false, nullptr);
    nav().doNavCurFileByPageUp(false);
    EXPECT_EQ(nav().curFileIndex(), 10u);
    nav().doNavCurFileToIndex(25, false, nullptr);
    nav().doNavCurFileByPageUp(false);
    EXPECT_EQ(nav().curFileIndex(), 29u);

    // The flag starts as true so that the false can only come from the callback. A jump to the
    // current file counts as completed, not as cancelled.
    bool cancelled = true;
    nav().doNavCurFileToIndex(29, false, [&](bool c) { cancelled = c; });
    EXPECT_FALSE(cancelled);
    // Index 30 is one past the end of the 30 files, and the jump is ignored rather than clamped or
    // wrapped.
    nav().doNavCurFileToIndex(30, false, nullptr);
    EXPECT_EQ(nav().curFileIndex(), 29u);

    // A turn pending on a file that cannot take it (".jpe" is read, never
    // written): the prompt offers Save As; a cancelled Save As keeps the
    // current file and reports cancelled.
    QTemporaryDir other;
    const QStringList two = navMakeJpegFolder(other.path(), 2, 8, 8);
    const QString jpe = QDir(other.path()).filePath("img_3.jpe");
    ASSERT_TRUE(QFile::rename(two[1], jpe));
    openAll({two[0], jpe});
    nav().doNavCurFileToNext(true);
    ASSERT_EQ(nav().curFilePath(), ZBPathString(jpe));
    h.drain();
    // The angle in the view is the unsaved turn. It is set after draining, so the image is already
    // loaded when the turn becomes pending.
    h.view.angle = ZBImageRotateAngle(90, 0, 0);
    // The runner stands in for the modal Save As dialog and answers as if it was dismissed, so the
    // test does not block in a nested dialog. It is static and has to be reset at the end of the
    // test.
    ZBSavePanelWrapper::setModalRunnerForTesting([](QFileDialog &) { return int(QDialog::Rejected); });
    // Looks for a visible message box among the top-level widgets while events are processed,
    // since the prompt may appear after the navigation call returns. With false it presses the
    // first button that lacks the accept role. It returns false if no box or no matching button is
    // found, so the caller's assertion fails instead of a null box being used.
    auto answerPrompt = [](bool saveAs) {
        QMessageBox *box = nullptr;
        NavHarness::waitFor([&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *b = qobject_cast<QMessageBox *>(w); b && b->isVisible())
                    box = b;
            return box != nullptr;
        }, 5);
        if (!box)
            return false;
        for (QAbstractButton *b : box->buttons())
            if ((box->buttonRole(b) == QMessageBox::AcceptRole) == saveAs) {
                b->click();
                return true;
            }
        return false;
    };
    // The flag now starts as false, the opposite of the earlier check, so a true can only be the
    // callback's report of the cancelled save.
    cancelled = false;
    nav().doNavCurFileToIndex(0, false, [&](bool c) { cancelled = c; });
    ASSERT_TRUE(answerPrompt(true));
    EXPECT_TRUE(NavHarness::waitFor([&] { return cancelled; }, 5));
    EXPECT_EQ(nav().curFileIndex(), 1u);
    // "Don't Save" goes on without writing.
    nav().doNavCurFileToNext(true);
    // The cancelled Save As left the turn pending, so leaving the file prompts again. This time
    // the step goes through and wraps from index 1 of two files to 0.
    ASSERT_TRUE(answerPrompt(false));
    EXPECT_TRUE(NavHarness::waitFor([&] { return nav().curFileIndex() == 0u; }, 5));
    ZBSavePanelWrapper::setModalRunnerForTesting(nullptr);
}

TEST_F(NavigateControllerTest, ArrowKeysRouteToNavigationAndZoom)
{
    FakeClock clock;
    const QStringList files = navMakeJpegFolder(dir.path(), 5, 8, 8);
    openAll(files);
    // Arrow key events carry the numeric pad and function flags even without a held modifier. The
    // controller has to disregard these two and look at the real modifiers.
    const quint64 pad = Event::NumericPadFlag | Event::FunctionFlag;
    auto key = [](char16_t ch, quint64 flags) {
        return Event::keyEvent(Event::KeyDown, 0, QString(QChar(ch)), flags);
    };
    struct Case { char16_t ch; quint64 flags; bool consumed; };
    // These keys return false so that another responder can take them. Shift, Option or Control
    // turns an arrow key away, and so does Command with forward delete. A plain Up arrow is passed
    // on too, as zooming needs Command.
    const Case passed[] = {
        {Event::LeftArrowChar, pad | Event::ShiftFlag, false}, {Event::RightArrowChar, pad | Event::OptionFlag, false},
        {Event::RightArrowChar, pad | Event::ControlFlag, false}, {Event::UpArrowChar, pad, false},
        {Event::ForwardDeleteChar, Event::CommandFlag, false}, {Event::DeleteChar, 0, false}, {u'x', 0, false},
    };
    for (const Case &c : passed)
        EXPECT_EQ(nav().performKeyDownEquivalent(key(c.ch, c.flags)), c.consumed) << int(c.ch);
    EXPECT_EQ(nav().curFileIndex(), 0u);

    // Command does not turn the right arrow away, so this press steps from index 0 to 1 like a
    // plain one.
    EXPECT_TRUE(nav().performKeyDownEquivalent(key(Event::RightArrowChar, pad | Event::CommandFlag)));
    EXPECT_EQ(nav().curFileIndex(), 1u);
    clock.advance(0.15);   // released: auto-repeat ends before its first tick
    EXPECT_FALSE(nav().autoNavStarted());
    clock.advance(1);
    EXPECT_EQ(nav().curFileIndex(), 1u);

    // Delete asks before moving the file to the trash; "No" keeps it.
    config()->setShowRemoveWarning(true);
    EXPECT_TRUE(nav().performKeyDownEquivalent(key(Event::ForwardDeleteChar, 0)));
    // The call returns while the question is still open, so the box can be fetched and answered
    // from here. The current file at this point is index 1, which is why files[1] must survive.
    QMessageBox *ask = nav().fileCommands().trashConfirmation();
    ASSERT_NE(ask, nullptr);
    for (QAbstractButton *b : ask->buttons())
        if (ask->buttonRole(b) == QMessageBox::RejectRole)
            b->click();
    // The box goes away through the event loop after the click, so its absence is waited for
    // rather than checked at once.
    EXPECT_TRUE(NavHarness::waitFor([&] { return !nav().fileCommands().trashConfirmation(); }, 5));
    EXPECT_TRUE(QFileInfo::exists(files[1]));

    // Command-Up zooms in continuously; the zoom ends 0.1 s after the last press.
    h.view.calls.clear();
    h.view.animated = true;
    // Every press begins the zoom again and postpones its end. After the loop 0.05 s have passed
    // since the last press, too little to end it. Another 0.06 s make 0.11 s, so there are three
    // begins but a single end, and the view takes input again.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(nav().performKeyDownEquivalent(key(Event::UpArrowChar, pad | Event::CommandFlag)));
        clock.advance(0.05);
    }
    EXPECT_FALSE(h.view.enabled);
    EXPECT_FALSE(h.view.calls.contains("endArrowKeyZoom"));
    clock.advance(0.06);
    EXPECT_EQ(h.view.calls.count("beginArrowKeyZoom in"), 3);
    EXPECT_EQ(h.view.calls.count("endArrowKeyZoom"), 1);
    EXPECT_TRUE(h.view.enabled);
    EXPECT_TRUE(nav().performKeyDownEquivalent(key(Event::DownArrowChar, pad | Event::CommandFlag)));
    EXPECT_TRUE(h.view.calls.contains("beginArrowKeyZoom out"));
}

// The fake clock drives both the controller's timers and the simulated key repeat, so two seconds
// of holding the key run without real waiting and give a predictable number of steps.
TEST_F(NavigateControllerTest, AutoRepeatFollowsTheTimingCurveAndLoadsOnlyThumbnails)
{
    FakeClock clock;
    const QStringList files = navMakeJpegFolder(dir.path(), 200, 8, 8);
    openAll(files);
    h.holdQueue();
    h.recordQueue();
    const quint64 pad = Event::NumericPadFlag | Event::FunctionFlag;
    // The last argument marks the event as a repeat of a held key. Distinct presses pass false and
    // are counted one by one in the next test.
    const Event right = Event::keyEvent(Event::KeyDown, 0, QString(QChar(Event::RightArrowChar)), pad, true);

    // Expected steps: one at once, one 0.2 s later, then by the curve.
    const double hold = 2.0;
    // The count starts at 1 for the step taken at the press itself. The loop then replays the
    // ticks from 0.2 s on, asking the curve for the next interval at each tick's own time. The
    // small tolerance keeps a tick at exactly two seconds from being lost to rounding.
    int expectedSteps = 1;
    // Ticks at 0.2 s, then each after the curve's interval at the tick's time.
    for (double t = NavStepPolicy::kAutoNavFirstDelay; t <= hold + 1e-9; t += NavStepPolicy::autoNavInterval(t))
        ++expectedSteps;

    const double start = clock.now();
    ASSERT_TRUE(nav().performKeyDownEquivalent(right));
    EXPECT_EQ(nav().curFileIndex(), 1u);
    EXPECT_FALSE(h.view.enabled);
    // The system's key repeat every 0.05 s keeps auto-repeat alive.
    while (clock.now() - start < hold - 1e-9) {
        clock.advance(0.05);
        nav().performKeyDownEquivalent(right);
    }
    EXPECT_TRUE(nav().autoNavStarted());
    // Starting from index 0, the index equals the number of steps taken. One step of difference is
    // allowed, since the last tick can fall on either side of the two second mark.
    EXPECT_NEAR(double(nav().curFileIndex()), double(expectedSteps), 1.0);
    EXPECT_GT(nav().curFileIndex(), 10u);
    // While the key is held, fitted and full-size images would be stale before they were decoded,
    // so the small (8) and large (9) thumbnails are the sole types asked for.
    for (const QString &n : h.recordedNames())
        EXPECT_TRUE(n.startsWith("load 8 ") || n.startsWith("load 9 ")) << n.toStdString();

    // Released: stops within 0.15 s, then the full set is asked for.
    const quint64 atRelease = nav().curFileIndex();
    h.clearRecorded();
    clock.advance(0.15);
    EXPECT_FALSE(nav().autoNavStarted());
    EXPECT_TRUE(h.view.enabled);
    // 0.15 s divided by steps of 0.02 s gives 7.5, so at most 8 further files can pass before the
    // repeat stops.
    EXPECT_LE(nav().curFileIndex(), atRelease + 8);   // steps of at least 0.02 s
    const quint64 stopped = nav().curFileIndex();
    clock.advance(1);
    EXPECT_EQ(nav().curFileIndex(), stopped);
    // The full-size type 1 was withheld during the repeat, so its request for the final file shows
    // that the normal load set is back.
    EXPECT_TRUE(h.recordedNames().contains(
        NavigateController::loadOperationName(1, ZBPathString(files.at(qsizetype(stopped))))));
}

TEST_F(NavigateControllerTest, EveryDistinctKeyPressStepsOneFileHoweverQuick)
{
    FakeClock clock;
    const QStringList files = navMakeJpegFolder(dir.path(), 20, 8, 8);
    openAll(files);
    const quint64 pad = Event::NumericPadFlag | Event::FunctionFlag;
    const Event press = Event::keyEvent(Event::KeyDown, 0, QString(QChar(Event::RightArrowChar)), pad, false);
    // The gaps run from slower to none at all. With a gap of 0 no clock time passes between
    // presses, so a controller that leaned on its timer would lose steps. The exact count also
    // rules out extra steps from a timer firing between presses.
    for (double gap : {0.1, 0.03, 0.0}) {
        const quint64 from = nav().curFileIndex();
        for (int i = 0; i < 4; ++i) {
            ASSERT_TRUE(nav().performKeyDownEquivalent(press));
            clock.advance(gap);
        }
        EXPECT_EQ(nav().curFileIndex(), from + 4) << "presses " << gap << " s apart";
        // Half a second without a press lets auto-repeat end, so the next gap starts from rest.
        clock.advance(0.5);
        EXPECT_FALSE(nav().autoNavStarted());
    }
}

TEST_F(NavigateControllerTest, CommandChecksFollowTheListTheIndexAndTheScale)
{
    const QStringList one = navMakeJpegFolder(dir.path() + "/one", 1, 8, 8);
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 8, 8);
    openAll(one);
    h.drain();
    // The one-file checks need a finished load. Otherwise a refusal could come from the missing
    // image instead of from the length of the list.
    ASSERT_EQ(nav().filePaths().size(), 1);
    ASSERT_EQ(nav().curFileState(), 1);
    // One file: no stepping; the slideshow still runs.
    for (int t : {44, 45, 46, 47, 48, 49})
        EXPECT_FALSE(nav().canDoAction(t)) << t;
    EXPECT_TRUE(nav().canDoAction(43));

    openAll(files);
    h.drain();
    struct Case { quint64 index; int type; bool allowed; };
    // On the first of three files 46 and 48 are refused, on the last 47 and 49. Types 44 and 45
    // stay allowed at index 0, where both directions lead to another file because steps wrap.
    const Case cases[] = {
        {0, 44, true}, {0, 45, true}, {0, 46, false}, {0, 48, false}, {0, 47, true}, {0, 49, true},
        {2, 46, true}, {2, 48, true}, {2, 47, false}, {2, 49, false},
    };
    for (const Case &c : cases) {
        nav().doNavCurFileToIndex(c.index, false, nullptr);
        // Each jump loads another file. Draining finishes that before the check, so the answer
        // depends on the index alone.
        h.drain();
        EXPECT_EQ(nav().canDoAction(c.type), c.allowed) << "index " << c.index << " type " << c.type;
    }
    // Actual size is offered only away from scale 1.0.
    h.view.viewScale = 1.0;
    EXPECT_FALSE(nav().canDoAction(33));
    h.view.viewScale = 0.5;
    EXPECT_TRUE(nav().canDoAction(33));
    // Everything waits while the favorite intro tip shows.
    nav().panelHooks().curLoveIntroTipsShowStatus = [] { return true; };
    EXPECT_FALSE(nav().canDoAction(33));
    EXPECT_FALSE(nav().canDoAction(45));
}

// No hook for the visible item count is set here, so a page falls back to a single file. Compare
// the navigation test, where 8 visible items give a step of 7.
TEST_F(NavigateControllerTest, PageStepsMoveOneFileWhileThePhotoBinHasNoPage)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 5, 8, 8);
    openAll(files);
    nav().doNavCurFileByPageUp(false);
    EXPECT_EQ(nav().curFileIndex(), 1u);
    nav().doNavCurFileByPageUp(true);
    EXPECT_EQ(nav().curFileIndex(), 0u);
}

TEST_F(NavigateControllerTest, SortingKeepsTheCurrentFileAndAlwaysPostsDidSortFileList)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 4, 8, 8);
    openAll(files);
    nav().doNavCurFileToIndex(1, false, nullptr);
    const ZBPathString current = *nav().curFilePath();
    NoteLog log({"didSortFileList"});
    // The 0x1000 bit reverses the order. The file at index 1 of 4 lands at index 2, and the last
    // file becomes the first.
    nav().sortFiles(SortType(SortTypeByName | 0x1000));
    EXPECT_EQ(config()->sortByType(), SortTypeByName | 0x1000);
    EXPECT_EQ(nav().curFilePath(), current);
    EXPECT_EQ(nav().curFileIndex(), 2u);
    EXPECT_EQ(nav().filePaths().first(), ZBPathString(files.last()));
    // The stored order again: nothing moves, the notification still comes.
    nav().sortFiles(SortType(SortTypeByName | 0x1000));
    EXPECT_EQ(nav().curFileIndex(), 2u);
    EXPECT_EQ(log.count("didSortFileList"), 2);
}

// The result is handed to didLoadImage() directly, as a finished load would deliver it. This makes
// it possible to pair a valid path and type with a header that does not match the file.
TEST_F(NavigateControllerTest, ALoadDecodedFromAnOlderStateOfTheFileIsDropped)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 40, 30);
    openAll(files);
    h.drain();
    const ZBNavFileInfoPtr entry = nav().curFileInfo();
    ASSERT_TRUE(entry && entry->imgBaseInfo());
    // A reduced type that nothing asked for yet.
    ImageScaleType type = 2;
    // The search needs a type without an image, because an image already present would hide
    // whether the delivered one was kept.
    while (type <= ImageScaleTypeSmallestReduced && entry->imageByType(type))
        ++type;
    ASSERT_LE(type, ImageScaleTypeSmallestReduced);
    // An image whose header is not the file's present header (another size).
    QImage pixels(20, 15, QImage::Format_RGBA8888_Premultiplied);
    pixels.fill(Qt::green);
    auto stale = ZBFileImgBaseInfo::createMemoryFileImgBaseInfoWithRawFrameSize(QSizeF(20, 15), {});
    // Path and type are right, but the header says 20 x 15 while the file is 40 x 30. The entry
    // must stay empty for this type.
    nav().didLoadImage({*nav().curFilePath(), type, NavLoadResult::Done, std::make_shared<ZBImage>(pixels, stale)});
    EXPECT_FALSE(entry->imageByType(type));
    // The same image with the file's own header is kept.
    nav().didLoadImage(
        {*nav().curFilePath(), type, NavLoadResult::Done, std::make_shared<ZBImage>(pixels, entry->imgBaseInfo())});
    EXPECT_TRUE(entry->imageByType(type));
}

// The picture of 900 x 600 is larger than both thumbnail sizes, so real scaling takes place. The
// longer side becomes 160 and the shorter about 107.
TEST_F(NavigateControllerTest, ALargeThumbnailLoadPostsASmallThumbnailOfAtMost160Pixels)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 1, 900, 600);
    // The log has to exist before the files are opened, otherwise a notification posted during
    // loading could be missed.
    NoteLog log({"didUpdateSmallThumb"});
    openAll(files);
    h.drain();
    ASSERT_TRUE(nav().curFileInfo()->imageByType(ImageScaleTypeFit256));
    ASSERT_GE(log.count("didUpdateSmallThumb"), 1);
    const ZBImagePtr thumb = log.last["didUpdateSmallThumb"].value(QStringLiteral("image")).value<ZBImagePtr>();
    ASSERT_TRUE(thumb);
    EXPECT_EQ(std::max(thumb->width(), thumb->height()), 160);
    EXPECT_LE(std::min(thumb->width(), thumb->height()), 160);
    ASSERT_TRUE(thumb->originalImgBaseInfo());
    // The thumbnail carries the header of the file it was made from, which lets a receiver tell
    // whether it belongs to the present state of the file.
    EXPECT_TRUE(thumb->originalImgBaseInfo()->isEqual(nav().curFileInfo()->imgBaseInfo()));
}

// A properties window as its own part will give it to the viewer.
class FakePropertiesWindow : public NavPropertiesWindow {
public:
    // The counter belongs to the test and not to the window, so it still tells the number of
    // constructions whatever happens to the windows.
    explicit FakePropertiesWindow(int *made) { ++*made; w.resize(200, 150); }
    // The interface asks for a mutable widget from a const method, hence the cast. The widget
    // stays a member of this object and must not be deleted by the caller.
    QWidget *window() const override { return const_cast<QWidget *>(&w); }
    bool showStatus() const override { return shown; }
    void show() override { shown = true; }
    void hide() override { shown = false; }
    QWidget w;
    bool shown = false;
};

TEST_F(NavigateControllerTest, ThePropertiesWindowIsMadeOnceToggledAndItsPlaceKept)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 8, 8);
    // Without the properties part nothing happens.
    openAll(files);
    nav().switchPropertiesWindow();
    EXPECT_FALSE(nav().curPropertiesWindowShowStatus());

    int made = 0;
    // The factory is called when the window is first needed. Setting the hook alone makes nothing,
    // so the counter still reads 0 after the refused switch.
    nav().panelHooks().makePropertiesWindow = [&] { return std::make_unique<FakePropertiesWindow>(&made); };
    // Only in the viewer.
    h.main->setShowMode(ShowModeStartBrowser);
    nav().switchPropertiesWindow();
    EXPECT_EQ(made, 0);
    h.main->setShowMode(ShowModeViewer);
    // A stored origin far off screen is pulled back inside the screen.
    config()->setInfoWindowOrigin(QPointF(5000, 5000));
    // The first switch makes the window and shows it. From then on switch toggles, while show
    // leaves a visible window as it is, and none of these calls makes a second one.
    nav().switchPropertiesWindow();
    ASSERT_EQ(made, 1);
    EXPECT_TRUE(nav().curPropertiesWindowShowStatus());
    nav().showPropertiesWindow();
    EXPECT_TRUE(nav().curPropertiesWindowShowStatus());
    nav().switchPropertiesWindow();
    EXPECT_FALSE(nav().curPropertiesWindowShowStatus());
    nav().showPropertiesWindow();
    EXPECT_TRUE(nav().curPropertiesWindowShowStatus());
    EXPECT_EQ(made, 1);

    // Saving writes the window's real position back. A value below 5000 in both directions shows
    // that the window was moved before it was shown and that the corrected place is what is kept.
    nav().savePopWindowsPostionInfo();
    const std::optional<QPointF> stored = config()->infoWindowOrigin();
    ASSERT_TRUE(stored);
    EXPECT_LT(stored->x(), 5000);
    EXPECT_LT(stored->y(), 5000);
    // The configuration is shared, so the stored origin is removed again for the tests that
    // follow.
    config()->setInfoWindowOrigin(std::nullopt);
}

// Large pictures are needed here: at 1600 x 1200 the thumbnails, the fitted image and the full
// size are different images, so it can be seen which of them are kept.
TEST_F(NavigateControllerTest, CacheKeepsTheWindowAndReplacesCoarserImages)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 40, 1600, 1200);
    nav().toolbarHooks().photoBinMaxVisibleItemCount = [] { return qsizetype(9); };
    h.view.viewScale = 0.6;   // about 960 pixels wide: finer than both thumbnails
    openAll(files);
    h.drain();
    ASSERT_EQ(nav().curFileState(), 1);
    const ZBNavFileInfoPtr cur = nav().curFileInfo();
    ASSERT_TRUE(cur);
    const ZBImagePtr small = cur->imageByType(8);
    ASSERT_TRUE(small && h.view.slot[0]);
    // The view ends on an image finer than the small thumbnail, and has its fit-in underlay.
    EXPECT_GT(h.view.slot[0]->width(), small->width());
    EXPECT_TRUE(h.view.slot[1]);

    nav().doNavCurFileToIndex(20, false, nullptr);
    h.drain();
    QSet<ZBPathString> window;
    // With nine visible items the window around index 20 is 16 to 24. The files cached around
    // index 0 before the jump must be gone, so every key left in the cache has to be in this set.
    for (int i = 16; i <= 24; ++i)
        window.insert(ZBPathString(files.at(i)));
    for (auto it = nav().cacheFileInfos().begin(); it != nav().cacheFileInfos().end(); ++it)
        EXPECT_TRUE(window.contains(it.key())) << it.key().path().toStdString();
    // Neighbours keep their fitted images, full sizes stay only for the current file.
    const ZBNavFileInfoPtr neighbour = nav().fileInfoByIndex(21);
    ASSERT_TRUE(neighbour);
    EXPECT_TRUE(neighbour->imageByType(8));
    // Type 1 is the full size and by far the largest image. Keeping it for neighbours would
    // multiply the memory used by the window.
    EXPECT_FALSE(neighbour->imageByType(1));
    EXPECT_TRUE(nav().curFileInfo()->imageByType(1));
}

TEST_F(NavigateControllerTest, DeletedFilesMoveToTheNeighbourAndTheLastLeavesTheViewer)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 4, 8, 8);
    openAll(files);
    // The files stay on disk, because the test merely reports them as deleted. This is why the
    // same paths can be opened again further down.
    auto remove = [&](const QStringList &paths) { nav().postNotificationForDeletedFiles(toPaths(paths)); };

    nav().doNavCurFileToIndex(1, false, nullptr);
    // The list is files 0 to 3 with index 1 current. Removing that file moves files[2] into its
    // place, so the index stays 1 while the path changes.
    remove({files[1]});
    EXPECT_EQ(nav().curFilePath(), ZBPathString(files[2]));
    EXPECT_EQ(nav().curFileIndex(), 1u);
    remove({files[0]});   // another file: the current one stays, at its new index
    EXPECT_EQ(nav().curFilePath(), ZBPathString(files[2]));
    EXPECT_EQ(nav().curFileIndex(), 0u);
    nav().doNavCurFileToFirst(false);
    // There is no file after the removed one to move up, so the one before it becomes current. Its
    // cached entry must also go.
    remove({files[3]});   // the current file was last
    EXPECT_EQ(nav().curFilePath(), ZBPathString(files[2]));
    EXPECT_FALSE(nav().fileInfoByPath(ZBPathString(files[3])));

    // With the list empty there is no current path, and the viewer is left and cannot be entered
    // again until files are opened.
    remove({files[2]});
    EXPECT_FALSE(nav().curFilePath());
    EXPECT_EQ(h.main->showMode(), ShowModeStartBrowser);
    EXPECT_FALSE(nav().canSwitchToViewMode());

    // In the opened-files viewer the last deletion leaves the empty opened-files mode.
    openAll(files.mid(0, 2), ShowModeOpenedFilesViewer);
    ASSERT_EQ(h.main->showMode(), ShowModeOpenedFilesViewer);
    // Both files go in one notification, so the current file and its only neighbour vanish
    // together and there is nothing to fall back to.
    remove(files.mid(0, 2));
    EXPECT_EQ(h.main->showMode(), ShowModeOpenedFilesEmpty);
}

TEST_F(NavigateControllerTest, BatchRenameReKeysListCacheAndRequests)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 8, 8);
    openAll(files);
    h.drain();
    // The image pointers are kept so that later comparisons can prove that the same images moved
    // to the new paths, rather than equal ones being decoded again.
    const ZBImagePtr thumb1 = nav().fileInfoByIndex(0)->imageByType(8);
    const ZBImagePtr thumb2 = nav().fileInfoByIndex(1)->imageByType(8);
    ASSERT_TRUE(thumb1 && thumb2);
    h.main->setShowMode(ShowModeThumbnailBrowser);
    // The mask holds the image types already asked for. It has to be non-zero here, or the
    // comparison after the rename would prove nothing.
    const qint64 mask2 = nav().operationImageTypeMaskForCacheFiles().value(ZBPathString(files[1]));
    ASSERT_NE(mask2, 0);
    NoteLog log({"didRenameCurrentFile"});

    // img_1 takes img_2's old name while img_2 moves on to a new one.
    const QString renamed = QDir(dir.path()).filePath("z_new.jpg");
    // On disk img_2 must move away first, since a rename does not replace an existing file. The
    // name it frees is then taken by img_1.
    QFile::rename(files[1], renamed);
    QFile::rename(files[0], files[1]);
    // files[1] is a new name in one pair and an old name in the other. Applying the pairs one
    // after another to the same table could overwrite or move an entry twice, so they have to take
    // effect together.
    QVariantMap map{{files[0], files[1]}, {files[1], renamed}};
    NotificationCenter::defaultCenter().postNotification("filesBatchRenamed", nullptr, map);

    // Outside the viewer the renamed files keep their places until it is shown again.
    EXPECT_EQ(nav().filePaths(), toPaths({files[1], renamed, files[2]}));
    EXPECT_TRUE(nav().needReorderFilePaths());
    EXPECT_EQ(nav().curFilePath(), ZBPathString(files[1]));
    EXPECT_EQ(log.count("didRenameCurrentFile"), 1);
    ASSERT_TRUE(nav().fileInfoByPath(ZBPathString(files[1])));
    ASSERT_TRUE(nav().fileInfoByPath(ZBPathString(renamed)));
    EXPECT_EQ(nav().fileInfoByPath(ZBPathString(files[1]))->imageByType(8), thumb1);
    EXPECT_EQ(nav().fileInfoByPath(ZBPathString(renamed))->imageByType(8), thumb2);
    // The entry stores its own path besides the key it is found under, and both have to change.
    EXPECT_EQ(nav().fileInfoByPath(ZBPathString(renamed))->filePath(), ZBPathString(renamed));
    EXPECT_EQ(nav().operationImageTypeMaskForCacheFiles().value(ZBPathString(renamed)), mask2)
        << "the request bits move with the file";
    // The search keeps a list of its own, which a later delivery would bring back to the viewer.
    // It needs the same renames, and a count of 1 shows that the reused name was not entered
    // twice.
    const auto task = nav().photoSearchHandler()->currentTask();
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->sortedFilePaths().contains(ZBPathString(renamed)));
    EXPECT_EQ(task->sortedFilePaths().count(ZBPathString(files[1])), 1);

    h.main->setShowMode(ShowModeViewer);
    // Showing the viewer applies the postponed sorting: z_new.jpg moves behind img_3.jpg, while
    // the current file stays at index 0.
    EXPECT_EQ(nav().filePaths(), toPaths({files[1], files[2], renamed}));
    EXPECT_FALSE(nav().needReorderFilePaths());
    EXPECT_EQ(nav().curFileIndex(), 0u);
}

TEST_F(NavigateControllerTest, ModifiedFileIsReadAgain)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 8, 8);
    openAll(files);
    h.drain();
    const ZBNavFileInfoPtr before = nav().curFileInfo();
    ASSERT_TRUE(before && before->imgBaseInfo());
    auto modified = [&] {
        NotificationCenter::defaultCenter().postNotification(
            "fileModified", nullptr, {{"filePath", QVariant::fromValue(ZBPathString(files[0]))}});
    };
    // The notification alone is no proof of a change. The same entry object must remain, so that
    // its loaded images are not thrown away.
    modified();   // unchanged on disk: ignored
    EXPECT_EQ(nav().curFileInfo(), before);

    QThread::msleep(20);
    navMakeJpegFolder(dir.path() + "/x", 1, 20, 10);
    // QFile::copy() fails if the target exists, so the old file is removed first.
    QFile::remove(files[0]);
    QFile::copy(dir.path() + "/x/img_1.jpg", files[0]);
    QFile f(files[0]);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // A modification time a minute ahead differs from the old one even on a file system that
    // stores times coarsely, so the change is certain to be noticed.
    f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime);
    f.close();
    h.view.calls.clear();
    modified();
    // The entry is replaced, not updated in place. A holder of the old pointer keeps the old
    // state, and the drained loads fill the new entry with the 20 x 10 header.
    EXPECT_NE(nav().curFileInfo(), before);
    EXPECT_TRUE(h.view.calls.contains("didChangeFile"));
    h.drain();
    ASSERT_TRUE(nav().curFileInfo()->imageByType(8));
    EXPECT_EQ(nav().curFileInfo()->imgBaseInfo()->rawFrameSize(), QSizeF(20, 10));
}

// A folder opened with its subfolders arrives in batches. Every batch posts the
// search's whole list, sorted, as it stands after that batch; the viewer's own
// list follows it without sharing the search's table (which would make every
// later batch copy it).
TEST_F(NavigateControllerTest, AFolderListedInBatchesPostsTheSearchsListAfterEachBatch)
{
    QStringList all = navMakeJpegFolder(dir.filePath(QStringLiteral("a")), 250, 8, 8);
    all += navMakeJpegFolder(dir.filePath(QStringLiteral("b")), 250, 8, 8);
    QList<QList<ZBPathString>> posted;
    QList<bool> searchTableOwn;
    // The callback runs inside the post, so it sees the search's list exactly as it stands for
    // that batch. It captures local variables by reference and therefore has to be removed before
    // the test ends.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("didChangeFileList"), nullptr,
                                                    [&](const Notification &note) {
        posted << note.userInfo.value(QStringLiteral("filePathList")).value<QList<ZBPathString>>();
        if (const auto task = nav().photoSearchHandler()->currentTask()) {
            EXPECT_EQ(posted.last(), task->sortedFilePaths()) << "batch " << posted.size();
            // isDetached() is true when no other list shares the data. If the viewer held a shared
            // copy, the search's next insertion would have to duplicate the entire table.
            searchTableOwn << task->sortedFilePaths().isDetached();
        }
    });

    // For a folder the extraction gives back one file to show at once. The rest is left to the
    // search, which gets the folder as its starting point.
    const QList<ZBPathString> first = AppDelegate::sharedDelegate()->extractSupportedFiles({dir.path()}, true);
    ASSERT_EQ(first.size(), 1);
    nav().openFilePaths(first, {dir.path()}, true);
    h.main->setShowMode(ShowModeViewer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return !nav().photoSearchHandler()->currentTask() && posted.size() >= 4; }));
    NotificationCenter::defaultCenter().removeObserver(this);

    QList<qsizetype> sizes;
    for (const QList<ZBPathString> &list : posted) {
        sizes << list.size();
        NavSortFileInfoList sorted(list);
        sorted.sortFilesByType(SortTypeByName);
        EXPECT_EQ(list, sorted.sortedFilePaths());
    }
    // The first post is the single opened file. Batches of 200 follow, and the last one brings the
    // remaining 100 of the 500.
    EXPECT_EQ(sizes, (QList<qsizetype>{1, 200, 400, 500}));
    EXPECT_EQ(searchTableOwn, (QList<bool>{true, true, true, true}));
    NavSortFileInfoList expected(toPaths(all));
    expected.sortFilesByType(SortTypeByName);
    EXPECT_EQ(nav().filePaths(), expected.sortedFilePaths());
    EXPECT_EQ(nav().curFilePath(), first.first());
    // Which file the extraction finds first is not fixed here, so its position is looked up in the
    // sorted list and raised by one for the title.
    EXPECT_EQ(nav().windowTitle(), QStringLiteral("%1 ( %2 of 500 )")
                                       .arg(QFileInfo(first.first().path()).fileName())
                                       .arg(expected.sortedFilePaths().indexOf(first.first()) + 1));
}

TEST_F(NavigateControllerTest, SearchDeliveryWithoutTheCurrentFileDropsItsPendingTurn)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 5, 8, 8);
    NoteLog log({"didChangeCurFile"});
    nav().openFilePaths({ZBPathString(files[2])}, {files[2]}, false);
    // The search's list no longer holds the current file (gone before the
    // folder was listed, and dropped from the search).
    QFile::remove(files[2]);
    // The path is dropped from the search as well as from the disk, so the delivered list lacks
    // the file that is current at that moment.
    nav().photoSearchHandler()->removeFromSearchedFiles({ZBPathString(files[2])});
    h.view.angle = ZBImageRotateAngle(90, 0, 0);
    h.main->setShowMode(ShowModeViewer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav().filePaths().size() == 4; }));
    EXPECT_EQ(nav().curFilePath(), ZBPathString(files[0]));
    EXPECT_EQ(nav().curFileIndex(), 0u);
    // The turn belonged to a file that is no longer in the list. It is reset without a prompt,
    // because there is nothing left to save it to and it must not pass to files[0].
    EXPECT_TRUE(h.view.calls.contains("resetRotateAngle"));
    EXPECT_FALSE(h.view.angle.isRotatedOrFlipped());
    EXPECT_EQ(log.last["didChangeCurFile"].value("filePath").value<ZBPathString>(), ZBPathString(files[0]));
}

TEST_F(NavigateControllerTest, ShowModesTakeInputAndAnimateTheFavoritesMargin)
{
    FakeClock clock;
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 8, 8);
    nav().openFilePaths(toPaths(files), files, false);
    // Opening files does not make the controller take key and wheel input. It joins the responders
    // when the viewer is shown and leaves them in another mode.
    EXPECT_TRUE(h.main->equivalentResponders().isEmpty());
    h.main->setShowMode(ShowModeViewer);
    EXPECT_TRUE(h.main->equivalentResponders().contains(&nav()));
    EXPECT_TRUE(h.view.enabled);

    h.main->setShowMode(ShowModeFavorites);
    EXPECT_FALSE(h.main->equivalentResponders().contains(&nav()));
    EXPECT_FALSE(h.view.enabled);
    // The margin is animated on the fake clock and has not moved at the switch itself. At 0.15 s
    // it lies between 0 and 30, and at 0.35 s it has arrived. Going back takes the same time.
    EXPECT_EQ(nav().viewPortMargin(), 0);
    clock.advance(0.15);
    EXPECT_GT(nav().viewPortMargin(), 0);
    EXPECT_LT(nav().viewPortMargin(), 30);
    clock.advance(0.2);
    EXPECT_EQ(nav().viewPortMargin(), 30);
    h.main->setShowMode(ShowModeViewer);
    clock.advance(0.35);
    EXPECT_EQ(nav().viewPortMargin(), 0);

    // Without files the viewer cannot be shown.
    nav().postNotificationForDeletedFiles(toPaths(files));
    EXPECT_EQ(h.main->showMode(), ShowModeStartBrowser);
    // The mode request is refused rather than failing: with an empty list the window stays in the
    // start browser.
    h.main->setShowMode(ShowModeViewer);
    EXPECT_EQ(h.main->showMode(), ShowModeStartBrowser);
}

TEST_F(NavigateControllerTest, ZoomCommandsNeedALoadedImage)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 8, 8);
    openAll(files);
    h.view.calls.clear();
    // Without a loaded image there is no size to fit, so the command must not reach the view.
    nav().switchToFitin();   // the small thumbnail is not there yet
    EXPECT_TRUE(h.view.calls.isEmpty());
    h.drain();
    ASSERT_EQ(nav().curFileState(), 1);
    nav().switchToOriginal();
    nav().switchToMaxScale();
    // Mode 4 leaves no entry in the calls. The two recorded ones come from the original size
    // command (2) and the maximum scale command (3).
    nav().switchToScaleMode(4);
    EXPECT_EQ(h.view.calls, QStringList({"switchToScaleMode 2", "switchToScaleMode 3"}));
}

TEST_F(NavigateControllerTest, SlideshowStartsAtTheCurrentFileAndWraps)
{
    FakeClock clock;
    const QStringList files = navMakeJpegFolder(dir.path(), 20, 8, 8);
    openAll(files);
    nav().doNavCurFileToIndex(7, false, nullptr);
    // The slideshow is a shared object that outlives the test. Its observer captures a local list
    // and is cleared again at the end.
    Slideshow &show = Slideshow::sharedSlideshow();
    show.setShowsWindow(false);
    QList<qsizetype> shown;
    show.setItemShownObserver([&](qsizetype i) { shown << i; });
    nav().playSlideshow();
    ASSERT_TRUE(show.isRunning());
    EXPECT_EQ(show.indexOfCurrentSlideshowItem(), 7);
    EXPECT_FALSE(show.currentImage().isNull());
    // Each picture stays 1.5 s, so 13 changes pass. From index 7 this gives 20, which wraps to 0
    // in a list of 20 files.
    clock.advance(1.5 * 13);
    EXPECT_EQ(show.indexOfCurrentSlideshowItem(), 0);   // wrapped after the last file
    EXPECT_TRUE(shown.contains(19));
    // Space pauses, so ten seconds more change nothing. The Left key still works while paused and
    // wraps from 0 back to 19.
    EXPECT_TRUE(show.handleKey(Qt::Key_Space));
    clock.advance(10);
    EXPECT_EQ(show.indexOfCurrentSlideshowItem(), 0);
    EXPECT_TRUE(show.handleKey(Qt::Key_Left));
    EXPECT_EQ(show.indexOfCurrentSlideshowItem(), 19);
    EXPECT_TRUE(show.handleKey(Qt::Key_Escape));
    EXPECT_FALSE(show.isRunning());
    show.setItemShownObserver(nullptr);
    EXPECT_EQ(nav().slideshow().nameOfSlideshowItemAtIndex(3), "img_4.jpg");
}

} // namespace

namespace {

TEST_F(NavigateControllerTest, UnreadableFileShowsTheBadImageBubble)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 8, 8);
    const QString bad = QDir(dir.path()).filePath("broken.jpg");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has the name of a JPEG but contents that cannot be decoded, so it passes as a
    // picture in the list and fails when it is loaded.
    f.write(QByteArray("\xFF\xD8\xFF\xE0 not really a JPEG"));
    f.close();
    openAll({bad, files[0]});
    ASSERT_EQ(nav().curFilePath(), ZBPathString(bad));
    // These checks come before draining, while the load is still pending. Afterwards the state
    // turns to 2 and the text changes from loading to bad image.
    EXPECT_EQ(nav().statusText(), Resources::string("IDS_LOADING"));
    EXPECT_TRUE(nav().statusShowWaiting());
    EXPECT_TRUE(nav().statusLoadingPlacement());
    h.drain();
    EXPECT_EQ(nav().curFileState(), 2);
    EXPECT_EQ(nav().statusText(), Resources::string("IDS_BAD_IMAGE"));
    EXPECT_FALSE(nav().statusShowWaiting());
    EXPECT_FALSE(nav().canDoAction(34));
    // Every type is marked failed, so nothing more is asked for the file.
    h.recordQueue();
    nav().submitCacheOperation(true, false);
    // Loads for the good neighbour may be recorded here. Operation names end with the path, which
    // picks out those for the broken file.
    for (const QString &n : h.recordedNames())
        EXPECT_FALSE(n.endsWith(bad)) << n.toStdString();

    nav().doNavCurFileToNext(true);
    h.drain();
    EXPECT_EQ(nav().curFileState(), 1);
    EXPECT_TRUE(nav().statusText().isEmpty());
}

TEST_F(NavigateControllerTest, WheelNavigatesOnlyWhenWheelZoomIsOff)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 8, 8);
    openAll(files);
    Event wheel;
    wheel.setType(Event::ScrollWheel);
    wheel.setScrollingDeltas(0, 1, false);
    struct Case { bool enabled, zoom, consumed; quint64 index; };
    // The index carries over from row to row. In the last row one notch up steps back from index 0
    // and wraps to 2, and the event is consumed. In the others it is passed on.
    const Case cases[] = {{true, true, false, 0}, {false, false, false, 0}, {true, false, true, 2}};
    for (const Case &c : cases) {
        config()->setMouseWheelEnabled(c.enabled);
        config()->setZoomWhileMouseWheel(c.zoom);
        EXPECT_EQ(nav().performScrollWheelEquivalent(wheel), c.consumed) << c.enabled << c.zoom;
        EXPECT_EQ(nav().curFileIndex(), c.index) << c.enabled << c.zoom;
    }
    // The view is told what the wheel does.
    nav().updateOpenGLViewSettingsByCurConfig();
    EXPECT_EQ(h.view.mouseWheelAction, 2);
    config()->setMouseWheelEnabled(false);
    nav().updateOpenGLViewSettingsByCurConfig();
    EXPECT_EQ(h.view.mouseWheelAction, 1);
}

} // namespace

namespace {

TEST_F(NavigateControllerTest, GifGetsNoFitinUnderlayAndOnlyItsLargeThumbIsEquivalent)
{
    const QString source = QStringLiteral(VITRINE_CORPUS_DIR "/gif/go-image/video-001.gif");
    if (!QFile::exists(source))
        GTEST_SKIP() << "corpus missing";
    const QString gif = QDir(dir.path()).filePath("a.gif");
    // The picture is copied into the test's own folder, so the controller works on a file the test
    // owns and the source stays untouched.
    ASSERT_TRUE(QFile::copy(source, gif));
    const QStringList files = navMakeJpegFolder(dir.path(), 1, 8, 8);
    openAll({gif, files[0]});
    ASSERT_EQ(nav().curFilePath(), ZBPathString(gif));
    h.drain();
    ASSERT_EQ(nav().curFileState(), 1);
    EXPECT_FALSE(h.view.slot[1]);
    EXPECT_TRUE(h.view.slot[0]);
    // The mask lists the types that may stand in for type 8. Clearing the bit of type 9 must leave
    // nothing, so no other type is treated as equal for a GIF.
    const qint64 mask8 = nav().curFileInfo()->equivalentImageTypeMask().value(8);
    EXPECT_EQ(mask8 & ~imageScaleTypeBit(9), 0) << mask8;
}

} // namespace

namespace {

TEST_F(NavigateControllerTest, DropShadowComesFromTheResources)
{
    const ZBImagePtr shadow = nav().loadOriginalImageByFileName("BG_PICShadow.tiff");
    ASSERT_TRUE(shadow);
    EXPECT_GT(shadow->width(), 21u);
    EXPECT_FALSE(nav().loadOriginalImageByFileName(QString()));
    EXPECT_FALSE(nav().loadOriginalImageByFileName("no-such-picture.tiff"));
    const ZBImagePtr first = nav().acquireShadowImage();
    EXPECT_TRUE(first);
    // The second call returns the same pointer, so the shadow is loaded once and shared from then
    // on.
    EXPECT_EQ(nav().acquireShadowImage(), first);
}

} // namespace
