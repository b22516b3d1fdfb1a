// Edit mode in the window MainInterface builds: the viewer's edit command
// hands over the image with its pending turn, the edit panel floats beside
// the fitted preview, Save As writes the edited image and the viewer shows
// the new file, a save over an existing file announces it, a failed save
// keeps the edits and says so, and leaving the mode (Esc, closing the panel)
// drops the edits. With VITRINE_SCREENSHOT_DIR set, edit mode with the panel
// open is written there as "edit-mode.png".
#include "editing/edit/EditViewController.h"
#include "editing/edit/XQImageView.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/ImageEditPanel.h"
#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "support/SaveTestSupport.h"
#include "viewer/save/NavigateSaveFileSession.h"
#include "viewer/save/ZBSavePanelWrapper.h"
#include "viewer/navigate/NavViewerOverlays.h"
#include "platform/Resources.h"
#include "kit/ZBFadeShowProxy.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTransform>
#include <QWheelEvent>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Reads the picture back through the program's own loader: the header first, then the full-size
// image, which needs that header. A failure in either step gives a null QImage, so callers check
// isNull() or the size before they trust a pixel. The fixed RGBA8888 format lets images from
// different file types be compared pixel by pixel.
QImage decode(const QString &path)
{
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(ZBPathString(path), nullptr);
    if (!header)
        return {};
    const ZBImagePtr image = loader->loadImage(ZBPathString(path), ImageScaleTypeFullSize, header, nullptr, nullptr);
    return image ? image->convertToImage().convertToFormat(QImage::Format_RGBA8888) : QImage();
}

