// The image slots, the shadow and the tile pool of the image view, read
// back from its framebuffer.
#include "support/RenderViewHarness.h"

#include <gtest/gtest.h>

using namespace render_test;

namespace {

// A view that behaves as while a zoom animation runs.
class ZoomingView : public ZBOpenGLView {
public:
    bool zooming = true;
    bool needOptimizeDrawImage() const override { return zooming; }
};

QColor frameColourAtRaw(const ZBOpenGLView &view, const QImage &frame, const QSizeF &raw, double rx, double ry)
{
    const QRectF r = frameRectOfImage(view);
    return pixelAt(frame, int(r.x() + r.width() * rx / raw.width()), int(r.y() + r.height() * ry / raw.height()));
}

const QColor kClear(0, 0, 0, 0);

} // namespace

TEST(ViewSlots, ShadowFramesTheImageAtItsDrawOffsets)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    // A uniform half-transparent shadow picture (premultiplied black).
    const QColor shade(0, 0, 0, 128);
    view.setShadowImage(makeImage(solid(40, 50, shade)), QPointF(9, 12), QPointF(12, 21), QPointF(7, 6),
                        QPointF(12, 13));
    view.setImage(makeImage(solid(100, 60, Qt::white)), ZBOpenGLView::ImageModeNormal);
    QImage frame = grab(view);
    const QRect r = frameRectOfImage(view).toRect();   // actual size, whole pixels
    const int midX = r.center().x(), midY = r.center().y();
    struct Probe {
        const char *name;
        int x, y;
        bool shadow;
    } probes[] = {
        {"left, within 7", r.left() - 4, midY, true},      {"left, beyond 7", r.left() - 9, midY, false},
        {"top, within 6", midX, r.top() - 3, true},        {"top, beyond 6", midX, r.top() - 8, false},
        {"right, within 12", r.right() + 8, midY, true},   {"right, beyond 12", r.right() + 15, midY, false},
        {"bottom, within 13", midX, r.bottom() + 9, true}, {"bottom, beyond 13", midX, r.bottom() + 16, false},
    };
    for (const Probe &p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_EQ(pixelAt(frame, p.x, p.y), p.shadow ? shade : kClear);
    }
    EXPECT_EQ(pixelAt(frame, midX, midY), QColor(Qt::white));   // the image covers the centre

    view.enableShadow(false);
    frame = grab(view);
    EXPECT_EQ(pixelAt(frame, r.left() - 4, midY), kClear);
}

TEST(ViewSlots, MissingOrOversizedShadowDrawsNone)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    view.setShadowImage(makeImage(solid(511, 20, QColor(0, 0, 0, 128))), QPointF(9, 12), QPointF(12, 21),
                        QPointF(7, 6), QPointF(12, 13));
    view.setImage(makeImage(solid(100, 60, Qt::white)), ZBOpenGLView::ImageModeNormal);
    const QImage frame = grab(view);
    const QRect r = frameRectOfImage(view).toRect();
    EXPECT_EQ(pixelAt(frame, r.left() - 4, r.center().y()), kClear);
    EXPECT_EQ(pixelAt(frame, r.center().x(), r.center().y()), QColor(Qt::white));
}

TEST(ViewSlots, BadFilePlaceholderIsDrawnWithoutANormalImage)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    view.setImage(makeImage(solid(50, 30, Qt::red)), ZBOpenGLView::ImageModeBadFile);
    QImage frame = grab(view);
    EXPECT_EQ(pixelAt(frame, 150, 100), QColor(Qt::red));
    EXPECT_EQ(pixelAt(frame, 150 - 30, 100), kClear);   // placeholder at its size, centred
    // A normal image takes its place.
    view.setImage(makeImage(solid(50, 30, Qt::green)), ZBOpenGLView::ImageModeNormal);
    frame = grab(view);
    EXPECT_EQ(pixelAt(frame, 150, 100), QColor(Qt::green));
    // The next file without images shows nothing.
    view.didChangeFile();
    frame = grab(view);
    EXPECT_EQ(pixelAt(frame, 150, 100), kClear);
}

