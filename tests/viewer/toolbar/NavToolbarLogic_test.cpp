// The toolbar's arithmetic: the logarithmic zoom slider, which buttons change
// for each update mask, and the information line's texts and layout.
#include "foundation/ZBFileImgBaseInfo.h"
#include "viewer/toolbar/NavFileInfoFormat.h"
#include "viewer/toolbar/NavToolbarUpdate.h"
#include "viewer/toolbar/NavZoomSliderMapping.h"

#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

namespace {

TEST(NavZoomSliderMapping, MapsScalesLogarithmicallyBothWays)
{
    struct Case { double scale, m, M, slider; } cases[] = {
        {1.0, 0.25, 4, 50},     // the geometric middle
        {0.25, 0.25, 4, 0},
        {4, 0.25, 4, 100},
        {2, 0.25, 4, 75},
        {0.1, 0.25, 4, 0},      // below the range: clamped to its end
        {9, 0.25, 4, 100},      // above
    };
    for (const Case &c : cases) {
        const auto v = NavZoomSliderMapping::sliderValueForScale(c.scale, c.m, c.M);
        ASSERT_TRUE(v.has_value());
        EXPECT_NEAR(*v, c.slider, 1e-9) << c.scale;
    }
    EXPECT_NEAR(*NavZoomSliderMapping::scaleForSliderValue(75, 0.25, 4), 2.0, 1e-9);
    EXPECT_NEAR(*NavZoomSliderMapping::scaleForSliderValue(50, 0.25, 4), 1.0, 1e-9);
    EXPECT_EQ(*NavZoomSliderMapping::scaleForSliderValue(0, 0.25, 4), 0.25);
}

TEST(NavZoomSliderMapping, UnknownOrEmptyRangesNeitherDivideByZeroNorMove)
{
    // No minimum yet: nothing to show or set.
    EXPECT_FALSE(NavZoomSliderMapping::sliderValueForScale(1, 0, 4).has_value());
    EXPECT_FALSE(NavZoomSliderMapping::scaleForSliderValue(30, 0, 4).has_value());
    // A minimum equal to the maximum: a finite knob position, and that one scale.
    for (double v : {0.0, 30.0, 100.0}) {
        const auto s = NavZoomSliderMapping::scaleForSliderValue(v, 2, 2);
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(*s, 2.0);
    }
    const auto knob = NavZoomSliderMapping::sliderValueForScale(2, 2, 2);
    ASSERT_TRUE(knob.has_value());
    EXPECT_TRUE(std::isfinite(*knob));
    EXPECT_EQ(*knob, 0.0);
}

NavToolbarUpdate::Input input(qint64 mask, int state, const QSet<qint64> &allowed = {})
{
    NavToolbarUpdate::Input in;
    in.mask = mask;
    in.curFileState = state;
    in.canDoAction = [allowed](qint64 t) { return allowed.contains(t); };
    in.anyShareTarget = true;
    return in;
}

TEST(NavToolbarUpdate, EachMaskTouchesOnlyItsButtons)
{
    const QSet<qint64> all{8, 9, 11, 13, 18, 35, 36, 44, 45};
    // Scale change: zoom buttons and the slider's position, nothing of the file commands.
    NavToolbarUpdate::Result r = NavToolbarUpdate::plan(input(ToolbarUpdateScale, 1, all));
    EXPECT_EQ(r.zoomInEnabled, true);
    EXPECT_TRUE(r.updateSlider);
    EXPECT_FALSE(r.cropEnabled.has_value());
    EXPECT_FALSE(r.sliderEnabled.has_value());
    EXPECT_FALSE(r.deleteEnabled.has_value());
    EXPECT_FALSE(r.prevEnabled.has_value());
    // File list: only previous and next.
    r = NavToolbarUpdate::plan(input(ToolbarUpdateFileList, 1, {44}));
    EXPECT_EQ(r.prevEnabled, true);
    EXPECT_EQ(r.nextEnabled, false);
    EXPECT_FALSE(r.zoomInEnabled.has_value());
    EXPECT_FALSE(r.deleteEnabled.has_value());
    // Share target only: the share button, and nothing else of step one.
    r = NavToolbarUpdate::plan(input(ToolbarUpdateShareTarget, 1, all));
    EXPECT_EQ(r.shareEnabled, true);
    EXPECT_FALSE(r.cropEnabled.has_value());
    EXPECT_FALSE(r.zoomInEnabled.has_value());
    // Current file: everything of the file, the slider's enabled state but not its position.
    r = NavToolbarUpdate::plan(input(ToolbarUpdateCurFile, 1, all));
    EXPECT_EQ(r.cropEnabled, true);
    EXPECT_EQ(r.deleteEnabled, true);
    EXPECT_EQ(r.sliderEnabled, true);
    EXPECT_FALSE(r.updateSlider);
    EXPECT_TRUE(r.favoriteOn.has_value());
    EXPECT_FALSE(r.updateFavoritesBox);
    // Favorites box.
    r = NavToolbarUpdate::plan(input(ToolbarUpdateFavoritesBox, 0, all));
    EXPECT_TRUE(r.updateFavoritesBox);
    EXPECT_EQ(r.favoritesBoxEnabled, true);
    EXPECT_FALSE(r.cropEnabled.has_value());
}

TEST(NavToolbarUpdate, FileStateDecidesTheFileButtons)
{
    const QSet<qint64> all{8, 9, 11, 18, 35, 36};
    struct Case { int state; bool touched; bool ok; } cases[] = {{0, false, false}, {1, true, true}, {2, true, false}};
    for (const Case &c : cases) {
        const NavToolbarUpdate::Result r = NavToolbarUpdate::plan(input(ToolbarUpdateAll, c.state, all));
        EXPECT_EQ(r.cropEnabled.has_value(), c.touched) << c.state;
        EXPECT_EQ(r.fitInEnabled.has_value(), c.touched) << c.state;
        if (c.touched) {
            EXPECT_EQ(*r.fitInEnabled, c.ok);
            EXPECT_EQ(*r.editEnabled, c.ok);
            EXPECT_EQ(*r.shareEnabled, c.ok);
            EXPECT_EQ(*r.sliderEnabled, c.ok);
        }
        // The trash follows its command whatever the file's state.
        EXPECT_EQ(r.deleteEnabled, true);
    }
}

TEST(NavToolbarUpdate, CommandsThatCannotRunStayDisabled)
{
    // Nothing allowed: no file command looks available even with the file loaded.
    NavToolbarUpdate::Result r = NavToolbarUpdate::plan(input(ToolbarUpdateAll, 1, {}));
    EXPECT_EQ(r.cropEnabled, false);
    EXPECT_EQ(r.editEnabled, false);
    EXPECT_EQ(r.favoriteEnabled, false);
    EXPECT_EQ(r.deleteEnabled, false);
    EXPECT_EQ(r.zoomInEnabled, false);
    EXPECT_EQ(r.favoritesBoxEnabled, false);
    // While the heart tip shows, its button stays usable.
    NavToolbarUpdate::Input tip = input(ToolbarUpdateAll, 1, {});
    tip.loveTipShowing = true;
    EXPECT_EQ(NavToolbarUpdate::plan(tip).favoriteEnabled, true);
    // The share menu target keeps the share button up for a failed file, but
    // a desktop without share targets never offers it.
    NavToolbarUpdate::Input share = input(ToolbarUpdateAll, 2, {});
    share.curShareType = 34;
    EXPECT_EQ(NavToolbarUpdate::plan(share).shareEnabled, true);
    share.anyShareTarget = false;
    EXPECT_EQ(NavToolbarUpdate::plan(share).shareEnabled, false);
    // Fit-in button: on while the image is not fitted.
    NavToolbarUpdate::Input zoomed = input(ToolbarUpdateScale, 1, {});
    zoomed.fitinMode = false;
    EXPECT_EQ(NavToolbarUpdate::plan(zoomed).fitInOn, true);
}

ZBFileImgBaseInfoPtr header(const QSizeF &size, const QVariantMap &properties, qint64 orientation = 1)
{
    return ZBFileImgBaseInfo::create(ZBPathString(QStringLiteral("/photos/IMG 0001.jpg")), QStringLiteral("image/jpeg"),
                                     0, std::nullopt, size, orientation, properties);
}

QVariantMap camera()
{
    return {{QStringLiteral("{TIFF}"), QVariantMap{{QStringLiteral("Make"), QStringLiteral("Maker")},
                                                   {QStringLiteral("Model"), QStringLiteral("Model 5")}}},
            {QStringLiteral("{Exif}"), QVariantMap{{QStringLiteral("DateTimeOriginal"), QStringLiteral("2024:05:06 07:08:09")}}}};
}

const auto noCreation = [](const QString &) { return std::optional<QDateTime>(); };

TEST(NavFileInfoFormat, JoinsTheChosenFieldsInTheirOrderWithoutEmptySlots)
{
    const ZBFileImgBaseInfoPtr info = header(QSizeF(4000.7, 2999.9), camera());
    // Resolution truncated; fields without a value (no lens, no flash) leave no slot.
    EXPECT_EQ(NavFileInfoFormat::formatExifString(info, 0x2 | 0x10 | 0x20 | 0x40000 | 0x800, noCreation),
              QStringLiteral("4000x2999 | Maker | Model 5"));
    // The lens comes right after the model.
    QVariantMap withLens = camera();
    withLens[QStringLiteral("{ExifAux}")] = QVariantMap{{QStringLiteral("LensModel"), QStringLiteral("Lens 50")}};
    EXPECT_EQ(NavFileInfoFormat::formatExifString(header(QSizeF(10, 20), withLens), 0x20 | 0x40000 | 0x10, noCreation),
              QStringLiteral("Maker | Model 5 | Lens 50"));
    // Nothing without a header or a mask.
    EXPECT_EQ(NavFileInfoFormat::formatExifString(nullptr, 0xFFFF, noCreation), QString());
    EXPECT_EQ(NavFileInfoFormat::formatExifString(info, 0, noCreation), QString());
    // The date taken, else the file's creation date, else nothing.
    const QString taken = NavFileInfoFormat::formatExifString(info, 0x4, noCreation);
    EXPECT_FALSE(taken.isEmpty());
    const ZBFileImgBaseInfoPtr plain = header(QSizeF(10, 20), {});
    EXPECT_EQ(NavFileInfoFormat::formatExifString(plain, 0x2 | 0x4, noCreation), QStringLiteral("10x20"));
    const QString created = NavFileInfoFormat::formatExifString(
        plain, 0x4, [](const QString &) { return std::optional<QDateTime>(QDateTime(QDate(2020, 1, 2), QTime(3, 4))); });
    EXPECT_FALSE(created.isEmpty());
    EXPECT_FALSE(created.contains(NavFileInfoFormat::kSeparator));
}

TEST(NavFileInfoFormat, TheNameStandsFirstAndAloneWhenNothingElseIsChosen)
{
    const ZBFileImgBaseInfoPtr info = header(QSizeF(40, 30), camera());
    struct Case { qint64 mask; const char *name; const char *rest; } cases[] = {
        {0x1, "IMG 0001.jpg", ""},
        {0x1 | 0x2, "IMG 0001.jpg", " | 40x30"},
        {0x2 | 0x10, "", "40x30 | Maker"},
    };
    for (const Case &c : cases) {
        const QString name = NavFileInfoFormat::fileName(info, c.mask);
        EXPECT_EQ(name, QString::fromUtf8(c.name));
        EXPECT_EQ(NavFileInfoFormat::restField(name, NavFileInfoFormat::formatExifString(info, c.mask, noCreation)),
                  QString::fromUtf8(c.rest));
    }
}

TEST(NavFileInfoFormat, LayoutCentresThePairAndKeepsTheNameAtLeastAHundredPoints)
{
    struct Case { double W, ml, mr, nameText, restText, nameX, nameW, restX, restW; } cases[] = {
        // Fits: both at their natural width + 5, centred in the whole width.
        {600, 100, 100, 95, 195, 150, 100, 250, 200},
        // A name of 200 against 350 of rest in 400 inner points: 100 for the name, the rest cut to 300.
        {600, 100, 100, 195, 345, 100, 100, 200, 300},
        // The name is cut to what the rest leaves when that is at least 100.
        {600, 0, 0, 395, 295, 0, 300, 300, 300},
    };
    for (const Case &c : cases) {
        const NavFileInfoFormat::Layout l = NavFileInfoFormat::layout(c.W, c.ml, c.mr, c.nameText, c.restText);
        EXPECT_DOUBLE_EQ(l.nameX, c.nameX);
        EXPECT_DOUBLE_EQ(l.nameWidth, c.nameW);
        EXPECT_DOUBLE_EQ(l.restX, c.restX);
        EXPECT_DOUBLE_EQ(l.restWidth, c.restW);
    }
}

}