// The largest difference among red, green and blue, with alpha left out. For example (10, 20, 30)
// against (12, 20, 25) gives 5. The tests compare it with a small tolerance because JPEG coding
// and rounding shift channels slightly.
int channelDistance(const QColor &a, const QColor &b)
{
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// A running main window on a private folder of three 640 x 480 pictures, showing the first. The
// constructor can only use EXPECT, since ASSERT returns from the function and a constructor does
// not allow that, so a failed start is reported but the test body still runs.
struct EditWindow {
    EditWindow()
    {
        EXPECT_TRUE(dir.isValid());
        files = navMakeJpegFolder(dir.path(), 3, 640, 480);
        // The first file a picture whose every corner differs, so that a turn shows.
        QImage picture(640, 480, QImage::Format_RGB32);
        // Red grows from left to right, green from top to bottom, and blue falls along both; 1118
        // is 639 + 479, so each channel stays within 0 to 255. The corners come out as (0, 0, 255)
        // top left, (255, 0, 110) top right, (0, 255, 146) bottom left and (255, 255, 0) bottom
        // right.
        for (int y = 0; y < 480; ++y)
            for (int x = 0; x < 640; ++x)
                picture.setPixelColor(x, y, QColor(x * 255 / 639, y * 255 / 479, 255 - (x + y) * 255 / 1118));
        // Has to happen before the launch, so that the viewer loads this picture and not the
        // generated one of the same name.
        EXPECT_TRUE(ZBImageTools::saveImage(picture, files[0], std::nullopt));
        ui.launch({files[0]});
        EXPECT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        main = ui.mainWndController();
        nav = ui.navigateController();
        // Only one path was passed to launch, yet three are expected: the viewer also lists the
        // file's neighbours in the folder. Waiting for the list as well as for the loaded picture
        // keeps later checks of the index and the file from racing with that listing.
        EXPECT_TRUE(NavHarness::waitFor([&] { return nav->filePaths().size() == 3 && nav->curFileState() == 1; }));
    }
    // Takes the window down in order: leave edit mode, let the queued operations end, then deliver
    // the events they posted while the window and the folder still exist.
    ~EditWindow()
    {
        // The runner is static and outlives this window. Left in place, it would go on answering
        // Save As in the next test.
        EditViewController::setSavePanelRunner(nullptr);
        if (main->showMode() == ShowModeEdit && edit())
            edit()->backToViewMode();
        if (AppDelegate *d = ui.delegate())
            d->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }
    // Null when the main window's edit controller is of another type, which is why tests assert on
    // the result before they use it.
    EditViewController *edit() const { return dynamic_cast<EditViewController *>(main->editViewController()); }
    ImageEditPanel *panel() const { return ImageEditPanel::sharedImageEditPanel(); }
    // The toolbar's edit button: command 18 through the main window.
    bool enterEditMode()
    {
        // A disabled command fails at once instead of running into the timeout. When it is
        // enabled, the image is prepared on another thread, so the mode changes some time after
        // performMenuAction returns; both the mode and the panel are awaited because tests use the
        // panel straight away.
        if (!main->canDoAction(MainActionTypeEditCurFile))
            return false;
        main->performMenuAction(QStringLiteral("editMoreButtonClicked:"));
        return NavHarness::waitFor([&] { return main->showMode() == ShowModeEdit && panel()->isVisible(); });
    }
    // The Save As panel answers with this file (none: cancelled).
    void answerSaveAs(const std::optional<QString> &path)
    {
        // The runner stands in for the dialog and calls the completion at once, so nothing blocks.
        // It captures the path by value because it is called after this function has returned, and
        // it keeps giving the same answer until it is replaced or the fixture is destroyed.
        EditViewController::setSavePanelRunner(
            [path](QWidget *, const QUrl &, const QUrl &, EditViewController::SavePanelCompletion done) {
                if (path)
                    done(true, QUrl::fromLocalFile(*path), QVariantMap());
                else
                    done(false, QUrl(), QVariantMap());
            });
    }
    bool waitForViewerWithFile(const QString &path)
    {
        // The mode alone is not enough: the viewer may be back before it has switched to the saved
        // file, and for a moment there may be no current file at all, hence the null check.
        return NavHarness::waitFor([&] {
            return main->showMode() == ShowModeViewer && nav->curFileInfo()
                && nav->curFileInfo()->filePath() == ZBPathString(path);
        });
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the window that reads from it is gone. Keep it above the MainInterface.
    QTemporaryDir dir;
    QStringList files;
    MainInterface ui;
    MainWndController *main = nullptr;
    NavigateController *nav = nullptr;
};

void screenshot(const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(500);
    // Grabs the whole screen and not just the main window, because the edit panel is a top-level
    // window of its own and would not be in the picture otherwise.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        screen->grabWindow(0).save(dir + "/" + name + ".png");
}

TEST(EditModeWindow, ShowsTheTurnedImageAndSaveAsWritesTheEditThatTheViewerThenShows)
{
    EditWindow w;
    // The edit commands are enabled in the viewer and nowhere else.
    EXPECT_TRUE(w.main->canDoAction(MainActionTypeSwitchToEdit));
    // The turn exists only in the viewer; the file on disk stays 640 x 480. That is why the file
    // is decoded afterwards and turned here by the test itself, to have something independent to
    // compare with.
    ASSERT_TRUE(w.ui.openGLView()->setAngleRotate(ZBImageRotateAngle(90, 0, 0)));
    const QImage original = decode(w.files[0]);
    ASSERT_FALSE(original.isNull());
    const QImage turned = original.transformed(QTransform().rotate(90));

    ASSERT_TRUE(w.enterEditMode());
    EditViewController *edit = w.edit();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(w.main->canDoAction(MainActionTypeEditCurFile));
    EXPECT_FALSE(w.main->canDoAction(MainActionTypeOpen));
    EXPECT_TRUE(w.main->canDoAction(MainActionTypeSaveAs));
    // The turned image, in a fitted and centred preview on black.
    ASSERT_EQ(edit->currentImage().size(), QSize(480, 640));
    // Points near three corners and the centre tell a right turn from a wrong one. A clockwise
    // turn takes (x, y) from (y, 479 - x) in the file, so (5, 5) comes from (5, 474), where green
    // is about 252; without the turn it would be about 2.
    for (QPoint p : {QPoint(5, 5), QPoint(470, 20), QPoint(30, 600), QPoint(240, 320)})
        EXPECT_LE(channelDistance(edit->currentImage().pixelColor(p), turned.pixelColor(p)), 2) << p.x() << "," << p.y();
    EXPECT_EQ(w.panel()->dataSource(), edit);
    EXPECT_EQ(w.panel()->baseImage().size(), QSize(480, 640));
    XQImageView *preview = edit->imageView();
    ASSERT_TRUE(NavHarness::waitFor([&] { return edit->view()->isVisible(); }));
    const QSize clip = edit->imageClip()->size();
    EXPECT_LE(preview->width(), clip.width());
    EXPECT_LE(preview->height(), clip.height());
    // A fitted preview touches the clip on at least one side, unless the image is small enough to
    // be shown at its own size.
    EXPECT_TRUE(preview->width() == clip.width() || preview->height() == clip.height() || preview->zoom() == 1.0);
    // QRect::center() rounds to whole pixels, so one pixel of play is allowed on each axis.
    const QPoint centre = preview->geometry().center();
    EXPECT_NEAR(centre.x(), clip.width() / 2, 1);
    EXPECT_NEAR(centre.y(), clip.height() / 2, 1);

    // An edit through the panel's controls: the preview changes at once;
    // letting the slider go edits nothing at full size (that waits for the save).
    imageedit::Adjustments darker;
    darker.exposure = -1;
    QSlider *exposure = w.panel()->slider(QStringLiteral("exposure"));
    // Setting the slider down and up again around the new value imitates a mouse drag, so the
    // pressed, changed and released signals come in their real order. A plain setValue() would
    // leave out the release, which is the moment being checked here.
    exposure->setSliderDown(true);
    exposure->setValue(-50);
    exposure->setSliderDown(false);
    auto *sepia = w.panel()->findChild<QAbstractButton *>(QStringLiteral("effect%1").arg(int(imageedit::Effect::Sepia)));
    ASSERT_NE(sepia, nullptr);
    sepia->click();
    // The slider's -50 has to read as an exposure of -1 with all else neutral. The sepia click
    // does not disturb the comparison, since the effect is kept apart from the adjustments.
    EXPECT_EQ(w.panel()->adjustments(), darker);
    EXPECT_FALSE(preview->previewImage().isNull());
    // Nothing is supposed to happen, so there is no condition to wait for. The pause gives a
    // delayed full-size render time to show itself before the image is checked to be still
    // unedited.
    QTest::qWait(600);
    EXPECT_LE(channelDistance(edit->currentImage().pixelColor(240, 320), turned.pixelColor(240, 320)), 2);
    EXPECT_TRUE(w.panel()->hasPendingEdits());
    screenshot(QStringLiteral("edit-mode"));

    const QString target = w.dir.filePath(QStringLiteral("edited.png"));
    w.answerSaveAs(target);
    int modified = 0;
    // The lambda counts into a local variable, so the observer has to be removed before the test
    // returns; the fixture's address serves only as the key for that removal.
    NotificationCenter::defaultCenter().addObserver(&w, QStringLiteral("fileModified"), nullptr,
                                                    [&](const Notification &) { ++modified; });
    w.main->performMenuAction(QStringLiteral("saveAsMenuItemClicked:"));
    ASSERT_TRUE(w.waitForViewerWithFile(target));
    NotificationCenter::defaultCenter().removeObserver(&w);
    EXPECT_EQ(modified, 0);   // a new file
    EXPECT_FALSE(w.panel()->isVisible());
    const QImage saved = decode(target);
    ASSERT_EQ(saved.size(), QSize(480, 640));
    // Rendered from the decoded file and not from the edit controller's image, so a match shows
    // that the viewer's turn, the exposure and the sepia effect all reached the saved file.
    const QImage expected = imageedit::renderEdit(imageedit::toWorkingFormat(turned), darker, imageedit::Effect::Sepia);
    for (QPoint p : {QPoint(5, 5), QPoint(240, 320)})
        EXPECT_LE(channelDistance(saved.pixelColor(p), expected.pixelColor(p)), 3) << p.x() << "," << p.y();
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).size(), 4);   // nothing else written
    // Leaving the mode dropped the edits.
    EXPECT_TRUE(NavHarness::waitFor([&] { return edit->currentImage().isNull() && edit->imageView()->image().isNull(); }));
}

