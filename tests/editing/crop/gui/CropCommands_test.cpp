// Crop mode's commands, presets, input and outputs in the main window.
#include "CropWindowFixture.h"
#include "editing/crop/CropGeometry.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "platform/NotificationCenter.h"
#include "viewer/render/ZBOpenGLView.h"

#include "kit/ZBNormalCustomButton.h"
#include "kit/ZBPopMenuViewController.h"
#include "platform/imageio/AtomicFile.h"
#include "viewer/navigate/NavFavoriteFiles.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QMimeData>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMessageBox>

using namespace cropwindow;

TEST(CropCommands, EachCommandIsOfferedOnItsPage)
{
    CropWindow w;
    // A fatal failure inside open() returns from open() alone. This wrapper also stops the test,
    // which would otherwise go on with a window that is not ready.
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // Each row gives what the menu should offer on the track page, where the rectangle is edited,
    // and on the page showing the cropped result.
    struct Row { MainActionType type; bool track; bool cropped; } rows[] = {
        {MainActionTypeSaveAs, true, true},       {MainActionTypeCopy, true, true},
        {MainActionTypeCrop, true, true},         {MainActionTypeILoveIt, true, true},
        {MainActionTypeSelectAll, true, false},   {MainActionTypeRotateLeft, true, false},
        {MainActionTypeRotateRight, true, false}, {MainActionTypeZoomToFit, false, false},
        {MainActionTypeZoomIn, false, true},      {MainActionTypeActualSize, false, true},
        {MainActionTypePrevious, false, false},   {MainActionTypeFlipHorizontal, false, false},
    };
    for (const Row &r : rows)
        EXPECT_EQ(w.main->canDoAction(r.type), r.track) << "track page, " << r.type;
    crop->setOriginalImageRawCropRect(QRectF(0, 0, 1200, 900));   // larger than the view: fitted below 1.0
    crop->doCrop();
    // The crop runs as a job, so the test waits for both the page change and the end of saving
    // before it asks about commands again.
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->isCurCroppedImagePage() && !crop->inSaving(); }));
    for (const Row &r : rows)
        EXPECT_EQ(w.main->canDoAction(r.type), r.cropped) << "cropped page, " << r.type;

    // Crop again with the rectangle unchanged shows the same result without a new job.
    const ZBNavFileInfoPtr first = crop->croppedMemoryFileInfo();
    crop->doCrop();   // back to the track page
    EXPECT_FALSE(crop->isCurCroppedImagePage());
    // There is no wait after this call on purpose. With the rectangle unchanged the page must
    // switch at once, and the same record pointer below shows that the earlier result was reused.
    crop->doCrop();
    EXPECT_TRUE(crop->isCurCroppedImagePage());
    EXPECT_FALSE(crop->inSaving());
    EXPECT_EQ(crop->croppedMemoryFileInfo(), first);
}

TEST(CropCommands, PresetsSelectAllAndRotate)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    w.main->cropViewController();
    // The screen size and scale are set before crop mode is entered, so the display preset does
    // not depend on the machine running the test.
    w.crop()->setScreenSizeForTesting(QSizeF(1440, 900));
    w.crop()->setBackingScaleForTesting(2.0);
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // The tests address these entries by index: 0 is custom, 1 the display, 2 the image size, 3 is
    // 16 x 9 and 6 is 1 x 1.
    ASSERT_EQ(crop->arrayCustomSizes().size(), 7);
    EXPECT_EQ(crop->btnCustomSize()->title(), QStringLiteral("Custom"));
    const QVariantMap display = crop->arrayCustomSizes().at(1);
    // 2880 x 1800 fitted into the 1200 x 900 picture, about the rectangle's centre.
    crop->updateCrop(display);
    // 2880 x 1800 has a ratio of 1.6, so the full width of 1200 gives a height of 750. About the
    // centre at y = 450 that starts at 75.
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(0, 75, 1200, 750));
    EXPECT_TRUE(crop->btnCustomSize()->title().contains(QStringLiteral("1440")));
    // Chosen again, the display entry is applied again.
    crop->setOriginalImageRawCropRect(QRectF(0, 0, 300, 300));
    // The rectangle's centre is now (150, 150), which would put the top at -225, so the result is
    // held at the picture's upper edge.
    crop->updateCrop(display);
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(0, 0, 1200, 750));

    // Returns to the custom entry first, so that the index checked below can only have been
    // changed by Select All.
    crop->updateCrop(crop->arrayCustomSizes().at(0));
    w.main->performMenuAction(QStringLiteral("selectAll:"));
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(0, 0, 1200, 900));
    EXPECT_EQ(crop->curCustomSizeIdx(), 2u);   // the image-size entry

    // The custom entry holds no ratio, so the turn simply swaps the sides: 400 x 200 about the
    // centre (300, 200) becomes 200 x 400 at (200, 0).
    crop->updateCrop(crop->arrayCustomSizes().at(0));
    crop->setOriginalImageRawCropRect(QRectF(100, 100, 400, 200));
    crop->doRotate();
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(200, 0, 200, 400));
    EXPECT_EQ(crop->cropRectText(), QStringLiteral("X:200 Y:0 | 200 x 400"));
}

