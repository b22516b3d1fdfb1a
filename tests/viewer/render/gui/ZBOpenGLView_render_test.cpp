// Rendered pixels of the image view read back from its framebuffer:
// orientation and pending turns, seamless tiles, pixel-exact actual size.
#include "support/RenderViewHarness.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTransform>
#include <gtest/gtest.h>
#include <cmath>

using namespace render_test;

namespace {

// Colours at the quadrant centres of a picture, in reading order.
QList<QRgb> quadrantColours(const QImage &picture, const QRectF &rect)
{
    QList<QRgb> colours;
    for (double fy : {0.25, 0.75})
        for (double fx : {0.25, 0.75}) {
            const int x = int(rect.x() + rect.width() * fx), y = int(rect.y() + rect.height() * fy);
            colours.append(picture.pixel(x, y) | 0xff000000u);
        }
    return colours;
}

} // namespace

TEST(ViewRender, QuadrantsFollowOrientationTurnsAndFlips)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 240, 240));
    const QImage picture = quadrants(64, 40);   // landscape, so portrait EXIF turns apply
    const int orientationAngle[9] = {0, 0, 0, 180, 180, 90, 90, 270, 270};
    struct Turn {
        ZBImageRotateAngle angle;
        const char *name;
    } turns[] = {
        {ZBImageRotateAngle(), "none"},
        {ZBImageRotateAngle(90, 0, 0), "right"},
        {ZBImageRotateAngle(180, 0, 0), "half"},
        {ZBImageRotateAngle(-90, 0, 0), "left"},
        {ZBImageRotateAngle(0, 180, 0), "horizontal flip"},
        {ZBImageRotateAngle(0, 0, 180), "vertical flip"},
        {ZBImageRotateAngle(90, 180, 0), "right and horizontal flip"},
    };
    for (int orientation = 1; orientation <= 8; ++orientation) {
        for (const Turn &turn : turns) {
            SCOPED_TRACE(testing::Message() << "orientation " << orientation << ", turn " << turn.name);
            view.didChangeFileByKeepPrevScale(false);
            view.setImage(makeImage(picture, orientation), ZBOpenGLView::ImageModeNormal, turn.angle);
            // Expected picture: the EXIF turn clockwise, then the mirror left
            // to right of orientations 2, 4, 5 and 7; then the pending turn
            // clockwise on screen and the flips on screen axes.
            const bool mirrored = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
            const QImage shown =
                picture.transformed(QTransform().rotate(orientationAngle[orientation])).mirrored(mirrored, false);
            const QImage expected = shown.transformed(QTransform().rotate(turn.angle.angleRotate()))
                                        .mirrored(turn.angle.isHorizontalFlipped(), turn.angle.isVerticalFlipped());
            const QImage frame = grab(view);
            const QRectF rect = frameRectOfImage(view);
            ASSERT_GT(rect.width(), 0);
            EXPECT_NEAR(rect.width() / rect.height(), double(expected.width()) / expected.height(), 0.01);
            EXPECT_EQ(quadrantColours(frame, rect), quadrantColours(expected, expected.rect()));
            // Nothing outside the image.
            EXPECT_EQ(pixelAt(frame, 2, 2).alpha(), 0);
        }
    }
}

TEST(ViewRender, NoSeamsBetweenTilesAtAnyScale)
{
    // 1100 x 700 is three tiles across and two down.
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 500, 340));   // fit-in scale below 0.5
    const QColor colour(200, 120, 40);
    view.setImage(makeImage(solid(1100, 700, colour)), ZBOpenGLView::ImageModeNormal);
    for (double scale : {1.0, 0.5, 2.0}) {
        SCOPED_TRACE(scale);
        view.setScale(scale);
        ASSERT_DOUBLE_EQ(view.scale(), scale);
        const QImage frame = grab(view);
        // Every pixel inside the image (less the outermost pixel, which
        // filtering may soften at fractional placements) has the colour.
        const QRect inside = frameRectOfImage(view).toAlignedRect().adjusted(1, 1, -1, -1).intersected(frame.rect());
        int wrong = 0;
        QPoint firstWrong;
        for (int y = inside.top(); y <= inside.bottom(); ++y)
            for (int x = inside.left(); x <= inside.right(); ++x)
                if (pixelAt(frame, x, y) != colour && !wrong++)
                    firstWrong = QPoint(x, y);
        EXPECT_EQ(wrong, 0) << "first at " << firstWrong.x() << "," << firstWrong.y();
    }
}

namespace {

void expectCheckerboardExact(ZBOpenGLView &view)
{
    const QImage picture = checkerboard(101, 101);
    view.setImage(makeImage(picture), ZBOpenGLView::ImageModeNormal);
    view.setScale(1.0);
    const QImage frame = grab(view);
    const QRectF rect = frameRectOfImage(view);
    EXPECT_EQ(rect.width(), 101);
    EXPECT_EQ(rect.x(), std::floor(rect.x())) << "origin on a whole device pixel";
    EXPECT_EQ(rect.y(), std::floor(rect.y()));
    const int x0 = int(rect.x()), y0 = int(rect.y());
    int wrong = 0;
    for (int y = -1; y <= 101; ++y)
        for (int x = -1; x <= 101; ++x) {
            const bool inside = x >= 0 && y >= 0 && x < 101 && y < 101;
            const QColor expected = inside ? QColor(picture.pixel(x, y)) : QColor(0, 0, 0, 0);
            if (pixelAt(frame, x0 + x, y0 + y) != expected)
                ++wrong;
        }
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(ViewRender, OddCheckerboardAtActualSizeIsPixelExact)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    expectCheckerboardExact(view);
    // Also after a pan of a fraction of a point and back to actual size.
    view.setScale(2.0);
    view.setScale(1.0);
    expectCheckerboardExact(view);
}

// Runs only in the child started below, with QT_SCALE_FACTOR=2.
TEST(ViewRenderHighDensity, OddCheckerboardAtActualSizeIsPixelExact)
{
    if (qEnvironmentVariable("VITRINE_GL_HIGH_DENSITY_CHILD") != QLatin1String("1"))
        GTEST_SKIP() << "runs in a child process with QT_SCALE_FACTOR=2";
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 151, 101));   // odd point sizes: the fit-in area keeps them
    ASSERT_DOUBLE_EQ(view.devicePixelRatioF(), 2.0);
    expectCheckerboardExact(view);
    EXPECT_EQ(grab(view).width(), 302);
}

TEST(ViewRender, HighDensityScreen)
{
    if (qEnvironmentVariable("VITRINE_GL_HIGH_DENSITY_CHILD") == QLatin1String("1"))
        GTEST_SKIP();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("2"));
    env.insert(QStringLiteral("VITRINE_GL_HIGH_DENSITY_CHILD"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=ViewRenderHighDensity.*"), QStringLiteral("--gtest_brief=1")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    EXPECT_FALSE(output.contains("SKIPPED")) << output.constData();
}