TEST(EditModeWindow, SavingOverAFileAnnouncesItAndAFailedSaveKeepsTheEdits)
{
    EditWindow w;
    ASSERT_TRUE(w.enterEditMode());
    EditViewController *edit = w.edit();
    imageedit::Adjustments a;
    a.saturation = -1;
    w.panel()->setAdjustments(a);

    // A folder that does not exist: an alert, edit mode and the edits stay.
    w.answerSaveAs(w.dir.filePath(QStringLiteral("missing/edited.jpg")));
    w.main->performMenuAction(QStringLiteral("saveAsMenuItemClicked:"));
    QMessageBox *alert = nullptr;
    // The alert has to be shown without blocking: this lambda finds it by polling the top-level
    // widgets, which could not go on if the save waited inside the alert for an answer.
    ASSERT_TRUE(NavHarness::waitFor([&] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
                alert = box;
        }
        return alert != nullptr;
    }));
    EXPECT_EQ(alert->text(), QStringLiteral("The image could not be saved."));
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("No such file or directory")))
        << alert->informativeText().toStdString();
    alert->button(QMessageBox::Ok) ? alert->button(QMessageBox::Ok)->click() : alert->buttons().first()->click();
    EXPECT_EQ(w.main->showMode(), ShowModeEdit);
    // The saving state has to be cleared after the failure, as the second Save As below starts
    // from this same edit session.
    EXPECT_FALSE(edit->inSaving());
    EXPECT_FALSE(w.panel()->adjustments().isNeutral());
    ASSERT_TRUE(w.panel()->pendingFullSizeEdit().has_value());   // the edit is kept for the next save
    EXPECT_EQ(w.panel()->pendingFullSizeEdit()->adjustments.saturation, -1.0);

    // Over the second file of the folder: "fileModified" for it, then the viewer shows it.
    QStringList announced;
    // Paths are collected in a list instead of being counted, so the comparison below catches a
    // wrong file as well as a second notification for the same save.
    NotificationCenter::defaultCenter().addObserver(&w, QStringLiteral("fileModified"), nullptr,
                                                    [&](const Notification &n) {
                                                        announced << n.userInfo.value("filePath").value<ZBPathString>().path();
                                                    });
    w.answerSaveAs(w.files[1]);
    w.main->performMenuAction(QStringLiteral("saveAsMenuItemClicked:"));
    ASSERT_TRUE(w.waitForViewerWithFile(w.files[1]));
    NotificationCenter::defaultCenter().removeObserver(&w);
    EXPECT_EQ(announced, QStringList{w.files[1]});
    // Full desaturation makes the pixel grey, so red and blue nearly meet; the play of 6 allows
    // for JPEG coding. In the unedited picture this point has red 39 and blue 210, 171 apart, so
    // an edit that was not written would be noticed.
    const QColor written = decode(w.files[1]).pixelColor(100, 100);
    EXPECT_LE(std::abs(written.red() - written.blue()), 6);
}