TEST(CropCommands, KeysWheelAndPinch)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // A real key press on the window reaches crop mode through the window's responders.
    const QRectF initial = crop->originalImageRawCropRect();
    // The window must have the keyboard focus before the simulated key press, or the press may not
    // reach crop mode.
    ASSERT_TRUE(w.makeKey());
    QTest::keyClick(w.ui->window()->windowHandle(), Qt::Key_Right, Qt::KeypadModifier);
    EXPECT_EQ(crop->originalImageRawCropRect(), initial.translated(1, 0));
    const QRectF start = crop->originalImageRawCropRect();
    // The return value tells whether the key was taken, which is separate from whether the
    // rectangle changed. The letter below is not taken, so other handlers may have it.
    EXPECT_TRUE(w.key(Qt::Key_5, Qt::KeypadModifier));   // a keypad digit is taken and changes nothing
    EXPECT_EQ(crop->originalImageRawCropRect(), start);
    EXPECT_FALSE(w.key(Qt::Key_A, Qt::NoModifier));
    EXPECT_TRUE(w.key(Qt::Key_Up, Qt::KeypadModifier));   // up one pixel: raw y counts from the top
    EXPECT_EQ(crop->originalImageRawCropRect(), start.translated(0, -1));

    Event wheel;
    wheel.setType(Event::ScrollWheel);
    wheel.setScrollingDeltas(5, 0, true);
    const QRectF beforeWheel = crop->originalImageRawCropRect();
    EXPECT_TRUE(crop->areaTrackViewScrollWheel(crop->viewCropTrack(), wheel, QPointF()));
    // A delta of 5 moves the rectangle 10 picture pixels, against the sign of the delta. With the
    // inverted flag set, the same delta moves it the other way, which brings it back to where it
    // began.
    EXPECT_EQ(crop->originalImageRawCropRect(), beforeWheel.translated(-10, 0));
    wheel.setDirectionInvertedFromDevice(true);
    EXPECT_TRUE(crop->areaTrackViewScrollWheel(crop->viewCropTrack(), wheel, QPointF()));
    EXPECT_EQ(crop->originalImageRawCropRect(), beforeWheel);
    // Events from the coasting phase of a scroll are refused, so the rectangle does not drift on
    // after the gesture.
    wheel.setMomentumPhase(Event::PhaseChanged);
    EXPECT_FALSE(crop->areaTrackViewScrollWheel(crop->viewCropTrack(), wheel, QPointF()));

    crop->setOriginalImageRawCropRect(QRectF(100, 100, 500, 500));
    EXPECT_TRUE(crop->magnifyWithMagnification(0.001));
    // 0.001 of 500 is half a pixel, but a pinch changes a side by at least one.
    EXPECT_EQ(crop->originalImageRawCropRect().size(), QSizeF(501, 501));

    // On the cropped page Ctrl-Up zooms in; a plain arrow is not ours.
    crop->doCrop();
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->isCurCroppedImagePage() && !crop->inSaving(); }));
    // Gives the page time to settle before its scale is read. If the scale were still changing,
    // the later comparison could pass without any zoom.
    QTest::qWait(400);
    const double fit = crop->openGLViewCropped()->scale();
    EXPECT_FALSE(w.key(Qt::Key_Up, Qt::KeypadModifier));
    EXPECT_TRUE(w.key(Qt::Key_Up, Qt::KeypadModifier | Qt::ControlModifier));
    // The zoom is polled because the new scale may not be in place when the key handler returns.
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->openGLViewCropped()->scale() > fit; }, 5));
}

