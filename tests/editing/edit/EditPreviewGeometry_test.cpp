// Edit mode's preview arithmetic: fitting (never enlarged), the clip's
// centring of its document, panning within the document, and where the edit
// panel opens.
#include "editing/edit/EditPreviewGeometry.h"

#include <gtest/gtest.h>

namespace {

TEST(EditPreviewGeometry, FitsLargeImagesAndNeverEnlargesSmallOnes)
{
    struct Case {
        QSizeF image, bounds;
        double zoom;
    };
    const Case cases[] = {
        {{400, 300}, {800, 600}, 1.0},      // smaller: shown at 1
        {{800, 600}, {800, 600}, 1.0},      // exactly fits
        {{1600, 600}, {800, 600}, 0.5},     // too wide
        {{800, 1200}, {800, 600}, 0.5},     // too tall
        {{6000, 4000}, {1200, 900}, double(0.2f)},   // both, the smaller ratio wins
        {{900, 300}, {800, 600}, double(800.f / 900.f)},   // single precision
        {{100, 100}, {0, 0}, 0.0},          // no room
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(EditPreviewGeometry::fitZoom(c.image, c.bounds), c.zoom) << c.image.width() << "x"
                                                                                  << c.image.height();
}

TEST(EditPreviewGeometry, TheClipKeepsTheCentrePointAtItsMiddle)
{
    // Centred: the document sits in the middle, also when larger than the clip.
    EXPECT_EQ(EditPreviewGeometry::documentFrame({800, 600}, {400, 300}, {500, 500}), QRectF(200, 150, 400, 300));
    EXPECT_EQ(EditPreviewGeometry::documentFrame({800, 600}, {1000, 1000}, {500, 500}),
              QRectF(-100, -200, 1000, 1000));
    // The centre is measured from the document's bottom-left (y up): its
    // bottom-left corner at the middle puts the document above and right of it.
    EXPECT_EQ(EditPreviewGeometry::documentFrame({800, 600}, {400, 300}, {0, 0}), QRectF(400, 0, 400, 300));
    EXPECT_EQ(EditPreviewGeometry::documentFrame({800, 600}, {400, 300}, {1000, 1000}), QRectF(0, 300, 400, 300));
}

TEST(EditPreviewGeometry, PanningStaysWithinTheDocument)
{
    EXPECT_EQ(EditPreviewGeometry::pannedCenter({500, 500}, 40, -20, {400, 200}), QPointF(600, 400));
    EXPECT_EQ(EditPreviewGeometry::pannedCenter({900, 100}, 400, -400, {400, 200}), QPointF(1000, 0));
    EXPECT_EQ(EditPreviewGeometry::pannedCenter({500, 500}, 10, 10, {0, 0}), QPointF(500, 500));
}

TEST(EditPreviewGeometry, PanelOpensAtTheStoredOriginElseNearTheBottomRight)
{
    const QRectF screen(0, 0, 1920, 1080);
    // 400 points from the right edge; its bottom 100 above the screen's bottom.
    EXPECT_EQ(EditPreviewGeometry::panelOrigin(std::nullopt, screen, {300, 500}), QPointF(1520, 480));
    // A second screen to the right and lower.
    EXPECT_EQ(EditPreviewGeometry::panelOrigin(std::nullopt, QRectF(1920, 200, 1280, 1024), {300, 500}),
              QPointF(2800, 624));
    EXPECT_EQ(EditPreviewGeometry::panelOrigin(QRectF(33, 44, 300, 500), screen, {300, 500}), QPointF(33, 44));
}

} // namespace
