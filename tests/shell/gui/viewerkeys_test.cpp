// The keys a Linux user expects, pressed in the window the program opens:
// Delete asks to move the file to the trash and Backspace does nothing,
// Home/End/Page Up/Page Down move through the files (also right after the
// zoom slider was clicked), Ctrl with =, +, keypad + and - zoom, F5 starts
// the slideshow. No toolbar control takes the focus on a click; F6 and Tab
// reach them. Screen readers find every button named and pressable.
#include "viewer/toolbar/FavBinButton.h"
#include "foundation/MainConfig.h"
#include "kit/ZBNormalCustomButton.h"
#include "kit/ZBSimButtonBase.h"
#include "shell/FileAssociateTipsViewController.h"
#include "shell/OptionWindowController.h"
#include "kit/ZBCustomWindow.h"
#include "kit/ZBNormalCheckButton.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/ImageEditPanel.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "platform/Slideshow.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavFileCommands.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/toolbar/NavToolbarController.h"
#include "viewer/toolbar/NavViewerToolbar.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QMenuBar>
#include <QPushButton>
#include <QApplication>
#include <QSet>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Gives each test its own temporary folder and its own window. A test makes its photos, calls
// start() with the first one, then sends keys and polls with NavHarness::waitFor, because loading,
// moving and zooming finish some time after the key. nav(), view() and handle() go through ui, so
// they may be used only after start() has filled it.
class ViewerKeysTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Runs while ui and dir still exist. The slideshow is a shared object that outlives the
    // window, so a test that started it must not leave it running for the next one. ui is null
    // when a test ended before start(). Waiting for the queue first lets processEvents handle what
    // the finished operations posted.
    void TearDown() override
    {
        Slideshow::sharedSlideshow().stopSlideshow();
        if (ui) {
            ui->delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
            QCoreApplication::processEvents();
        }
    }
    // A failed ASSERT in here returns from start() and not from the test body, which carries on
    // with its own checks.
    void start(const QStringList &files)
    {
        ui = std::make_unique<MainInterface>();
        // A set size keeps the fitted scale and the toolbar layout from depending on the default
        // window size.
        ui->window()->resize(1200, 800);
        ui->launch(files);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->window()));
        // Shortcuts and keyboard focus need the active window; being exposed is not enough.
        ui->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ui->window()));
    }
    NavigateController *nav() const { return ui->navigateController(); }
    ZBOpenGLView *view() const { return ui->openGLView(); }
    // Keys sent to the QWindow take the route of real ones: shortcuts are tried first, then the
    // widget with the focus gets the key. The tests about who holds the focus depend on this. The
    // handle exists once the window has been created natively.
    QWindow *handle() const { return ui->window()->windowHandle(); }
    // All three parts are needed before a scale is read or a key is sent: the file's state, an
    // image in the view, and no zoom still changing the scale.
    bool ready() const { return nav()->curFileState() == 1 && view()->validImage() && !view()->isZooming(); }
    // Indexes count from 0. The wait asks for ready() as well as the index, so the next key does
    // not meet a file that is still loading.
    void goTo(quint64 index)
    {
        nav()->doNavCurFileToIndex(index, false, nullptr);
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav()->curFileIndex() == index && ready(); }));
    }

    // Declared before ui and therefore destroyed after it: the window is gone before the folder
    // with its photos is removed.
    QTemporaryDir dir;
    std::unique_ptr<MainInterface> ui;
};

