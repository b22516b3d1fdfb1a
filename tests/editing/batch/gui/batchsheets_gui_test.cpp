// The batch sheets from the menu of the window the program opens: rename in
// place with the viewer's list following, resize into another folder, Esc
// closing an idle sheet, and the screenshots of the sheets.
#include "editing/batch/BatchConvertWindowController.h"
#include "editing/batch/BatchRenameWindowController.h"
#include "editing/batch/BatchResizeWindowController.h"
#include "kit/ZBCustomWindow.h"
#include "kit/ZBLengthLimitTextField.h"
#include "platform/OperationQueue.h"
#include "platform/imageio/ImageDestination.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/write_readback.h"
#include "viewer/navigate/NavigateController.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The sheet begun last (sheets belong to the application while they run).
template <class T>
T *openSheet()
{
    // Polls up to 100 times with a 10 ms wait that keeps the event loop running, so a sheet gets
    // about a second to appear. A null result is left to the caller, which asserts on it.
    for (int i = 0; i < 100; ++i) {
        const QList<T *> found = qApp->findChildren<T *>(QString(), Qt::FindDirectChildrenOnly);
        // If an earlier sheet is still alive, the last child found is the one added most recently.
        if (!found.isEmpty())
            return found.last();
        QTest::qWait(10);
    }
    return nullptr;
}

// Saves a PNG of the widget when the environment variable names a folder, and otherwise returns at
// once. An ordinary run therefore writes no pictures and does not spend the wait below.
void screenshot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty() || !w)
        return;
    QDir().mkpath(dir);
    // Lets pending layout and paint events run first, or the grab could show a half-drawn sheet.
    QTest::qWait(150);
    w->grab().save(dir + "/" + name + ".png");
}

class BatchSheetsWindow : public ::testing::Test {
protected:
    // Writes three 640 x 480 pictures, two JPEG and one PNG, then opens the first. The program has
    // to find the other two by itself, and the batch tests rely on all three being listed.
    void SetUp() override
    {
        for (const char *n : {"a.jpg", "b.jpg", "c.png"}) {
            imageio::WriteRequest r;
            r.pixels = writetest::quadrants(640, 480);
            ASSERT_TRUE(imageio::ImageDestination::writeImage(dir.filePath(n), QString(n).endsWith("png") ? "image/png" : "image/jpeg", r));
        }
        ui.launch({dir.filePath("a.jpg")});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        // The folder listing may arrive after the window is shown, so the count is polled for up
        // to 3 seconds. A sheet opened earlier could get a shorter list.
        QTRY_COMPARE_WITH_TIMEOUT(ui.navigateController()->filePaths().size(), 3, 3000);
    }
    // Declared before the interface, so it is destroyed after it: the folder is still there while
    // the window shuts down.
    QTemporaryDir dir;
    MainInterface ui;
};

TEST_F(BatchSheetsWindow, RenameFromTheMenuRenamesInPlaceAndTheListFollows)
{
    ASSERT_TRUE(ui.mainWndController()->canDoAction(MainActionTypeBatchRename));
    ui.mainWndController()->performMenuAction("batchRenameMenuItemClicked:");
    // The guarded pointer turns null when the sheet is deleted. That is how these tests see that a
    // run has ended, so the sheet must not be touched after that wait.
    QPointer<BatchRenameWindowController> sheet = openSheet<BatchRenameWindowController>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet->window()));
    // The preview follows the text at once. The base gets a counter starting at 1 and the old
    // extension, so a.jpg becomes Trip_1.jpg.
    sheet->edtNewNameBase()->setText("Trip_");
    EXPECT_EQ(sheet->txtOldFileName()->text(), "a.jpg");
    EXPECT_EQ(sheet->txtNewFileName()->text(), "Trip_1.jpg");
    screenshot(sheet->window(), "batch-rename");
    sheet->btnStart()->click();
    QTRY_VERIFY_WITH_TIMEOUT(sheet.isNull(), 5000);
    // The exact listing also proves that no old name is left behind. The counter runs on across
    // formats, which makes c.png Trip_3.png.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name), (QStringList{"Trip_1.jpg", "Trip_2.jpg", "Trip_3.png"}));
    QStringList listed;
    for (const ZBPathString &p : ui.navigateController()->filePaths())
        listed.append(ZBPathString::lastPathComponent(p.path()));
    // Sorted because this test checks which names the viewer lists, not their order.
    listed.sort();
    EXPECT_EQ(listed, (QStringList{"Trip_1.jpg", "Trip_2.jpg", "Trip_3.png"}));
}

