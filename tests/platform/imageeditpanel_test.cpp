// The image edit panel with a recording data source: the preview is edited
// on a reduced copy, the full-size image is edited when the change settles,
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

TEST(ImageEditPanel, PreviewOnAReducedCopyFullSizeWhenTheChangeSettles)
{
    ImageEditPanel panel;
    panel.setPreviewMaxSize(QSize(100, 100));
    RecordingSource source;
    source.base = grey(400, 200, 60);
    panel.setDataSource(&source);
    EXPECT_EQ(panel.previewBase().size(), QSize(100, 50));
    EXPECT_EQ(panel.baseImage().size(), QSize(400, 200));

    // Moving a slider: the preview follows at once, nothing full-size yet.
    panel.slider("exposure")->setValue(50);   // +1 stop
    ASSERT_EQ(source.previews.size(), 1);
    EXPECT_EQ(source.previews.last().size(), QSize(100, 50));
    EXPECT_EQ(source.previews.last().pixelColor(10, 10), QColor(120, 120, 120));
    EXPECT_TRUE(source.handedBack.isEmpty());
    EXPECT_TRUE(panel.hasPendingEdits());
    // After the settle delay, the full-size edit is handed back once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !source.handedBack.isEmpty(); }, 3000));
    EXPECT_EQ(source.handedBack.size(), 1);
    EXPECT_EQ(source.handedBack.last().size(), QSize(400, 200));
    EXPECT_EQ(source.handedBack.last().pixelColor(399, 199), QColor(120, 120, 120));
    EXPECT_FALSE(panel.hasPendingEdits());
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

TEST(ImageEditPanel, TheResetButtonAndTheEffectButtonsHandTheEditBack)
{
    ImageEditPanel panel;
    RecordingSource source;
    source.base = grey(4, 4, 200);
    panel.setDataSource(&source);
    auto *sepia = panel.findChild<QAbstractButton *>(QStringLiteral("effect%1").arg(int(imageedit::Effect::Sepia)));
    ASSERT_NE(sepia, nullptr);
    sepia->click();
    ASSERT_EQ(source.handedBack.size(), 1);
    EXPECT_EQ(panel.effect(), imageedit::Effect::Sepia);
    panel.slider("saturation")->setValue(-100);
    auto *reset = panel.findChild<QAbstractButton *>(QStringLiteral("reset"));
    ASSERT_NE(reset, nullptr);
    reset->click();
    EXPECT_EQ(panel.slider("saturation")->value(), 0);
    EXPECT_EQ(source.handedBack.size(), 2);
    EXPECT_EQ(panel.effect(), imageedit::Effect::Sepia);   // Reset leaves the look
    // Without a data source the panel is empty and hands nothing back.
    panel.setDataSource(nullptr);
    panel.slider("exposure")->setValue(20);
    panel.commitEdits();
    EXPECT_EQ(source.handedBack.size(), 2);
}

} // namespace