TEST_F(ViewerKeysTest, KeysRunTheirCommandsInTheViewer)
{
    // The photos are much larger than the window, so fitted and actual size differ clearly: 800 /
    // 1800 gives a fitted scale of about 0.44 at most, at one device pixel per point. The zoom
    // checks below need that gap.
    const QStringList files = navMakeJpegFolder(dir.path(), 6, 2400, 1800);
    start({files[0]});
    // Just one file is passed to start(); the other five come from the folder listing. Index 5
    // does not exist until the list holds all six.
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && nav()->filePaths().size() == 6; }));

    // Moving keys from the third file: Home and End to the ends, the page
    // keys a photo bin's page (at least one file) back or on.
    struct Move { const char *name; int key; std::function<bool(quint64)> landed; };
    // Starting from index 2 of 0 to 5, no accepted result equals the start, so a key that does
    // nothing times out. Home must give 0 and End 5; Page Down may give 3 to 5 and Page Up 0 or 1,
    // as the page length follows the layout.
    const Move moves[] = {
        {"Home", Qt::Key_Home, [](quint64 i) { return i == 0; }},
        {"End", Qt::Key_End, [](quint64 i) { return i == 5; }},
        {"Page Down", Qt::Key_PageDown, [](quint64 i) { return i > 2; }},
        {"Page Up", Qt::Key_PageUp, [](quint64 i) { return i < 2; }},
    };
    for (const Move &m : moves) {
        // Back to the same start each time, so one key's result does not depend on the key before
        // it.
        goTo(2);
        QTest::keyClick(handle(), Qt::Key(m.key));
        EXPECT_TRUE(NavHarness::waitFor([&] { return m.landed(nav()->curFileIndex()); }, 5)) << m.name;
    }

    // The same keys right after the zoom slider was clicked: the slider keeps
    // no focus, so they still move through the files and leave the zoom alone.
    goTo(2);
    ZBThumbZoomSlider *slider = ui->viewerToolbar()->toolbar()->thumbZoomSlider();
    ASSERT_NE(slider, nullptr);
    // The click goes to the slider widget itself, while the keys after it go to the window, where
    // a slider that had kept the focus would receive them.
    QTest::mouseClick(slider, Qt::LeftButton, {}, slider->rect().center());
    QCoreApplication::processEvents();
    EXPECT_FALSE(slider->hasFocus());
    QTest::keyClick(handle(), Qt::Key_Home);
    EXPECT_TRUE(NavHarness::waitFor([&] { return nav()->curFileIndex() == 0u && ready(); }, 5)) << "Home after the slider";
    // Read after Home has landed, because the click on the slider may itself have changed the
    // zoom.
    const double scale = view()->scale();
    QTest::keyClick(handle(), Qt::Key_End);
    EXPECT_TRUE(NavHarness::waitFor([&] { return nav()->curFileIndex() == 5u && ready(); }, 5)) << "End after the slider";
    // The photos share one size, so moving from the first to the last should not enlarge the
    // scale. The 1% leaves room for rounding: from 0.400, up to 0.404 passes.
    EXPECT_LE(view()->scale(), scale * 1.01) << "End zoomed";

    // Zoom keys: zooming in from the fitted image, out from actual size.
    struct Zoom { const char *name; int key; Qt::KeyboardModifiers mods; bool in; };
    // The last field chooses both the starting view and the expected direction. The keypad rows
    // use the same key codes with KeypadModifier added, which makes them different key
    // combinations to Qt.
    const Zoom zooms[] = {
        {"Ctrl+=", Qt::Key_Equal, Qt::ControlModifier, true},
        {"Ctrl++", Qt::Key_Plus, Qt::ControlModifier, true},
        {"Ctrl+keypad +", Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier, true},
        {"Ctrl+-", Qt::Key_Minus, Qt::ControlModifier, false},
        {"Ctrl+keypad -", Qt::Key_Minus, Qt::ControlModifier | Qt::KeypadModifier, false},
    };
    for (const Zoom &z : zooms) {
        if (z.in)
            nav()->switchToFitin();
        else
            nav()->switchToOriginal();
        // The mode must have switched and its zoom ended before the starting scale is read;
        // otherwise a scale from the middle of the change would be compared.
        ASSERT_TRUE(NavHarness::waitFor([&] { return view()->fitinMode() == z.in && !view()->isZooming(); }, 5));
        // The starting scale in both directions: the fitted one for zooming in, the actual-size
        // one for zooming out.
        const double fitted = view()->scale();
        QTest::keyClick(handle(), Qt::Key(z.key), z.mods);
        EXPECT_TRUE(NavHarness::waitFor([&] {
            // The 5% margin tells a real zoom step from rounding. From 0.40 the scale must pass
            // 0.42; from 1.0 it must drop below 0.95.
            return !view()->isZooming() && (z.in ? view()->scale() > fitted * 1.05 : view()->scale() < fitted * 0.95);
        }, 5)) << z.name;
    }

    // Backspace leaves the file alone; Delete asks before moving it to the trash.
    MainConfig *config = ui->delegate()->mainConfig();
    // Whether Delete asks depends on this setting, so it is switched on here and put back once the
    // question has been answered.
    const bool warned = config->showRemoveWarning();
    config->setShowRemoveWarning(true);
    // Backspace goes before Delete, while no confirmation is open, so one found here can only come
    // from Backspace.
    QTest::keyClick(handle(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_EQ(nav()->fileCommands().trashConfirmation(), nullptr) << "Backspace asked to trash";
    QTest::keyClick(handle(), Qt::Key_Delete);
    QMessageBox *ask = nullptr;
    // The lambda stores the pointer in ask while it polls, so the dialog is at hand below once the
    // wait succeeds.
    EXPECT_TRUE(NavHarness::waitFor([&] { return (ask = nav()->fileCommands().trashConfirmation()) != nullptr; }, 5))
        << "Delete did not ask";
    if (ask) {
        // The button is picked by its role rather than its text, so the language of the dialog
        // does not matter. Rejecting keeps the file, which the check further down relies on.
        for (QAbstractButton *b : ask->buttons())
            if (ask->buttonRole(b) == QMessageBox::RejectRole)
                b->click();
        EXPECT_TRUE(NavHarness::waitFor([&] { return !nav()->fileCommands().trashConfirmation(); }, 5));
    }
    config->setShowRemoveWarning(warned);
    // End left index 5 current and zooming did not move from it, so this is the file either key
    // would have removed.
    EXPECT_TRUE(QFileInfo::exists(files[5]));

    // F5 starts the slideshow.
    ui->window()->activateWindow();
    // The dialog may have taken the activation, and F5 has to reach the main window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui->window()));
    QTest::keyClick(handle(), Qt::Key_F5);
    EXPECT_TRUE(NavHarness::waitFor([&] { return Slideshow::sharedSlideshow().isRunning(); }, 5)) << "F5";
}

TEST_F(ViewerKeysTest, TheGoMenuShowsThePagingKeys)
{
    // The photos just give the window something to open; this test looks at the actions alone.
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 64, 48);
    start({files[0]});
    // Maps each action's menuAction property to its main shortcut. A name that is not found gives
    // an empty key sequence, so a missing action fails its comparison below.
    QHash<QString, QKeySequence> shown;
    for (QAction *a : ui->window()->findChildren<QAction *>())
        if (!a->shortcut().isEmpty())
            shown.insert(a->property("menuAction").toString(), a->shortcut());
    EXPECT_EQ(shown.value("firstImageMenuItemClicked:"), QKeySequence(Qt::Key_Home));
    EXPECT_EQ(shown.value("lastImageMenuItemClicked:"), QKeySequence(Qt::Key_End));
    EXPECT_EQ(shown.value("pageUpMenuItemClicked:"), QKeySequence(Qt::Key_PageUp));
    EXPECT_EQ(shown.value("pageDownMenuItemClicked:"), QKeySequence(Qt::Key_PageDown));
    EXPECT_EQ(shown.value("moveToTrashMenuItemClicked:"), QKeySequence(Qt::Key_Delete));
}