TEST_F(BatchSheetsWindow, ResizeIntoAnotherFolderAndEscClosesAnIdleSheet)
{
    QTemporaryDir out;
    ui.mainWndController()->performMenuAction("batchResizeMenuItemClicked:");
    QPointer<BatchResizeWindowController> sheet = openSheet<BatchResizeWindowController>();
    ASSERT_TRUE(sheet);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet->window()));
    screenshot(sheet->window(), "batch-resize");
    // Esc on the idle sheet closes it without a run.
    sheet->window()->activateWindow();
    // The key press waits until the sheet is the active window, so that Esc is handled there and
    // not by the main window.
    QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeWindow() == sheet->window(), 2000);
    QTest::keyClick(sheet->window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(sheet.isNull(), 3000);
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files).size(), 0);

    ui.mainWndController()->performMenuAction("batchResizeMenuItemClicked:");
    // The same guarded pointer is reused. The first sheet is already gone here, so the search
    // cannot return it by mistake.
    sheet = openSheet<BatchResizeWindowController>();
    ASSERT_TRUE(sheet);
    // The smallest size of the list, half the sources' 640 x 480.
    const int classic = sheet->popupBtnSizeFitInto()->findText("320 x 240");
    // findText gives -1 for a missing entry, and selecting -1 would clear the box instead of
    // choosing a size.
    ASSERT_GE(classic, 0);
    sheet->popupBtnSizeFitInto()->setCurrentIndex(classic);
    sheet->edtDestFolder()->setText(out.path());
    EXPECT_TRUE(sheet->btnStart()->isEnabled());
    sheet->btnStart()->click();
    QTRY_VERIFY_WITH_TIMEOUT(sheet.isNull(), 8000);
    const QStringList made = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    // The outputs keep the source names and formats. That causes no clash because they go to a
    // different folder.
    ASSERT_EQ(made, (QStringList{"a.jpg", "b.jpg", "c.png"}));
    // Each output is the whole picture at that size: the quadrants where they were.
    const struct {
        // The points are the centres of the four quadrants. At 320 x 240 a quadrant is 160 x 120,
        // so the first centre is (80, 60), well away from edges blurred by scaling.
        QPoint at;
        QColor colour;
    } quadrants[] = {{{80, 60}, Qt::red}, {{240, 60}, Qt::green}, {{80, 180}, Qt::blue}, {{240, 180}, Qt::white}};
    for (const QString &f : made) {
        const QImage image = writetest::readBack(out.filePath(f), f.endsWith("png") ? "image/png" : "image/jpeg");
        ASSERT_EQ(image.size(), QSize(320, 240)) << f.toStdString();
        for (const auto &q : quadrants) {
            // The largest difference of the three channels must be at most 12. JPEG does not keep
            // colours exactly, so an exact comparison would fail on a.jpg and b.jpg.
            const QColor c = image.pixelColor(q.at);
            EXPECT_LE(std::max({std::abs(c.red() - q.colour.red()), std::abs(c.green() - q.colour.green()),
                                std::abs(c.blue() - q.colour.blue())}),
                      12)
                << f.toStdString() << " at " << q.at.x() << "," << q.at.y();
        }
    }
    // The sources are left as they were.
    EXPECT_EQ(writetest::readBack(dir.filePath("a.jpg"), "image/jpeg").size(), QSize(640, 480));
}

