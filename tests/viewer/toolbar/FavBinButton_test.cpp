// The favorites box drawn for counts 0, 1, 10 and 100 and a turned
// thumbnail, its press and roll-over, and the heart-button tip's showing.
#include "viewer/toolbar/FavBinButton.h"
#include "viewer/toolbar/LoveIntroTipsViewController.h"
#include "kit/ZBButton.h"
#include "kit/ZBNineSliceImageRep.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QImage render(QWidget &w)
{
    QImage image(w.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    w.render(&image);
    return image;
}

int countPixels(const QImage &image, const std::function<bool(QRgb)> &pred)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += pred(image.pixel(x, y)) ? 1 : 0;
    return n;
}

bool reddish(QRgb p) { return qRed(p) > 180 && qGreen(p) < 80 && qBlue(p) < 80 && qAlpha(p) > 200; }

TEST(FavBinButton, CountsPickTheBadgeFontAndZeroDrawsTheEmptyBox)
{
    FavBinButton button;
    button.resize(button.sizeHint());
    const double base = button.font().pointSizeF();
    struct Case { qint64 count; const char *title; double smaller; } cases[] = {
        {1, "1", 0}, {10, "10", 3}, {100, "100", 7}};
    QImage thumb(20, 20, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::red);
    button.setThumb(thumb, 0);
    QImage previous;
    for (const Case &c : cases) {
        button.setPhotoCount(c.count);
        EXPECT_EQ(button.text(), QString::fromLatin1(c.title));
        const QImage shot = render(button);
        EXPECT_DOUBLE_EQ(button.lastFont().pointSizeF(), base - c.smaller) << c.count;
        EXPECT_GT(countPixels(shot, reddish), 100) << "the thumbnail shows";
        EXPECT_NE(shot, previous) << "the badge text differs";
        previous = shot;
    }
    // The badge lies whole in the lower right corner.
    const QRectF badge = button.badgeRect();
    EXPECT_TRUE(QRectF(button.rect()).contains(badge));
    EXPECT_EQ(badge.bottomRight(), QRectF(button.rect()).bottomRight());
    // No favorites: the empty box, no thumbnail, no badge text.
    button.setPhotoCount(0);
    EXPECT_EQ(button.text(), QString());
    const QImage empty = render(button);
    EXPECT_EQ(countPixels(empty, reddish), 0);
    EXPECT_GT(countPixels(empty, [](QRgb p) { return qAlpha(p) > 0; }), 0);
    // A count without a thumbnail: the box background and the badge only.
    button.setPhotoCount(2);
    button.setThumb(QImage(), 0);
    EXPECT_TRUE(button.thumbDrawRect().isEmpty());
    EXPECT_EQ(countPixels(render(button), reddish), 0);
}

TEST(FavBinButton, ATurnedThumbnailFillsTheAreaWithItsTurnedShapeClippedToIt)
{
    FavBinButton button;
    button.resize(button.sizeHint());
    button.setPhotoCount(1);
    // A wide picture: red left half, blue right half.
    QImage thumb(80, 20, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(Qt::blue);
    QPainter(&thumb).fillRect(0, 0, 40, 20, Qt::red);
    button.setThumb(thumb, 0);
    const QRectF area = button.thumbDrawRect();
    button.setThumb(thumb, 90);
    const QRectF turned = button.thumbDrawRect();
    // The area is filled either way (the drawing is clipped to it).
    EXPECT_EQ(area, turned);
    const QImage shot = render(button);
    // Turned a quarter clockwise, the red (left) half is on top and blue below.
    const QPoint c = turned.center().toPoint();
    const QRgb top = shot.pixel(c.x(), int(turned.top()) + 3);
    const QRgb bottom = shot.pixel(c.x(), int(turned.bottom()) - 3);
    EXPECT_TRUE(reddish(top)) << std::hex << top;
    EXPECT_GT(qBlue(bottom), 180);
    EXPECT_LT(qRed(bottom), 80);
    // Nothing of the thumbnail outside its area.
    for (int x = 0; x < shot.width(); ++x) {
        for (int y = 0; y < shot.height(); ++y) {
            if (!turned.adjusted(-1, -1, 1, 1).contains(QPointF(x + 0.5, y + 0.5))) {
                ASSERT_FALSE(reddish(shot.pixel(x, y))) << x << "," << y;
            }
        }
    }
}

TEST(FavBinButton, ADisabledBoxNeitherHighlightsNorClicks)
{
    FavBinButton button;
    button.resize(button.sizeHint());
    button.setPhotoCount(3);
    button.show();
    int clicks = 0;
    QObject::connect(&button, &QAbstractButton::clicked, [&] { ++clicks; });
    button.setEnabled(false);
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&button, &enter);
    EXPECT_FALSE(button.isMouseIn());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 0);
    button.setEnabled(true);
    QApplication::sendEvent(&button, &enter);
    EXPECT_TRUE(button.isMouseIn());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(button.isMouseDown());
}

class CloseRecorder : public LoveIntroTipsViewControllerDelegate {
public:
    void closeClickedOnLoveIntroTipsViewController(LoveIntroTipsViewController *) override { ++closes; }
    int closes = 0;
};

TEST(LoveIntroTips, ShowsOnceOverItsParentAndOnlyItsDelegateHidesIt)
{
    QWidget parent;
    parent.resize(900, 600);
    LoveIntroTipsViewController tips;
    CloseRecorder recorder;
    tips.setParentView(&parent);
    tips.setDelegate(&recorder);
    tips.setTargets(QRect(600, 560, 28, 28), QRect(840, 556, 48, 40));
    tips.showTips();
    tips.showTips();
    EXPECT_TRUE(tips.showStatus());
    EXPECT_EQ(parent.findChildren<ZBOverlapIntroTipsView *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    EXPECT_EQ(tips.view()->geometry(), parent.rect());
    // The texts name the favorites and lie inside the overlay.
    EXPECT_TRUE(tips.txtTipsLeft()->text().contains(QStringLiteral("My Favorites")));
    EXPECT_TRUE(tips.view()->rect().intersects(tips.txtTipsRight()->geometry()));
    // A click on the overlay and the close button ask the delegate; the tip stays.
    parent.show();
    QTest::mouseClick(tips.view(), Qt::LeftButton, {}, QPoint(100, 100));
    tips.btnClose()->click();
    EXPECT_EQ(recorder.closes, 2);
    EXPECT_TRUE(tips.showStatus());
    tips.hideTips();
    EXPECT_FALSE(tips.showStatus());
    EXPECT_EQ(tips.view()->parentWidget(), nullptr);
}

}