TEST_F(ViewerKeysTest, ToolbarControlsTakeNoFocusOnAClickAndTheKeyboardReachesThem)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 3, 640, 480);
    start({files[0]});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready() && nav()->filePaths().size() == 3; }));
    NavToolbarController *tb = ui->viewerToolbar()->toolbar();
    // The toolbar's own list of controls serves twice: for the focus policies here and for judging
    // where F6 and Tab land.
    const QList<QWidget *> controls = tb->keyboardControls();
    ASSERT_GE(controls.size(), 15);
    for (QWidget *control : controls) {
        // The policy is a set of bits, with TabFocus 1 and ClickFocus 2. Plain TabFocus passes
        // both checks; StrongFocus, 11, holds both bits and fails this one.
        EXPECT_EQ(control->focusPolicy() & Qt::ClickFocus, 0) << control->objectName().toStdString();
        EXPECT_NE(control->focusPolicy() & Qt::TabFocus, 0) << control->objectName().toStdString();
    }

    // A click on the favorites box leaves the focus where it was, so Space
    // does not press the box again (which would open the favorites).
    tb->updateToolbarShowStatus(true, false);
    FavBinButton *box = tb->btnFavoriteBin();
    // The click needs a box that is on screen, so the test waits for it to show.
    ASSERT_TRUE(NavHarness::waitFor([&] { return box->isVisible(); }, 5));
    // Press and release are sent apart because a widget that accepts click focus takes it on the
    // press. The release completes the click and may switch to another mode, after which the focus
    // would say little.
    QTest::mousePress(box, Qt::LeftButton, {}, box->rect().center());
    EXPECT_FALSE(box->hasFocus());
    QTest::mouseRelease(box, Qt::LeftButton, {}, box->rect().center());
    QCoreApplication::processEvents();
    // If the click opened the favorites, go back to the viewer first. The Space check below
    // detects a second press by the mode changing away from ShowModeViewer.
    if (ui->mainWndController()->showMode() != ShowModeViewer) {
        ui->mainWndController()->setShowMode(ShowModeViewer);
        ASSERT_TRUE(NavHarness::waitFor([&] { return ready(); }));
    }
    ui->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ui->window()));
    EXPECT_FALSE(box->hasFocus());
    QTest::keyClick(handle(), Qt::Key_Space);
    QCoreApplication::processEvents();
    EXPECT_EQ(ui->mainWndController()->showMode(), ShowModeViewer) << "Space pressed the favorites box";

    // F6 moves into the toolbar, Tab on along it, F6 back to the image.
    QTest::keyClick(handle(), Qt::Key_F6);
    // Any control of the toolbar will do as the first stop; the test does not fix which one.
    QWidget *first = QApplication::focusWidget();
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(controls.contains(first)) << first->objectName().toStdString();
    QTest::keyClick(handle(), Qt::Key_Tab);
    QWidget *second = QApplication::focusWidget();
    // Tab has to move on and stay inside the toolbar: the same control again, or one outside the
    // list, fails.
    EXPECT_TRUE(second && second != first && controls.contains(second));
    QTest::keyClick(handle(), Qt::Key_F6);
    // Checks that the focus has left the toolbar, without naming the widget that receives it.
    EXPECT_FALSE(controls.contains(QApplication::focusWidget()));
}