TEST_F(BatchSheetsWindow, ConvertToTiffWithLzwAndJpegQualityVisibleInTheOutputs)
{
    QTemporaryDir tiffOut, lowOut, highOut;
    // Opens a new sheet, sets it up, runs it and waits for it to close. A compression or quality
    // of 0 leaves that setting as the sheet has it. A failed ASSERT in here returns from the
    // lambda alone, so the checks after the call still run.
    auto runConvert = [&](const QString &type, int compression, double quality, const QString &folder) {
        ui.mainWndController()->performMenuAction("batchConvertMenuItemClicked:");
        QPointer<BatchConvertWindowController> sheet = openSheet<BatchConvertWindowController>();
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet->window()));
        sheet->imageSaveParamController().setSaveType(type);
        if (compression)
            sheet->imageSaveParamController().setSaveCompression(compression);
        if (quality > 0)
            sheet->imageSaveParamController().setSaveQuality(quality);
        if (type == "image/tiff")
            screenshot(sheet->window(), "batch-convert");
        sheet->edtDestFolder()->setText(folder);
        sheet->btnStart()->click();
        // A change on the sheet during the run does not reach it.
        sheet->imageSaveParamController().setSaveQuality(1.0);
        // These late values would show in the results if the run read them: the TIFF tag would be
        // 1 instead of 5, and both JPEG runs would use quality 1.0.
        sheet->imageSaveParamController().setSaveCompression(1);
        QTRY_VERIFY_WITH_TIMEOUT(sheet.isNull(), 10000);
    };
    runConvert("image/tiff", 5, 0, tiffOut.path());
    const QStringList tiffs = QDir(tiffOut.path()).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(tiffs, (QStringList{"a.tiff", "b.tiff", "c.tiff"}));
    // The tag is read back from the written file, where 5 is the TIFF value for LZW.
    for (const QString &f : tiffs)
        EXPECT_EQ(writetest::readTiffTags(tiffOut.filePath(f)).compression, 5) << f.toStdString();

    runConvert("image/jpeg", 0, 0.2, lowOut.path());
    // Both runs start from the same a.jpg and differ in quality alone, so the file sizes can be
    // compared directly.
    runConvert("image/jpeg", 0, 0.95, highOut.path());
    const qint64 low = QFileInfo(lowOut.filePath("a.jpg")).size(), high = QFileInfo(highOut.filePath("a.jpg")).size();
    // QFileInfo reports 0 for a file that does not exist. Without this check a missing low-quality
    // output would pass the comparison below.
    EXPECT_GT(low, 0);
    EXPECT_LT(low, high);
}

TEST(BatchConvertSettings, StoredValuesAreKeptInRange)
{
    // With nothing stored, every value comes from the defaults, and the folder is the second
    // argument.
    const QVariantMap d = BatchConvertWindowController::settingsWithDefaults({}, "/p");
    EXPECT_EQ(d.value("FileTypeUTI").toString(), "image/jpeg");
    EXPECT_DOUBLE_EQ(d.value("CompressionQuality").toDouble(), 0.9);
    EXPECT_EQ(d.value("TIFFCompression").toInt(), 1);
    EXPECT_EQ(d.value("DestFolderPath").toString(), "/p");
    // The old style type name is translated to image/png. A quality of 7.0 and a compression of 4
    // are replaced by the defaults 0.9 and 1, not moved to the nearest allowed value. A stored
    // folder wins over the one passed in.
    const QVariantMap s = BatchConvertWindowController::settingsWithDefaults(
        {{"FileTypeUTI", "public.png"}, {"CompressionQuality", 7.0}, {"TIFFCompression", 4}, {"DestFolderPath", "/d"}}, "/p");
    EXPECT_EQ(s.value("FileTypeUTI").toString(), "image/png");
    EXPECT_DOUBLE_EQ(s.value("CompressionQuality").toDouble(), 0.9);
    EXPECT_EQ(s.value("TIFFCompression").toInt(), 1);
    EXPECT_EQ(s.value("DestFolderPath").toString(), "/d");
}

} // namespace