TEST(EditModeWindow, EscInTheMainWindowAndClosingThePanelLeaveTheModeAndDropTheEdits)
{
    EditWindow w;
    const QImage before = decode(w.files[0]);
    ASSERT_TRUE(w.enterEditMode());
    EditViewController *edit = w.edit();
    imageedit::Adjustments a;
    a.exposure = 1.5;
    w.panel()->setAdjustments(a);
    // Unlike letting a slider go, commitEdits() puts the edit into the full-size image at once.
    // The check after it makes sure there is a visible change to lose, or the later comparison
    // with the original would prove nothing.
    w.panel()->commitEdits();
    ASSERT_GT(channelDistance(edit->currentImage().pixelColor(320, 240), before.pixelColor(320, 240)), 20);
    // The user moves the panel: it reopens there.
    w.panel()->move(210, 160);
    // Read back instead of assuming (210, 160), because a window manager may place the panel
    // elsewhere.
    const QPoint moved = w.panel()->pos();

    // The wheel over the preview does nothing.
    const quint64 index = w.nav->curFileIndex();
    const QPoint over = edit->imageClip()->mapTo(w.ui.window(), edit->imageClip()->rect().center());
    // An angle of -120 is one notch of an ordinary wheel. The event goes to the window's handle,
    // so it takes the usual route through the main window, and the unchanged index below shows
    // that it did not step to another file.
    QWheelEvent wheel(QPointF(over), QPointF(w.ui.window()->mapToGlobal(over)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(w.ui.window()->windowHandle(), &wheel);
    QCoreApplication::processEvents();
    EXPECT_EQ(w.main->showMode(), ShowModeEdit);
    EXPECT_EQ(w.nav->curFileIndex(), index);

    // Esc while the panel is key is left to the panel; in the main window it leaves.
    w.panel()->activateWindow();
    // Where the platform does not let the panel become active, this part is skipped, since Esc
    // would then be delivered under other conditions than the ones meant here.
    if (QTest::qWaitForWindowActive(w.panel())) {
        QTest::keyClick(w.panel()->windowHandle(), Qt::Key_Escape);
        EXPECT_EQ(w.main->showMode(), ShowModeEdit);
    }
    w.ui.window()->activateWindow();
    QApplication::setActiveWindow(w.ui.window());   // no window manager may be there to do it
    ASSERT_TRUE(NavHarness::waitFor([&] { return QApplication::activeWindow() == w.ui.window(); }, 5));
    QTest::keyClick(w.ui.window()->windowHandle(), Qt::Key_Escape);
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    EXPECT_FALSE(w.panel()->isVisible());
    EXPECT_TRUE(QFileInfo(w.files[0]).exists());
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).size(), 3);   // nothing written

    // Back in: the image the viewer has, with neutral controls, the panel where it was left.
    ASSERT_TRUE(w.enterEditMode());
    EXPECT_EQ(w.panel()->pos(), moved);
    EXPECT_TRUE(w.panel()->adjustments().isNeutral());
    // The exposure had been committed to the full-size image before Esc, so a match with the file
    // shows that the image was handed over afresh and not kept from the last session.
    EXPECT_LE(channelDistance(edit->currentImage().pixelColor(320, 240), before.pixelColor(320, 240)), 2);

    // Closing the panel leaves the mode without saving.
    w.panel()->close();
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    // The panel is shared and stays around after the mode ends, so it must not go on pointing at
    // the edit controller.
    EXPECT_EQ(w.panel()->dataSource(), nullptr);
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::Files).size(), 3);
}

