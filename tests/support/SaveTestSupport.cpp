/*
 * Writes oriented JPEG files and names the colours found in them, then drives a real main window
 * through opening a file, answering an alert and saving. The window helpers poll through
 * NavHarness::waitFor(), which processes events meanwhile, so work that finishes on the main
 * thread can go on. They report a timeout by false or null and leave the assertion to the test.
 */
#include "support/SaveTestSupport.h"

#include "foundation/ZBImageTools.h"
#include "platform/imageio/ImageDestination.h"
#include "support/write_readback.h"

namespace savetest {

bool writeOrientation6Jpeg(const QString &path, int width, int height)
{
    return writeOrientedJpeg(path, width, height, 6);
}

bool writeOrientedJpeg(const QString &path, int width, int height, int orientation)
{
    imageio::RawMetadata raw;
    const std::string number = std::to_string(orientation);
    raw.exif = writetest::makeExifBlock({{"Exif.Image.Model", kModel},
                                         {"Exif.Image.Orientation", number},
                                         {"Exif.Photo.DateTimeOriginal", kDateTaken}},
                                        false);
    // The orientation goes both into the raw EXIF block and into the properties, so the two agree
    // in the saved file.
    const QVariantMap properties =
        imageio::propertiesWithRawMetadata({{QStringLiteral("Orientation"), orientation}}, raw);
    return ZBImageTools::saveImage(writetest::toQImage(writetest::quadrants(width, height)), path, properties);
}

QColor quadrantColor(const QImage &image, int quadrant)
{
    // The low bit of the quadrant picks the column and the high bit the row. Quadrant 2 of an 80 x
    // 60 picture is read at (20, 45), far from the edges where JPEG compression blends
    // neighbouring colours.
    const int x = (quadrant % 2) ? image.width() * 3 / 4 : image.width() / 4;
    const int y = (quadrant / 2) ? image.height() * 3 / 4 : image.height() / 4;
    return QColor(image.pixel(x, y));
}

QString colorName(const QColor &c)
{
    // Each channel may be off by up to 59, which absorbs JPEG loss: (200, 40, 10) is still red,
    // while (255, 128, 0) matches nothing. The reference colours differ by 255 in at least one
    // channel, so no colour matches two of them.
    auto near = [&](int r, int g, int b) {
        return std::abs(c.red() - r) < 60 && std::abs(c.green() - g) < 60 && std::abs(c.blue() - b) < 60;
    };
    if (near(255, 0, 0))
        return QStringLiteral("red");
    if (near(0, 255, 0))
        return QStringLiteral("green");
    if (near(0, 0, 255))
        return QStringLiteral("blue");
    if (near(255, 255, 255))
        return QStringLiteral("white");
    return QStringLiteral("?");
}

} // namespace savetest

#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/save/NavigateSaveFileSession.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

namespace savetest {

bool openAndWait(MainInterface &ui, const QString &path)
{
    ui.delegate()->applicationOpenFiles({path});
    NavigateController *nav = ui.navigateController();
    // The controller's path changes separately from the picture in the view, so the header of the
    // shown image is compared too; otherwise the previous picture could pass for the new one.
    return NavHarness::waitFor([&] {
        const ZBImagePtr shown = ui.openGLView()->validImage();
        return nav->curFilePath() && nav->curFilePath()->path() == path && nav->curFileState() == 1 && shown
            && shown->originalImgBaseInfo() && shown->originalImgBaseInfo()->filePath() == ZBPathString(path);
    });
}

QMessageBox *waitForAlert(const QString &key, double timeout)
{
    QMessageBox *found = nullptr;
    NavHarness::waitFor([&] {
        // The list is searched afresh on each poll, because the box may be created only while
        // events are processed. If several boxes match, the last one in the list is returned.
        for (QWidget *w : QApplication::topLevelWidgets()) {
            auto *box = qobject_cast<QMessageBox *>(w);
            if (box && box->isVisible() && (key.isEmpty() || box->text() == Resources::string(key)))
                found = box;
        }
        return found != nullptr;
    }, timeout);
    return found;
}

bool clickRole(QMessageBox *box, int role)
{
    // Accepts null so that the result of waitForAlert() can be passed on directly.
    if (!box)
        return false;
    for (QAbstractButton *b : box->buttons()) {
        if (box->buttonRole(b) == QMessageBox::ButtonRole(role)) {
            b->click();
            return true;
        }
    }
    return false;
}

bool waitForSaves(MainInterface &ui, double timeout)
{
    // A count of zero also holds before a save has been queued, so the save must be started first.
    return NavHarness::waitFor([&] { return ui.navigateController()->navigateSaveFileSession().pendingJobCount() == 0; },
                               timeout);
}

} // namespace savetest