// Every button of the window and the file-association band, as the
// accessibility tree gives them: a name and a press action.
TEST_F(ViewerKeysTest, EveryButtonHasANameAndAPressActionForScreenReaders)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 640, 480);
    start({files[0]});
    ASSERT_TRUE(NavHarness::waitFor([&] { return ready(); }));
    FileAssociateTipsViewController::Actions actions;
    actions.appName = QStringLiteral("Vitrine");
    actions.currentShowMode = [] { return int(ShowModeViewer); };
    // The band is made by hand and placed in the content view, so the walk from the window reaches
    // its buttons too. As a local it is destroyed before TearDown, while the window still exists.
    FileAssociateTipsViewController band(actions);
    band.setParentView(ui->contentView());
    band.show(true);
    QCoreApplication::processEvents();

    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(ui->window());
    ASSERT_NE(root, nullptr);
    QSet<QObject *> seen;
    // A std::function captured by reference, so that the lambda can call itself for the children.
    std::function<void(QAccessibleInterface *)> walk = [&](QAccessibleInterface *node) {
        // A node may have no QObject behind it. The casts below then give null, so it is not
        // judged as a button, but its children are still visited.
        QObject *object = node->object();
        // The two casts cover two families of buttons: Qt's own and those built on
        // ZBSimButtonBase.
        const bool button = qobject_cast<QAbstractButton *>(object) || qobject_cast<ZBSimButtonBase *>(object);
        if (button) {
            seen.insert(object);
            const std::string what = object->objectName().toStdString() + " " + object->metaObject()->className()
                                     + " in " + (object->parent() ? object->parent()->objectName().toStdString() : "");
            EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty()) << what;
            EXPECT_TRUE(node->role() == QAccessible::Button || node->role() == QAccessible::CheckBox
                        || node->role() == QAccessible::RadioButton || node->role() == QAccessible::MenuItem)
                << what << " role " << int(node->role());
            QAccessibleActionInterface *act = node->actionInterface();
            // A disabled button need not offer an action. An enabled one must offer press or, as
            // check boxes do, toggle.
            EXPECT_TRUE(node->state().disabled
                        || (act && (act->actionNames().contains(QAccessibleActionInterface::pressAction())
                                    || act->actionNames().contains(QAccessibleActionInterface::toggleAction()))))
                << what;
        }
        // child() may return null for an index below childCount(), hence the test before going
        // down.
        for (int i = 0; i < node->childCount(); ++i)
            if (QAccessibleInterface *child = node->child(i))
                walk(child);
    };
    walk(root);

    NavToolbarController *tb = ui->viewerToolbar()->toolbar();
    // The walk judges just the buttons it meets, so one absent from the tree would go unnoticed.
    // This compares the result with the toolbar's own list. The zoom slider is left out because it
    // is no button; its name is checked separately below.
    for (QWidget *control : tb->keyboardControls()) {
        if (control != tb->thumbZoomSlider()) {
            EXPECT_TRUE(seen.contains(control)) << control->objectName().toStdString() << " not in the tree";
        }
    }
    QAccessibleInterface *slider = QAccessible::queryAccessibleInterface(tb->thumbZoomSlider());
    EXPECT_FALSE(slider->text(QAccessible::Name).isEmpty()) << "the zoom slider has no name";
    EXPECT_TRUE(seen.contains(band.btnOK()));
    EXPECT_TRUE(seen.contains(band.btnConfig()));
    QAccessibleInterface *ok = QAccessible::queryAccessibleInterface(band.btnOK());
    // Beyond having some name, the OK button must be announced with the same text resource that
    // users see.
    EXPECT_EQ(ok->text(QAccessible::Name), Resources::string(QStringLiteral("IDS_OK")));
    EXPECT_EQ(ok->role(), QAccessible::Button);
}