TEST(EditModeWindow, TheToolbarButtonTakesOrientationAndTurnAndTheSaveAsPanelWritesTheChosenFormat)
{
    // A camera file stored 64 x 32 with EXIF orientation 6, turned once more
    // in the viewer: edit mode gets it turned by 180 degrees from its pixels.
    QTemporaryDir dir;
    // Declared before the window so that the folder outlasts it. This test builds its window by
    // hand because the fixture always opens its own folder of three unoriented pictures.
    const QString photo = dir.filePath(QStringLiteral("camera.jpg"));
    ASSERT_TRUE(savetest::writeOrientation6Jpeg(photo, 64, 32));
    MainInterface ui;
    ui.launch({photo});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    NavigateController *nav = ui.navigateController();
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 1; }));
    ASSERT_TRUE(ui.openGLView()->setAngleRotate(ZBImageRotateAngle(90, 0, 0)));
    auto *button = ui.window()->findChild<QAbstractButton *>(QStringLiteral("btnEditMore"));
    ASSERT_NE(button, nullptr);
    // The button's state follows the viewer with some delay, and click() does nothing on a
    // disabled button.
    ASSERT_TRUE(NavHarness::waitFor([&] { return button->isEnabled(); }, 5));
    button->click();
    ASSERT_TRUE(NavHarness::waitFor([&] { return main->showMode() == ShowModeEdit; }));
    auto *edit = dynamic_cast<EditViewController *>(main->editViewController());
    ASSERT_NE(edit, nullptr);
    const QImage image = edit->currentImage();
    // Orientation 6 shows the stored 64 x 32 as 32 x 64, and the extra turn makes it 64 x 32
    // again. The size therefore equals the stored one and cannot prove the turn; the quadrants
    // below do. Stored as red green / blue white, a half turn gives white blue / green red.
    ASSERT_EQ(image.size(), QSize(64, 32));
    const QStringList expected{"white", "blue", "green", "red"};
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(savetest::colorName(savetest::quadrantColor(image, q)), expected[q]) << "quadrant " << q;

    // Save As through the program's panel: TIFF with LZW into a new file.
    const QString target = dir.filePath(QStringLiteral("edited.tif"));
    ZBSavePanelWrapper::setModalRunnerForTesting([&](QFileDialog &d) {
        auto *format = d.findChild<QComboBox *>("formatMenu");
        format->setCurrentIndex(format->findData(QStringLiteral("image/tiff")));
        // Qt emits activated only when a user picks an entry, not on setCurrentIndex(), so it is
        // emitted by hand for the panel to react to the choice. The same goes for the compression
        // menu.
        emit format->activated(format->currentIndex());
        auto *menu = d.findChild<QComboBox *>("compressionMenu");
        menu->setCurrentIndex(menu->findData(5));
        emit menu->activated(menu->currentIndex());
        d.selectFile(target);
        return int(QDialog::Accepted);
    });
    main->performMenuAction(QStringLiteral("saveAsMenuItemClicked:"));
    // Cleared right after the command, which works because the panel runs inside
    // performMenuAction(). The runner refers to local variables and must not outlive this test.
    ZBSavePanelWrapper::setModalRunnerForTesting(nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] {
        return main->showMode() == ShowModeViewer && nav->curFilePath() == ZBPathString(target);
    }));
    EXPECT_EQ(nav->filePaths().size(), 2);
    ZBPhotoLoader *loader = PublicObject::getPublicObject()->photoLoader();
    const ZBFileImgBaseInfoPtr header = loader->loadImgBaseInfo(ZBPathString(target), nullptr);
    ASSERT_TRUE(header);
    // The turn has to be in the pixels alone. If the file also carried the camera's orientation, a
    // viewer would turn the picture a second time.
    EXPECT_EQ(header->orientationAngle(), 0);   // written upright, orientation 1
    EXPECT_EQ(header->properties().value("{TIFF}").toMap().value("Compression").toInt(), 5);
    const QImage written = decode(target);
    ASSERT_EQ(written.size(), QSize(64, 32));
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(savetest::colorName(savetest::quadrantColor(written, q)), expected[q]) << "quadrant " << q;
    // There is no fixture here to do this, so pending operations are waited for before the window
    // and its folder are destroyed.
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
}

} // namespace