TEST(ViewSlots, ImageNotDrawClearsTheView)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    view.setImage(makeImage(solid(50, 30, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setImageNotDraw(true);
    EXPECT_EQ(pixelAt(grab(view), 150, 100), kClear);
    view.setImageNotDraw(false);
    EXPECT_EQ(pixelAt(grab(view), 150, 100), QColor(Qt::red));
}

TEST(ViewSlots, FitinUnderlayFillsTheGapsWhileZooming)
{
    ZoomingView view;
    ASSERT_TRUE(showView(view, 600, 400));
    const QSizeF raw(1100, 700);
    // The fitted decode in red at a tenth of the size, the finer image in green.
    view.setImage(makeImageWithRawSize(solid(110, 70, Qt::red), raw), ZBOpenGLView::ImageModeFitin);
    view.setImage(makeImage(solid(1100, 700, Qt::green)), ZBOpenGLView::ImageModeNormal);
    // While zooming only one finer tile was made: the top-left one.
    ASSERT_EQ(view.usingTexturesNormal().size(), 1);
    QImage frame = grab(view);
    EXPECT_EQ(frameColourAtRaw(view, frame, raw, 200, 200), QColor(Qt::green));
    EXPECT_EQ(frameColourAtRaw(view, frame, raw, 800, 600), QColor(Qt::red));
    EXPECT_EQ(frameColourAtRaw(view, frame, raw, 200, 600), QColor(Qt::red));

    // Each preparation while zooming adds one tile; after the animation all
    // are made at once and the underlay is gone.
    view.setNeedsUpdateDrawContent();
    EXPECT_EQ(view.usingTexturesNormal().size(), 2);
    view.zooming = false;
    view.setNeedsUpdateDrawContent();
    EXPECT_EQ(view.usingTexturesNormal().size(), 6);
    EXPECT_TRUE(view.texturesFitin().isEmpty());
    frame = grab(view);
    EXPECT_EQ(frameColourAtRaw(view, frame, raw, 800, 600), QColor(Qt::green));
}

TEST(ViewSlots, TilePoolReusesTextureNamesAcrossFiles)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 600, 400));
    const ZBImagePtr a = makeImage(solid(1100, 700, Qt::red));
    const ZBImagePtr b = makeImage(solid(1000, 600, Qt::blue));
    view.setImage(a, ZBOpenGLView::ImageModeNormal);
    grab(view);
    const quint64 warm = ZBOpenGLTexture::generatedTextureCount();
    for (int i = 0; i < 3; ++i) {
        view.didChangeFile();
        view.setImage(i % 2 ? a : b, ZBOpenGLView::ImageModeNormal);
        EXPECT_EQ(pixelAt(grab(view), 300, 200), QColor(i % 2 ? Qt::red : Qt::blue));
    }
    EXPECT_EQ(ZBOpenGLTexture::generatedTextureCount(), warm);
    EXPECT_EQ(view.usingTexturesNormal().size() + view.textureCachePoolCount(), 6);
}

