// Crop mode in the window the program opens: the viewer's crop command
// enters it with the default rectangle, real mouse drags of a corner and an
// edge keep the chosen ratio, the keys nudge, Crop shows the result, and
// Copy and Add favorite write into the private temporary folder and return
// to the viewer; the rectangle is kept for the same file.
#include "editing/crop/CropGeometry.h"
#include "editing/crop/CropViewController.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "platform/Event.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "CropWindowFixture.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <gtest/gtest.h>

using namespace cropwindow;

TEST(CropWindow, EntersWithTheDefaultRectangleDragsWithTheRatioKeptAndCrops)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    ASSERT_TRUE(crop);
    EXPECT_TRUE(crop->view()->isVisible());
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(300, 225, 600, 450));
    EXPECT_EQ(crop->cropRectText(), QStringLiteral("X:300 Y:225 | 600 x 450"));
    EXPECT_TRUE(crop->viewTrackToolbar()->isVisible());
    EXPECT_TRUE(w.main->canDoAction(MainActionTypeSelectAll));
    EXPECT_TRUE(w.main->canDoAction(MainActionTypeCrop));
    EXPECT_FALSE(w.main->canDoAction(MainActionTypeZoomIn));   // only on the cropped page
    screenshot(w.ui->window(), "crop-track");

    // 16 x 9, then the bottom-right corner dragged out: the ratio stays.
    crop->updateCrop(crop->arrayCustomSizes().at(3));
    EXPECT_EQ(crop->originalImageRawCropRect(), QRectF(300, 281, 600, 338));
    const QRectF before = crop->originalImageRawCropRect();
    ZBAreaTrackView *tracker = crop->viewCropTrack();
    QRectF r = tracker->cropTrackRect();
    w.drag(QPointF(r.right() - 1, r.top() + 1), QPointF(60, -20));
    QRectF after = crop->originalImageRawCropRect();
    EXPECT_GT(after.width(), before.width() + 50);
    EXPECT_NEAR(ratio(after), 16.0 / 9.0, 0.02);
    // The left side and the top stay (raw y counts from the top); whole pixels may shift one.
    EXPECT_NEAR(after.x(), before.x(), 1.0);
    EXPECT_NEAR(after.y(), before.y(), 1.0);
    EXPECT_FALSE(crop->viewCropRectTextViewContainer()->parentWidget());   // the size label is gone again

    // The left edge dragged inwards: narrower, and the height follows about the centre.
    const double centreY = after.center().y();
    r = tracker->cropTrackRect();
    w.drag(QPointF(r.left() + 1, r.center().y()), QPointF(80, 0));
    const QRectF edge = crop->originalImageRawCropRect();
    EXPECT_LT(edge.width(), after.width() - 50);
    EXPECT_NEAR(ratio(edge), 16.0 / 9.0, 0.03);
    EXPECT_NEAR(edge.center().y(), centreY, 1.0);
    EXPECT_NEAR(edge.right(), after.right(), 1.0);

    // Keys: a move by one pixel, Ctrl widens by one (custom entry), Shift is not ours.
    crop->updateCrop(crop->arrayCustomSizes().at(0));
    const QRectF k = crop->originalImageRawCropRect();
    EXPECT_TRUE(w.key(Qt::Key_Right, Qt::KeypadModifier));
    EXPECT_EQ(crop->originalImageRawCropRect(), k.translated(1, 0));
    EXPECT_TRUE(w.key(Qt::Key_Right, Qt::KeypadModifier | Qt::ControlModifier));
    EXPECT_EQ(crop->originalImageRawCropRect().size(), k.size() + QSizeF(1, 0));
    EXPECT_FALSE(w.key(Qt::Key_Right, Qt::KeypadModifier | Qt::ShiftModifier));

    // Crop shows the result on the cropped page; the picture has the rectangle's size.
    const QRectF cut = crop->originalImageRawCropRect();
    w.main->performMenuAction(QStringLiteral("cropMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->isCurCroppedImagePage() && !crop->inSaving(); }));
    ASSERT_TRUE(crop->croppedMemoryFileInfo());
    const ZBImagePtr result = crop->croppedMemoryFileInfo()->imageByType(ImageScaleTypeFullSize);
    ASSERT_TRUE(result);
    EXPECT_EQ(QSizeF(result->width(), result->height()), cut.size());
    EXPECT_FALSE(w.main->canDoAction(MainActionTypeSelectAll));
    EXPECT_TRUE(w.main->canDoAction(MainActionTypeCopy));
    screenshot(w.ui->window(), "crop-cropped");

    // Copy: a JPEG in "$crop$", its URL and picture on the clipboard, back to the viewer.
    w.main->performMenuAction(QStringLiteral("copy:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return w.main->showMode() == ShowModeViewer; }));
    const QMimeData *clip = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->urls().size(), 1);
    const QString copied = clip->urls().first().toLocalFile();
    EXPECT_TRUE(QFileInfo::exists(copied));
    EXPECT_EQ(QFileInfo(copied).absolutePath(),
              QFileInfo(w.ui->delegate()->temporaryDirectoryWithSubDir(QStringLiteral("$crop$"))).absoluteFilePath());
    EXPECT_EQ(QImage(copied).size(), cut.size().toSize());
    EXPECT_TRUE(clip->hasImage());

    // Back in: the same rectangle for the same, unchanged file.
    ASSERT_TRUE(w.enterCrop());
    EXPECT_EQ(crop->originalImageRawCropRect(), cut);
    EXPECT_FALSE(crop->isCurCroppedImagePage());
}

TEST(CropWindow, TheHandleCursorsFollowThePointerAndNoneStaysAfterAMoveDrag)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    ZBAreaTrackView *tracker = crop->viewCropTrack();
    QWindow *window = w.ui->window()->windowHandle();
    // The pointer moved, no button down, to a tracker point (y up): the
    // cursor the window then shows.
    auto hover = [&](const QPointF &p) {
        const QPoint at = tracker->mapTo(w.ui->window(), QPoint(qRound(p.x()), qRound(tracker->height() - p.y())));
        QTest::mouseMove(window, at + QPoint(1, 0), 5);
        QTest::mouseMove(window, at, 5);
        QCoreApplication::processEvents();
        return window->cursor();
    };
    auto same = [](const QCursor &a, const QCursor &b) {
        return a.shape() == b.shape() && (a.shape() != Qt::BitmapCursor || a.pixmap().cacheKey() == b.pixmap().cacheKey());
    };
    auto expected = [&](qint64 p) { return *crop->areaTrackViewCursorByTrackPosition(tracker, p); };
    const QRectF r = tracker->cropTrackRect();
    ASSERT_FALSE(r.isEmpty());
    const struct {
        const char *what;
        qint64 position;
        Qt::CursorShape shape;
    } cases[] = {
        {"top-right corner", TrackPositionTopRight, Qt::BitmapCursor},
        {"bottom-left corner", TrackPositionBottomLeft, Qt::BitmapCursor},
        {"top-left corner", TrackPositionTopLeft, Qt::BitmapCursor},
        {"left edge", TrackPositionLeft, Qt::SizeHorCursor},
        {"top edge", TrackPositionTop, Qt::SizeVerCursor},
        {"inside", TrackPositionInside, Qt::BitmapCursor},
    };
    for (const auto &c : cases) {
        const QPointF at = tracker->rectbyTrackPosition(c.position).center();
        ASSERT_EQ(tracker->trackPositonByLocation(at), c.position) << c.what;
        const QCursor shown = hover(at);
        EXPECT_EQ(shown.shape(), c.shape) << c.what;
        EXPECT_TRUE(same(shown, expected(c.position))) << c.what;
    }
    const QPointF outside(r.left() / 2, r.center().y());
    ASSERT_EQ(tracker->trackPositonByLocation(outside), TrackPositionNone);
    EXPECT_EQ(hover(outside).shape(), Qt::ArrowCursor);

    // A move drag, then the pointer outside the rectangle: the arrow, not the move cursor.
    w.drag(r.center(), QPointF(20, 10));
    EXPECT_TRUE(same(window->cursor(), expected(TrackPositionInside)));
    const QRectF moved = tracker->cropTrackRect();
    EXPECT_NE(moved, r);
    const QPointF away(moved.left() / 2, moved.center().y());
    ASSERT_EQ(tracker->trackPositonByLocation(away), TrackPositionNone);
    EXPECT_EQ(hover(away).shape(), Qt::ArrowCursor);
    EXPECT_TRUE(same(hover(tracker->rectbyTrackPosition(TrackPositionTopLeft).center()), expected(TrackPositionTopLeft)));
}

TEST(CropWindow, AMirroredPhotoIsCutWhereTheUserSeesTheRectangleAndComesOutUpright)
{
    // Stored red green / blue white, orientation 2: shown green red / white blue.
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.openOriented(2));
    ASSERT_TRUE(w.enterCrop());
    CropViewController *crop = w.crop();
    const QRectF before = crop->originalImageRawCropRect();
    EXPECT_EQ(before, QRectF(300, 225, 600, 450));

    // The rectangle's left edge on screen dragged inwards: in the stored
    // pixels, which the file mirrors, that is the right edge.
    ZBAreaTrackView *tracker = crop->viewCropTrack();
    const QRectF r = tracker->cropTrackRect();
    w.drag(QPointF(r.left() + 1, r.center().y()), QPointF(60, 0));
    const QRectF after = crop->originalImageRawCropRect();
    EXPECT_NEAR(after.left(), before.left(), 1.0);
    EXPECT_LT(after.right(), before.right() - 30);

    w.main->performMenuAction(QStringLiteral("cropMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return crop->isCurCroppedImagePage() && !crop->inSaving(); }));
    ASSERT_TRUE(crop->croppedMemoryFileInfo());
    const ZBImagePtr result = crop->croppedMemoryFileInfo()->imageByType(ImageScaleTypeFullSize);
    ASSERT_TRUE(result);
    const QImage picture = result->convertToImage();
    EXPECT_EQ(QSizeF(picture.size()), after.size());
    const char *shown[4] = {"green", "red", "white", "blue"};
    for (int q = 0; q < 4; ++q)
        EXPECT_EQ(savetest::colorName(savetest::quadrantColor(picture, q)), shown[q]) << "quadrant " << q;
    ASSERT_TRUE(result->originalImgBaseInfo());
    EXPECT_EQ(result->originalImgBaseInfo()->rawOrientation(), 1);
}

TEST(CropWindow, EscapeLeavesAndAddFavoriteFliesToTheFavorites)
{
    CropWindow w;
    ASSERT_NO_FATAL_FAILURE(w.open());
    ASSERT_TRUE(w.enterCrop());
    // Esc counts in the key window only (the display is shared with other programs).
    ASSERT_TRUE(w.makeKey());
    const Event esc = Event::keyEvent(Event::KeyDown, Event::KeyEscape, QStringLiteral("\x1b"));
    EXPECT_TRUE(ZBEventMonitorCenter::eventMonitorCenter().dispatchEvent(esc));
    EXPECT_EQ(w.main->showMode(), ShowModeViewer);

    NavFavoriteFiles *favorites = w.nav->favoriteFiles();
    ASSERT_TRUE(favorites);
    const qsizetype count = favorites->favoriteFileCount();
    ASSERT_TRUE(w.enterCrop());
    w.main->performMenuAction(QStringLiteral("iloveitMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return favorites->favoriteFileCount() == count + 1; }));
    EXPECT_EQ(w.main->showMode(), ShowModeViewer);
    const std::optional<ZBPathString> last = favorites->getLastFavoriteFile();
    ASSERT_TRUE(last);
    EXPECT_TRUE(last->path().contains(QStringLiteral("$crop$")));
    EXPECT_EQ(QImage(last->path()).size(), QSize(600, 450));
    EXPECT_FALSE(w.crop()->favorFileAnimationRunning());
}