TEST(EditModeWindow, HandingTheImageOverShowsThePreparingBubbleUntilEditModeOpens)
{
    EditWindow w;
    // Atomic because the hook runs on the thread that prepares the image while the test reads and
    // sets them on the main thread. If the hook ran on the main thread, its loop would block the
    // very wait that leads to its release.
    std::atomic<bool> reached{false}, released{false};
    NavigateSaveFileSession::setStepHookForTesting([&](const char *step) {
        if (std::strcmp(step, "rendered") != 0)
            return;
        reached = true;
        // Holds the preparation at the "rendered" step for as long as the test needs. Without it
        // the bubble might come and go before it could be looked at.
        while (!released)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    });
    ASSERT_TRUE(w.main->canDoAction(MainActionTypeEditCurFile));
    w.main->performMenuAction(QStringLiteral("editMoreButtonClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return bool(reached); }, 10));
    QWidget *bubble = w.ui.overlays()->statusContainer();
    // While the image is prepared the bubble says so.
    ZBFadeShowProxy *fade = w.nav->getPreviewStatusShowProxy();
    ASSERT_NE(fade, nullptr);
    // Visibility alone would already be true at the start of the fade, so the alpha has to reach
    // 1.0 as well.
    EXPECT_TRUE(NavHarness::waitFor([&] { return bubble->isVisible() && fade->curAlphaValue() == 1.0; }, 2))
        << "shown, not only given its text";
    EXPECT_EQ(w.nav->statusText(), Resources::string(QStringLiteral("IDS_PreparingData")));
    released = true;
    EXPECT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeEdit; }));
    // Removed only once edit mode is open, when the preparing thread has passed the loop. The hook
    // refers to this function's locals and would dangle if it stayed.
    NavigateSaveFileSession::setStepHookForTesting(nullptr);
    EXPECT_TRUE(NavHarness::waitFor([&] { return !bubble->isVisible(); }, 2));
    EXPECT_TRUE(w.nav->statusText().isEmpty());
}