TEST(ViewSlots, SlotsShowingTheSameImageShareTheirTiles)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 600, 400));
    const ZBImagePtr fitted = makeImage(solid(1100, 700, Qt::red));
    const quint64 before = ZBOpenGLTexture::generatedTextureCount();
    // Either slot first: the other one takes the tiles already cut.
    for (bool fitinFirst : {true, false}) {
        SCOPED_TRACE(fitinFirst ? "fit-in first" : "normal first");
        view.didChangeFile();
        view.setImage(fitted, fitinFirst ? ZBOpenGLView::ImageModeFitin : ZBOpenGLView::ImageModeNormal);
        view.setImage(fitted, fitinFirst ? ZBOpenGLView::ImageModeNormal : ZBOpenGLView::ImageModeFitin);
        ASSERT_EQ(view.usingTexturesNormal().size(), 6);
        EXPECT_EQ(view.usingTexturesFitin(), view.usingTexturesNormal());
        EXPECT_EQ(pixelAt(grab(view), 300, 200), QColor(Qt::red));
    }
    EXPECT_LE(ZBOpenGLTexture::generatedTextureCount() - before, 6u);

    // Letting one slot go keeps the shared tiles drawn by the other; each tile
    // reaches the pool once, so no two later tiles can share a texture.
    view.setImage(makeImage(solid(1100, 700, Qt::blue)), ZBOpenGLView::ImageModeFitin);
    EXPECT_EQ(view.usingTexturesNormal().size(), 6);
    EXPECT_EQ(pixelAt(grab(view), 300, 200), QColor(Qt::red));
    view.didChangeFile();
    EXPECT_EQ(view.textureCachePoolCount(), 12);
    view.setImage(makeImage(solid(1100, 700, Qt::green)), ZBOpenGLView::ImageModeNormal);
    view.setImage(makeImage(solid(1100, 700, Qt::blue)), ZBOpenGLView::ImageModeFitin);
    QSet<quint32> names;
    for (const auto *slot : {&view.usingTexturesNormal(), &view.usingTexturesFitin()})
        for (const ZBOpenGLTexturePtr &tile : *slot)
            names.insert(tile->texID());
    EXPECT_EQ(names.size(), 12);
    EXPECT_EQ(pixelAt(grab(view), 300, 200), QColor(Qt::green));
}

TEST(ViewSlots, PooledTileTakesAnotherTexelFormat)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    // Opaque white read as 8 bits per pixel is a white luminance image.
    auto luminance = std::make_shared<ZBImage>(*makeImage(solid(50, 30, Qt::white)));
    luminance->setBitsPerPixel(8);
    // The one tile is made as luminance, then taken from the pool for colour.
    const struct {
        ZBImagePtr image;
        QColor centre;
    } files[] = {{luminance, Qt::white}, {makeImage(solid(50, 30, Qt::red)), Qt::red}, {luminance, Qt::white}};
    for (const auto &file : files) {
        view.didChangeFile();
        view.setImage(file.image, ZBOpenGLView::ImageModeNormal);
        EXPECT_EQ(pixelAt(grab(view), 150, 100), file.centre);
    }
}

TEST(ViewSlots, UnusableImagesClearInsteadOfFailing)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 300, 200));
    // Twelve bits per pixel: no tile can be cut; the frame is only cleared.
    const QImage picture = solid(40, 30, Qt::red);
    auto twelveBits = std::make_shared<ZBImage>(*makeImage(picture));
    twelveBits->setBitsPerPixel(12);
    view.setImage(twelveBits, ZBOpenGLView::ImageModeNormal);
    EXPECT_TRUE(view.texturesNormal().isEmpty());
    EXPECT_EQ(pixelAt(grab(view), 150, 100), kClear);

    // An image without a header is drawn at its own pixel size.
    view.didChangeFile();
    auto headerless = std::make_shared<ZBImage>(*makeImage(picture));
    headerless->setOriginalImgBaseInfo(nullptr);
    view.setImage(headerless, ZBOpenGLView::ImageModeNormal);
    const QImage frame = grab(view);
    EXPECT_EQ(pixelAt(frame, 150, 100), QColor(Qt::red));
    EXPECT_EQ(pixelAt(frame, 150 - 25, 100), kClear);
}

TEST(ViewSlots, FlipInProgressOfAZoomedPannedImageIsNotClipped)
{
    ZBOpenGLView view;
    ASSERT_TRUE(showView(view, 400, 300));
    view.setImage(makeImage(solid(400, 300, Qt::red)), ZBOpenGLView::ImageModeNormal);
    view.setScale(4.0);
    // A horizontal flip at 80 degrees of the image panned to the left: the
    // visible left edge of the view shows parts of the image far out of the
    // view plane.
    view.setImage(view.validImage(), ZBOpenGLView::ImageModeNormal, ZBImageRotateAngle(0, 80, 0));
    view.setOffset(QPointF(-400, 0));
    const QImage frame = grab(view);
    EXPECT_EQ(pixelAt(frame, 4, 150), QColor(Qt::red));
    EXPECT_EQ(pixelAt(frame, 100, 150), QColor(Qt::red));
}
