// The image edit panel with a recording data source: the preview is edited
// on a reduced copy, the full-size image only when asked (never when a
// slider is let go),
// every change starts from the base, and Reset brings the base back.
#include "platform/ImageEditPanel.h"

#include <QAbstractButton>
#include <QSlider>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class RecordingSource : public ImageEditPanelDataSource {
public:
    QImage image() override { return base; }
    void setImage(const QImage &image, const QVariantMap &) override { handedBack << image; }
    void setPreviewImage(const QImage &preview) override { previews << preview; }
    QImage base;
    QList<QImage> handedBack;
    QList<QImage> previews;
};

QImage grey(int w, int h, int value)
{
    QImage image(w, h, QImage::Format_RGBA8888_Premultiplied);
    image.fill(QColor(value, value, value));
    return image;
}

TEST(ImageEditPanel, PreviewOnAReducedCopyFullSizeOnlyWhenAsked)
{
    ImageEditPanel panel;
    panel.setPreviewMaxSize(QSize(100, 100));
    RecordingSource source;
    source.base = grey(400, 200, 60);
    panel.setDataSource(&source);
    EXPECT_EQ(panel.previewBase().size(), QSize(100, 50));
    EXPECT_EQ(panel.baseImage().size(), QSize(400, 200));

    // Moving a slider and letting it go: the preview follows at once, and
    // nothing is edited at full size, then or a while later.
    QSlider *exposure = panel.slider("exposure");
    exposure->setSliderDown(true);
    exposure->setValue(50);   // +1 stop
    exposure->setSliderDown(false);
    ASSERT_EQ(source.previews.size(), 1);
    EXPECT_EQ(source.previews.last().size(), QSize(100, 50));
    EXPECT_EQ(source.previews.last().pixelColor(10, 10), QColor(120, 120, 120));
    QTest::qWait(600);
    EXPECT_TRUE(source.handedBack.isEmpty());
    EXPECT_TRUE(panel.hasPendingEdits());

    // The pending edit, made elsewhere, is the full-size edit.
    const std::optional<ImageEditPanel::FullSizeEdit> edit = panel.pendingFullSizeEdit();
    ASSERT_TRUE(edit.has_value());
    const QImage full = edit->render();
    EXPECT_EQ(full.size(), QSize(400, 200));
    EXPECT_EQ(full.pixelColor(399, 199), QColor(120, 120, 120));
    EXPECT_TRUE(source.handedBack.isEmpty());
    // Committing hands it back once.
    panel.commitEdits();
    ASSERT_EQ(source.handedBack.size(), 1);
    EXPECT_EQ(source.handedBack.last().pixelColor(399, 199), QColor(120, 120, 120));
    EXPECT_FALSE(panel.hasPendingEdits());
    EXPECT_FALSE(panel.pendingFullSizeEdit().has_value());
    panel.commitEdits();   // nothing pending: nothing handed back again
    EXPECT_EQ(source.handedBack.size(), 1);
}

TEST(ImageEditPanel, EditsDoNotCompoundAndResetGivesTheBase)
{
    ImageEditPanel panel;
    RecordingSource source;
    source.base = grey(8, 8, 50);
    panel.setDataSource(&source);
    imageedit::Adjustments a;
    a.exposure = 1;
    panel.setAdjustments(a);
    panel.commitEdits();
    // The data source's image is now the edited one; a further change is
    // still made from the image the panel was opened with.
    source.base = source.handedBack.last();
    a.exposure = 1.0;
    a.contrast = 0.0;
    panel.setEffect(imageedit::Effect::Invert);
    panel.commitEdits();
    ASSERT_EQ(source.handedBack.size(), 2);
    EXPECT_EQ(source.handedBack.last().pixelColor(0, 0), QColor(155, 155, 155));   // 255 - 2 x 50
    panel.resetAdjustments();
    panel.setEffect(imageedit::Effect::None);
    panel.commitEdits();
    EXPECT_EQ(source.handedBack.last().pixelColor(0, 0), QColor(50, 50, 50));
    EXPECT_EQ(panel.slider("exposure")->value(), 0);

    // Reloading takes the new image as the base with the controls neutral.
    panel.setAdjustments(a);
    panel.reloadData();
    EXPECT_TRUE(panel.adjustments().isNeutral());
    EXPECT_FALSE(panel.hasPendingEdits());
    EXPECT_EQ(panel.baseImage().pixelColor(0, 0), QColor(100, 100, 100));
}

TEST(ImageEditPanel, TheResetButtonAndTheEffectButtonsChangeThePendingEdit)
{
    ImageEditPanel panel;
    RecordingSource source;
    source.base = grey(4, 4, 200);
    panel.setDataSource(&source);
    auto *sepia = panel.findChild<QAbstractButton *>(QStringLiteral("effect%1").arg(int(imageedit::Effect::Sepia)));
    ASSERT_NE(sepia, nullptr);
    sepia->click();
    EXPECT_TRUE(source.handedBack.isEmpty());
    ASSERT_TRUE(panel.pendingFullSizeEdit().has_value());
    EXPECT_EQ(panel.pendingFullSizeEdit()->effect, imageedit::Effect::Sepia);
    EXPECT_EQ(source.previews.size(), 1);
    panel.slider("saturation")->setValue(-100);
    EXPECT_EQ(panel.pendingFullSizeEdit()->adjustments.saturation, -1.0);
    auto *reset = panel.findChild<QAbstractButton *>(QStringLiteral("reset"));
    ASSERT_NE(reset, nullptr);
    reset->click();
    EXPECT_EQ(panel.slider("saturation")->value(), 0);
    EXPECT_TRUE(panel.pendingFullSizeEdit()->adjustments.isNeutral());
    EXPECT_EQ(source.previews.size(), 3);
    EXPECT_EQ(panel.effect(), imageedit::Effect::Sepia);   // Reset leaves the look
    EXPECT_TRUE(source.handedBack.isEmpty());
    // Without a data source the panel is empty and hands nothing back.
    panel.setDataSource(nullptr);
    panel.slider("exposure")->setValue(20);
    EXPECT_FALSE(panel.pendingFullSizeEdit().has_value());
    panel.commitEdits();
    EXPECT_TRUE(source.handedBack.isEmpty());
}

} // namespace