// The menu bar by keyboard: every menu has its own Alt mnemonic, F10 opens
// the first one, and no item or button turns an "&" of its text into one.
TEST_F(ViewerKeysTest, TheMenuBarIsReachableByKeyboardAndAmpersandsStayLiteral)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 64, 48);
    start({files[0]});
    QMenuBar *bar = ui->window()->menuBar();
    ASSERT_NE(bar, nullptr);
    QSet<QString> mnemonics;
    for (QAction *a : bar->actions()) {
        // A hidden menu has no place in the bar, so it needs no mnemonic and cannot clash with
        // another.
        if (!a->isVisible())
            continue;
        // For a text such as "&File" this gives Alt+F. It is empty when the text has no "&" or
        // just the doubled "&&", which stands for a literal one.
        const QKeySequence m = QKeySequence::mnemonic(a->text());
        EXPECT_FALSE(m.isEmpty()) << a->text().toStdString() << " has no mnemonic";
        EXPECT_FALSE(mnemonics.contains(m.toString())) << a->text().toStdString() << " repeats a mnemonic";
        mnemonics.insert(m.toString());
        for (QAction *item : a->menu()->actions()) {
            // A mnemonic is accepted on an item that opens a submenu; on a plain item it would
            // mean that an "&" of its text was taken as a marker.
            EXPECT_TRUE(item->isSeparator() || QKeySequence::mnemonic(item->text()).isEmpty() || item->menu())
                << item->text().toStdString();
        }
    }
    QTest::keyClick(handle(), Qt::Key_F10);
    EXPECT_TRUE(NavHarness::waitFor([&] { return bar->activeAction() != nullptr; }, 2)) << "F10 opened no menu";
    if (QAction *open = bar->activeAction()) {
        EXPECT_EQ(open, bar->actions().first());
        // Closes the menu again, so it does not stay open over the rest of the test. The key goes
        // to the focused widget, or to the window when nothing has the focus.
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ui->window(), Qt::Key_Escape);
    }

    // The edit panel's "Black & White" shows its "&" and has no mnemonic.
    ImageEditPanel panel;
    // Without this flag the loop would also pass when no button has an "&" at all, having checked
    // nothing.
    bool found = false;
    for (QPushButton *b : panel.findChildren<QPushButton *>()) {
        if (b->text().contains(QLatin1Char('&'))) {
            found = true;
            EXPECT_TRUE(QKeySequence::mnemonic(b->text()).isEmpty()) << b->text().toStdString();
        }
    }
    EXPECT_TRUE(found) << "no button with an & in its text";
}