TEST(CropCommands, SizeLabelFollowsHandleDragsButNotMoves)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    ZBAreaTrackView *t = crop->viewCropTrack();
    // Presses at a point, drags 30 to the right and reports whether the size label was in the view
    // while the button was still down. It has to look before the release, which takes the label
    // away again.
    auto pressAndMove = [&](const QPointF &from) {
        // The track rectangle counts y from the bottom and the mouse functions count it from the
        // top, so y is flipped with the view's height.
        const QPoint a(qRound(from.x()), qRound(t->height() - from.y()));
        QTest::mousePress(t, Qt::LeftButton, Qt::NoModifier, a);
        QTest::mouseMove(t, a + QPoint(20, 0), 10);
        QTest::mouseMove(t, a + QPoint(30, 0), 10);
        // The label counts as shown while it has a parent widget.
        const bool shown = crop->viewCropRectTextViewContainer()->parentWidget() != nullptr;
        QTest::mouseRelease(t, Qt::LeftButton, Qt::NoModifier, a + QPoint(30, 0), 10);
        return shown;
    };
    const QRectF r = t->cropTrackRect();
    // One point inside the right edge is close enough to catch the edge, so this is a resize. The
    // centre, used further down, gives a move.
    EXPECT_TRUE(pressAndMove(QPointF(r.right() - 1, r.center().y())));
    EXPECT_FALSE(crop->viewCropRectTextViewContainer()->parentWidget());
    const QRectF moved = crop->originalImageRawCropRect();
    EXPECT_FALSE(pressAndMove(t->cropTrackRect().center()));
    EXPECT_EQ(crop->originalImageRawCropRect().size(), moved.size());   // a move keeps the size
    EXPECT_GT(crop->originalImageRawCropRect().x(), moved.x());

    // A press beside the rectangle starts a new one at the press point (left
    // of it), following the pointer up and right.
    const QRectF area = t->wholeTrackableRect();
    w.drag(QPointF(area.x() + 10, area.y() + 150), QPointF(60, 60));
    const QRectF fresh = crop->originalImageRawCropRect();
    const double s = area.width() / 1200;   // points per picture pixel
    // Distances in points are divided by s to get picture pixels. The press was 150 points above
    // the lower edge, so in raw pixels the rectangle's bottom is 900 - 150 / s. The tolerance of 3
    // covers rounding the pointer to whole points.
    EXPECT_NEAR(fresh.x(), 10 / s, 3);
    EXPECT_NEAR(fresh.bottom(), 900 - 150 / s, 3);
    EXPECT_NEAR(fresh.width(), 60 / s, 3);
    EXPECT_NEAR(fresh.height(), 60 / s, 3);
}

TEST(CropCommands, InputIsHeldWhileAJobRuns)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.makeKey());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    crop->doCrop();
    // Must come straight after doCrop(), before anything runs the event loop, or the job could
    // already be over and the checks below would test nothing.
    ASSERT_TRUE(crop->inSaving());   // its completion waits for the main loop
    const Event esc = Event::keyEvent(Event::KeyDown, Event::KeyEscape, QStringLiteral("\x1b"));
    EXPECT_TRUE(ZBEventMonitorCenter::eventMonitorCenter().dispatchEvent(esc));   // swallowed
    const Event click = Event::mouseEvent(Event::LeftMouseDown, QPointF(10, 10));
    EXPECT_TRUE(ZBEventMonitorCenter::eventMonitorCenter().dispatchEvent(click));
    // The mode is unchanged, so Esc did not leave crop mode under the running job.
    EXPECT_EQ(w.main->showMode(), ShowModeCrop);
    ASSERT_TRUE(NavHarness::waitFor([&] { return !crop->inSaving(); }));
    EXPECT_TRUE(crop->isCurCroppedImagePage());
    // The very same click is let through once the job has ended, so the hold is lifted again.
    EXPECT_FALSE(ZBEventMonitorCenter::eventMonitorCenter().dispatchEvent(click));
}

TEST(CropCommands, RectangleIsKeptUntilTheFileChangesOnDisk)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // Uses a rectangle unlike the default one, so that finding it after re-entry proves it was
    // remembered.
    crop->setOriginalImageRawCropRect(QRectF(10, 20, 30, 40));
    crop->backToViewMode();
    ASSERT_TRUE(w.enterCrop());
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(10, 20, 30, 40));
    crop->backToViewMode();
    QFile file(w.files[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moves the modification time back by an hour, which changes it without waiting for the clock.
    // The new time is older than the previous one, so the rectangle must be dropped on any
    // difference, not just on a newer time.
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
    file.close();
    ASSERT_TRUE(w.enterCrop());
    // Back to the default: half of 1200 x 900, centred.
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(300, 225, 600, 450));
}

