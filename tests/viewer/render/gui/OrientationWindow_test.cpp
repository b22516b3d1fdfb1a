// Photos whose EXIF orientation mirrors them, opened in the real window:
// the view draws each like the same subject stored upright.
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "shell/MainInterface.h"
#include "shell/ZBMainWindow.h"
#include "support/RenderViewHarness.h"
#include "support/SaveTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace render_test;

namespace {

// The drawn image of the view, reduced to 24 x 24.
QImage drawnPicture(ZBOpenGLView &view)
{
    const QImage frame = grab(view);
    // The rectangle is trimmed by one pixel on each side, so blended edge pixels stay out of the
    // comparison, and clipped so the copy stays inside the grabbed frame.
    const QRect rect = frameRectOfImage(view).toAlignedRect().adjusted(1, 1, -1, -1).intersected(frame.rect());
    return frame.copy(rect)
        .scaled(24, 24, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_RGB32);
}

// Mean absolute grey difference of two 24 x 24 pictures, 0 to 255.
double difference(const QImage &a, const QImage &b)
{
    double sum = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
    // Dividing by the 576 pixels makes the result independent of the picture size.
    return sum / (24 * 24);
}

}  // namespace

TEST(OrientationWindow, MirroredPhotosAreDrawnLikeTheUprightOne)
{
    const QString corpus = QStringLiteral(VITRINE_CORPUS_DIR) + "/exif-orientation/recurser/";
    // Without the sample photos the test is skipped, not failed.
    if (!QFileInfo::exists(corpus + "Portrait_1.jpg"))
        GTEST_SKIP() << "corpus missing";
    // The window opens copies, which vanish with the temporary directory.
    QTemporaryDir dir;
    for (int n : {1, 2, 4, 5, 7})
        ASSERT_TRUE(QFile::copy(corpus + QStringLiteral("Portrait_%1.jpg").arg(n),
                                dir.filePath(QStringLiteral("Portrait_%1.jpg").arg(n))));

    MainInterface ui;
    ui.window()->resize(900, 700);
    ui.launch({});
    // The window must be on screen before its drawing can be grabbed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    ZBOpenGLView &view = *ui.openGLView();
    ASSERT_TRUE(savetest::openAndWait(ui, dir.filePath("Portrait_1.jpg")));
    // The upright photo gives the reference and must be taken first, since opening the next one
    // replaces it.
    const QImage upright = drawnPicture(view);
    const QSizeF uprightSize = frameRectOfImage(view).size();
    for (int n : {2, 4, 5, 7}) {
        SCOPED_TRACE(testing::Message() << "orientation " << n);
        ASSERT_TRUE(savetest::openAndWait(ui, dir.filePath(QStringLiteral("Portrait_%1.jpg").arg(n))));
        // Orientations 5 and 7 also swap the axes, so a missed turn would show up as swapped width
        // and height.
        EXPECT_NEAR(frameRectOfImage(view).width(), uprightSize.width(), 2);
        EXPECT_NEAR(frameRectOfImage(view).height(), uprightSize.height(), 2);
        // A mean of 12 grey levels out of 255 leaves room for small differences in the pixels.
        EXPECT_LT(difference(drawnPicture(view), upright), 12);
    }
}