// Preferences by keyboard: Tab reaches every option of the page, Space sets
// the focused one, Return presses OK.
TEST_F(ViewerKeysTest, PreferencesAreReachableByTabAndReturnPressesOK)
{
    const QStringList files = navMakeJpegFolder(dir.path(), 2, 64, 48);
    start({files[0]});
    MainConfig *config = ui->delegate()->mainConfig();
    // Kept both to compare with after OK and to restore at the end.
    const bool animation = config->animationZoom();
    ui->mainWndController()->showOptionWindowWithTabType(0, false);
    OptionWindowController *options = ui->mainWndController()->optionWindowController();
    ZBCustomWindow *window = options->optionWindow();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The options window needs the activation for itself, or Tab would go on moving the focus in
    // the main window.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QSet<QWidget *> reached;
    // The set ignores repeats, so it does no harm when Tab wraps round to controls already
    // visited. A fixed number of presses also ends the loop if the focus gets stuck.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_Tab);
        if (QWidget *w = QApplication::focusWidget())
            reached.insert(w);
    }
    for (ZBNormalCheckButton *b : {options->chkEnableMouseWheel(), options->rdoMouseWheelNavFile(),
                                   options->rdoMouseWheelZoom(), options->chkEnableAnimationZoom(),
                                   options->chkKeepZoomRatio(), options->chkViewPhotosInSubfolder()}) {
        // Tab skips hidden widgets, so an option that is not shown is not expected among those
        // reached.
        if (b->isVisible()) {
            EXPECT_TRUE(reached.contains(b)) << b->title().toStdString() << " not reached by Tab";
        }
    }

    // Space on the focused option sets it; Return presses OK, which keeps it.
    options->chkEnableAnimationZoom()->setFocus(Qt::TabFocusReason);
    const int before = options->chkEnableAnimationZoom()->state();
    QTest::keyClick(options->chkEnableAnimationZoom(), Qt::Key_Space);
    EXPECT_NE(options->chkEnableAnimationZoom()->state(), before);
    QTest::keyClick(options->chkEnableAnimationZoom(), Qt::Key_Return);
    EXPECT_TRUE(NavHarness::waitFor([&] { return !window->isVisible(); }, 5)) << "Return did not press OK";
    // Shows that OK stored the change: if the setting was on before the window opened, Space
    // clears the box and Return leaves it off in the configuration.
    EXPECT_NE(config->animationZoom(), animation);
    // Puts the setting back as it was before the test.
    config->setAnimationZoom(animation);
}

}