TEST(CropCommands, SaveAsReplacesAnExistingFileAndSaysSo)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    QString target;
    // Stands in for the file panel and accepts at once with the current value of target. The
    // variable is captured by reference, so assigning it later redirects the next save.
    CropViewController::setSaveAsPanelForTesting([&](QWidget *, const QUrl &, const QUrl &, auto handler) {
        handler(true, QUrl::fromLocalFile(target), std::nullopt);
    });
    QStringList modified;
    // The address of the list serves as the observer's identity and the callback writes to that
    // list, so it has to be removed before the list goes out of scope.
    NotificationCenter::defaultCenter().addObserver(&modified, QStringLiteral("fileModified"), nullptr,
                                                    [&](const Notification &n) {
                                                        modified << n.userInfo.value(QStringLiteral("filePath"))
                                                                        .value<ZBPathString>()
                                                                        .path();
                                                    });
    ASSERT_TRUE(w.enterCrop());
    target = w.dir.filePath(QStringLiteral("new.png"));
    w.main->performMenuAction(QStringLiteral("saveAsMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    // The rectangle was not touched, so the saved picture has the default size of half the sides.
    EXPECT_EQ(QImage(target).size(), QSize(600, 450));
    EXPECT_TRUE(modified.isEmpty());   // a new file: nothing was modified
    // The viewer lists the new file after the one it came from and shows it.
    ASSERT_TRUE(w.nav->curFilePath());
    EXPECT_EQ(w.nav->curFilePath()->path(), target);
    EXPECT_EQ(w.nav->curFileIndex(), 1u);
    // Goes back to the first picture and waits for it, because the second crop has to be cut from
    // that one and not from the file just saved.
    w.nav->doNavCurFileToIndex(0, false, nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.nav->curFileState() == 1; }));

    ASSERT_TRUE(w.enterCrop());
    w.crop()->setOriginalImageRawCropRect(QRectF(0, 0, 100, 80));
    // This target already exists. Saving over it must post one notification, unlike the new file
    // above.
    target = w.files[1];
    w.main->performMenuAction(QStringLiteral("saveAsMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    EXPECT_EQ(QImage(target).size(), QSize(100, 80));
    EXPECT_EQ(modified, QStringList{w.files[1]});
    EXPECT_EQ(w.nav->curFilePath()->path(), w.files[1]);

    NotificationCenter::defaultCenter().removeObserver(&modified);
    // The replacement panel is set on the class, not on this window, and refers to local
    // variables, so it must not outlive the test.
    CropViewController::setSaveAsPanelForTesting(nullptr);
}

TEST(CropCommands, CopyFavoriteAndSaveAsThatCannotWriteSayWhyAndStayInCropMode)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // Crops first, so that the three outputs below all start from a finished result on the cropped
    // page.
    w.main->performMenuAction(QStringLiteral("cropMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->isCurCroppedImagePage() && !crop->inSaving(); }));
    // The folder is never created, so writing below it fails with a real system error and needs no
    // simulated one.
    const QString missing = w.dir.filePath(QStringLiteral("missing"));
    CropViewController::setSaveAsPanelForTesting([&](QWidget *, const QUrl &, const QUrl &, auto handler) {
        handler(true, QUrl::fromLocalFile(missing + QStringLiteral("/cut.png")), std::nullopt);
    });
    // A known text on the clipboard shows later whether a failed Copy replaced it.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    NavFavoriteFiles *favorites = w.nav->favoriteFiles();
    ASSERT_TRUE(favorites);
    const qsizetype count = favorites->favoriteFileCount();
    // Listed before the failures and compared after them, so a partial or temporary file left by a
    // failed write would be noticed.
    const QStringList before = QDir(w.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const struct {
        const char *what;
        const char *action;
        bool writeFails;      // the disk fails under the write
        const char *reason;   // the system's words, in the alert
    } cases[] = {
        {"Copy", "copy:", true, "Input/output error"},
        {"Add favorite", "iloveitMenuItemClicked:", true, "Input/output error"},
        {"Save As into a missing folder", "saveAsMenuItemClicked:", false, "No such file or directory"},
    };
    for (const auto &c : cases) {
        // 0 makes the write fail before the first byte is stored, and -1 turns the simulated
        // failure off.
        imageio::AtomicFile::setWriteFailsAfterBytesForTesting(c.writeFails ? 0 : -1);
        w.main->performMenuAction(QString::fromLatin1(c.action));
        QMessageBox *alert = savetest::waitForAlert(QStringLiteral("IDS_FailedSaveFile"));
        // Switched off before the assertion below, because a failed assertion leaves the test and
        // the setting would stay on for the tests that follow.
        imageio::AtomicFile::setWriteFailsAfterBytesForTesting(-1);
        ASSERT_TRUE(alert) << c.what;
        if (!c.writeFails)
            screenshot(alert, "crop-save-failed");
        EXPECT_TRUE(alert->informativeText().contains(QLatin1String(c.reason)))
            << c.what << ": " << alert->informativeText().toStdString();
        // The alert has to be answered before the next round, or the wait there could find this
        // one again.
        ASSERT_TRUE(savetest::clickRole(alert, QMessageBox::AcceptRole)) << c.what;
        ASSERT_TRUE(NavHarness::waitFor([&] { return !alert->isVisible() && !crop->inSaving(); })) << c.what;
        // Crop mode stays with the result, so the user can try again.
        EXPECT_EQ(w.main->showMode(), ShowModeCrop) << c.what;
        EXPECT_TRUE(crop->isCurCroppedImagePage()) << c.what;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << c.what;
        EXPECT_EQ(favorites->favoriteFileCount(), count) << c.what;
    }
    EXPECT_EQ(QDir(w.dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // The disk back: the same Copy now works and returns to the viewer.
    w.main->performMenuAction(QStringLiteral("copy:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    // Copy puts the address of a written file on the clipboard, so the size is checked by loading
    // that file.
    EXPECT_EQ(QImage(QGuiApplication::clipboard()->mimeData()->urls().value(0).toLocalFile()).size(), QSize(600, 450));
    CropViewController::setSaveAsPanelForTesting(nullptr);
}

TEST(CropCommands, CopyAfterACropUsesTheLastCropEvenWhenTheRectangleMoved)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // The two rectangles differ in size, 200 x 100 and later 300 x 300, so the size of the copied
    // picture tells which one was used.
    crop->setOriginalImageRawCropRect(QRectF(0, 0, 200, 100));
    crop->doCrop();
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->isCurCroppedImagePage() && !crop->inSaving(); }));
    crop->doCrop();   // back to the track page
    crop->setOriginalImageRawCropRect(QRectF(0, 0, 300, 300));
    const QString first = crop->cropOutputPathForCurFile();   // claims a name
    crop->doCopy();
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    const QString copied = QGuiApplication::clipboard()->mimeData()->urls().value(0).toLocalFile();
    EXPECT_NE(copied, first);   // free names: the claimed one is not reused
    EXPECT_EQ(QImage(copied).size(), QSize(200, 100));
}

TEST(CropCommands, PresetMenuOpensFromTheButtonAndAppliesTheChoiceAfterTheClick)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    // Opens the menu directly through the controller, so the test needs no mouse position for the
    // button.
    crop->showHideCustomPopView(true, false);   // the button's click
    ZBPopMenuViewController *menu = crop->customSizePopMenuViewController();
    ASSERT_TRUE(menu);
    ZBPopMenuView *view = menu->popMenuView();
    ASSERT_TRUE(NavHarness::waitFor([&] { return view->isVisible(); }, 5));
    EXPECT_EQ(crop->btnCustomSize()->state(), 1);
    EXPECT_EQ(crop->numberOfItemsInPopMenuView(view, {}), 7u);
    // The inner call returns the item at index 3 and the outer one returns that item's title.
    EXPECT_EQ(crop->popMenuView(view, crop->popMenuView(view, {}, 3)), QStringLiteral("16 x 9"));
    EXPECT_TRUE(crop->popMenuViewItemChecked(view, crop->popMenuView(view, {}, 0), {}));

    const QRectF before = crop->originalImageRawCropRect();
    crop->popMenuViewItemClicked(view, crop->popMenuView(view, {}, 6), {});   // 1 x 1
    // The choice is put off until the event loop runs again, so the rectangle must still be the
    // old one here.
    EXPECT_EQ(crop->originalImageRawCropRect(), before);                     // on the next turn
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->originalImageRawCropRect() != before; }, 5));
    // The default 600 x 450 keeps its width and grows to 600 high about the centre at y = 450, so
    // it starts at 150.
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(300, 150, 600, 600));   // the longer side kept, centred
    EXPECT_EQ(crop->btnCustomSize()->title(), QStringLiteral("1 x 1"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return !view->isVisible(); }, 5));
    // The button's state follows the menu: 1 while it is open and 0 after it has closed, so it is
    // read after the menu has disappeared.
    EXPECT_EQ(crop->btnCustomSize()->state(), 0);
}
