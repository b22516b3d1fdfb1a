// A gallery window holding each kit control in each of its states, on a real
// display, drawn with the application's own images. With
// VITRINE_SCREENSHOT_DIR set (scripts/kit-screenshots) every panel is also
// written there as a PNG to look at.
#include "kit/RQIndeterminateProgressIndicatorCell.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBAutoTipsLabel.h"
#include "kit/ZBLengthLimitTextField.h"
#include "kit/ZBNormalCheckButton.h"
#include "kit/ZBNormalCustomButton.h"
#include "kit/ZBPopMenuItemView.h"
#include "kit/ZBPopMenuViewController.h"
#include "kit/ZBAlphaAnimator.h"
#include "kit/ZBBkgrdImageTextView.h"
#include "kit/ZBButton.h"
#include "kit/ZBCustomWindow.h"
#include "kit/ZBImageScroller.h"
#include "kit/ZBImageView.h"
#include "kit/ZBLayerView.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBProgressBar.h"
#include "kit/ZBSpinningIndicator.h"
#include "kit/ZBThumbZoomSlider.h"
#include "kit/ZBTiledImageView.h"

#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Empty when the variable is not set, which save() takes as the sign to write nothing.
QString screenshotDir()
{
    return qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
}

void save(QWidget *widget, const QString &name)
{
    const QString dir = screenshotDir();
    if (dir.isEmpty())
        return;
    // Creates missing parent directories too, and does no harm if the directory exists.
    QDir().mkpath(dir);
    EXPECT_TRUE(widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"))) << name.toStdString();
}

// The share of pixels of a grab that differ from the panel's background.
double drawnShare(QWidget *widget, const QColor &background)
{
    // Grabs the widget with its children, so captions count as drawn pixels too. The comparison is
    // exact: a pixel that differs slightly through smoothing also counts.
    const QImage image = widget->grab().toImage();
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) != background)
                ++drawn;
    // A null image has no pixels, and the check avoids dividing by zero.
    return image.isNull() ? 0 : double(drawn) / (image.width() * image.height());
}

// Fills itself with kBackground, the same colour that drawnShare() is given, so an empty gallery
// has a share near 0. Captions are white to be readable on it.
struct Gallery : QWidget {
    Gallery()
    {
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, kBackground);
        p.setColor(QPalette::WindowText, Qt::white);
        setPalette(p);
        grid = new QGridLayout(this);
        grid->setSpacing(10);
    }
    // A captioned cell holding the control.
    void add(int row, int col, const QString &caption, QWidget *control, QSize size)
    {
        auto *cell = new QWidget(this);
        auto *label = new QLabel(caption, cell);
        label->setTextFormat(Qt::PlainText);
        label->setGeometry(0, 0, qMax(size.width(), 110), 16);
        // The cell takes the control over and the gallery owns the cell, so controls made with new
        // in the tests go when the gallery leaves scope.
        control->setParent(cell);
        control->setGeometry(0, 18, size.width(), size.height());
        // The caption takes 16 pixels, the control starts at 18, and 2 are left below it. A narrow
        // control still gets a cell 110 wide, so that its caption has room.
        cell->setMinimumSize(qMax(size.width(), 110), size.height() + 20);
        grid->addWidget(cell, row, col);
    }
    static inline const QColor kBackground = QColor(48, 48, 48);
    QGridLayout *grid;
};

// Makes a button in a given condition. The order matters: checkable before the state is set, and
// the pointer enters before the button may be disabled, because a disabled one ignores it.
ZBButton *stateButton(const QString &name, int state, bool careState, bool enabled, bool roll)
{
    auto *b = new ZBButton;
    b->setImageName(name);
    b->setCheckable(true);
    b->setCareState(careState);
    b->setState(state);
    if (roll)
        b->mouseEntered();
    b->setEnabled(enabled);
    return b;
}

TEST(KitScreenshots, Buttons)
{
    Gallery g;
    struct S {
        const char *caption;
        int state;
        bool enabled;
        bool roll;
        bool push;
    } states[] = {{"normal", 0, true, false, false}, {"roll", 0, true, true, false}, {"push", 0, true, true, true},
                  {"disabled", 0, false, false, false}, {"on", 1, true, false, false}, {"on roll", 1, true, true, false},
                  {"on push", 1, true, true, true}, {"on disabled", 1, false, false, false}};
    // Presses are left until the window is shown, so the buttons to be pressed are collected here.
    QList<ZBButton *> pushed;
    int col = 0;
    for (const QString name : {"E_LOVE", "E_THUMBBIN", "E_NEXT"}) {
        int row = 0;
        for (const S &s : states) {
            ZBButton *b = stateButton(name, s.state, true, s.enabled, s.roll);
            // A button meant for the push state is not pressed yet, so this checks its roll image.
            // The push state itself is checked after the presses.
            EXPECT_FALSE(b->imageByState(b->currentVisualState()).isNull()) << name.toStdString() << " " << s.caption;
            g.add(row++, col, name + QLatin1Char(' ') + QLatin1String(s.caption), b, QSize(48, 40));
            if (s.push)
                pushed << b;
        }
        ++col;
    }
    auto *iconText = new ZBIconTextButton;
    iconText->setImageName("E_LOVE");
    iconText->setText("Favorites");
    g.add(0, col, "icon and title", iconText, QSize(140, 40));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Each press is sent straight to its widget, which lets several buttons be down together,
    // something one mouse could not do.
    for (ZBButton *b : pushed)
        QTest::mousePress(b, Qt::LeftButton);
    for (ZBButton *b : pushed)
        EXPECT_EQ(b->currentVisualState(), ButtonVisualState::Push);
    // A rough floor that catches a blank window. It says nothing about how the controls look; the
    // saved picture is for that.
    EXPECT_GT(drawnShare(&g, Gallery::kBackground), 0.05);
    save(&g, "buttons");
    // Ends the presses before the gallery and its buttons are destroyed.
    for (ZBButton *b : pushed)
        QTest::mouseRelease(b, Qt::LeftButton);
}

TEST(KitScreenshots, BubblesProgressAndSlices)
{
    Gallery g;
    auto bubbleRep = ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension("BG_ZoomInfo", {9, 9}, {9, 9});
    // Stops here if the image did not load, as the bubbles would then be drawn without their
    // background.
    ASSERT_FALSE(bubbleRep->nineSliceImage().isNull());
    int row = 0;
    for (bool waiting : {false, true}) {
        for (bool alignLeft : {false, true}) {
            auto *holder = new QWidget;
            auto *bubble = new ZBBkgrdImageTextView(holder);
            bubble->setBackgroundImageRep(bubbleRep);
            auto *label = new QLabel;
            QPalette p = label->palette();
            p.setColor(QPalette::WindowText, Qt::white);
            label->setPalette(p);
            bubble->setTextField(label);
            auto *indicator = new ZBSpinningIndicator;
            indicator->resize(16, 16);
            bubble->setWaitingIndicator(indicator);
            bubble->setAlignLeft(alignLeft);
            // The bubble lays itself out within its parent, so the holder gets its size before the
            // text is set. The gallery later gives it the same 300 by 60.
            holder->resize(300, 60);
            // The markup and the percent sign must show up literally in the picture.
            bubble->setText(waiting ? "Copying <b>100%</b> of photo.jpg" : "Cannot read this file", waiting);
            g.add(row++, 0, QString("bubble%1%2").arg(waiting ? ", waiting" : "", alignLeft ? ", left" : ""), holder,
                  QSize(300, 60));
        }
    }
    auto track = ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension("BG_Process", {8, 4}, {8, 4});
    const QImage fill = ZBNineSliceImageRep::loadImageWithoutExtension("BT_Process");
    ASSERT_FALSE(fill.isNull());
    // Starts again at the top, now in column 1, beside the four bubbles.
    row = 0;
    for (double value : {0.0, 40.0, 100.0}) {
        auto *bar = new ZBProgressBar;
        bar->setProgessImage(fill, 2, 2, track);
        // The upper limit comes first: lowering it below the value would move the value.
        bar->setMaxValue(100);
        bar->setDoubleValue(value);
        g.add(row++, 1, QString("progress %1").arg(value), bar, QSize(240, 20));
    }
    // The empty rectangle is a placeholder, since the gallery sets the geometry when the panel is
    // added.
    auto *panel = new ZBNineSliceImageView(
        QRect(), ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension("BG_CustomWindow", {12, 12}, {12, 12}));
    g.add(row++, 1, "nine-slice panel", panel, QSize(240, 80));
    auto *tiled = new ZBTiledImageView;
    tiled->setTileImage(ZBNineSliceImageRep::loadImageWithoutExtension("BG_MainTile"));
    g.add(row++, 1, "tiled", tiled, QSize(240, 60));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Real time runs here, not a fake clock, and the indicators wait 20 ms before they spin.
    QTest::qWait(60);  // the indicators start spinning
    EXPECT_GT(drawnShare(&g, Gallery::kBackground), 0.05);
    save(&g, "bubbles-progress-slices");
}

TEST(KitScreenshots, ScrollerSliderImagesAndFades)
{
    Gallery g;
    // Makes a vertical scroller, optionally with the pointer flag set by hand so that the roll
    // image shows without moving the mouse.
    auto makeScroller = [](bool hover) {
        auto *s = new ZBImageScroller(Qt::Vertical);
        s->setKnobImageName("BT_ScrPicThm", "BT_ScrPicThmR");
        s->setRange(0, 100);
        s->setPageStep(30);
        s->setValue(20);
        if (hover)
            s->mouseEntered();
        return s;
    };
    g.add(0, 0, "scroller", makeScroller(false), QSize(16, 140));
    g.add(0, 1, "scroller hover", makeScroller(true), QSize(16, 140));
    // Row 0 of the first column holds a scroller, so the sliders go below it.
    int row = 1;
    QList<ZBThumbZoomSlider *> sliders;
    for (int value : {0, 50, 100}) {
        auto *s = new ZBThumbZoomSlider;
        s->setRange(0, 100);
        s->setValue(value);
        sliders << s;
        g.add(row++, 0, QString("zoom %1").arg(value), s, QSize(160, 24));
    }
    // A picture with a marked corner, turned by the image view and the layer view.
    QImage picture(120, 80, QImage::Format_ARGB32_Premultiplied);
    picture.fill(QColor(70, 130, 180));
    {
        // The braces end the painter before the picture is handed to the views. An image should
        // not be shared while a painter is still active on it.
        QPainter p(&picture);
        // The marked corner is at the top left, so the saved panel shows which way each view has
        // turned the picture.
        p.fillRect(0, 0, 40, 26, QColor(240, 200, 40));
        p.setPen(Qt::white);
        p.drawText(picture.rect(), Qt::AlignCenter, "Vitrine");
    }
    int col = 2;
    for (int angle : {0, 90, 180, 270}) {
        auto *v = new ZBImageView;
        v->setImageScaling(ImageScalingFitInside);
        v->setImage(picture, angle);
        g.add(0, col++, QString("image %1").arg(angle), v, QSize(110, 110));
    }
    col = 2;
    // A plain picture, a turn stopped part way at 60 degrees, a half turn, and a rotation combined
    // with a flip. The captions read the angles back from the object, so they show what it really
    // holds.
    const ZBImageRotateAngle angles[] = {ZBImageRotateAngle(0, 0, 0), ZBImageRotateAngle(0, 60, 0),
                                         ZBImageRotateAngle(0, 180, 0), ZBImageRotateAngle(90, 0, 180)};
    for (const ZBImageRotateAngle &a : angles) {
        auto *v = new ZB3DRotateImageView;
        // Gives the view its final size before the picture is set; the gallery uses the same 110
        // by 110.
        v->resize(110, 110);
        v->setImageScaling(ImageScalingFitInside);
        v->setImage(picture, a);
        g.add(1, col++, QString("turn %1/%2/%3").arg(a.angleRotate()).arg(a.angleHorizontalFlip()).arg(a.angleVerticalFlip()),
              v, QSize(110, 110));
    }
    col = 2;
    for (double alpha : {1.0, 0.5, 0.2}) {
        auto *v = new ZBImageView;
        v->setImageScaling(ImageScalingFitInside);
        v->setImage(picture, 0);
        // Set while the view has no parent. The alpha has to survive being moved into the gallery
        // by add().
        ZBAlphaAnimator::setAlphaValue(v, alpha);
        g.add(2, col++, QString("alpha %1").arg(alpha), v, QSize(110, 80));
    }
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    // Checks that the sliders' own knob image was found, which the overall pixel share would not
    // reveal.
    for (ZBThumbZoomSlider *s : sliders)
        EXPECT_FALSE(s->imageByState(ButtonVisualState::Normal).isNull());
    // The pointer over the middle slider's knob shows its roll image.
    ZBThumbZoomSlider *middle = sliders[1];
    // Moves the real pointer of the display, so this needs a running window system. The knob's
    // centre is in the slider's coordinates and is mapped to the screen first.
    QCursor::setPos(middle->mapToGlobal(middle->cell()->knobRectFlipped(false).center().toPoint()));
    // Lets the event loop deliver the pointer's entry before the picture is taken. Nothing asserts
    // the roll image, which is left to the eye.
    QTest::qWait(50);
    middle->update();
    EXPECT_GT(drawnShare(&g, Gallery::kBackground), 0.05);
    save(&g, "scroller-slider-images-fades");
}

// Holds a simulated button pressed (as while the mouse is held on it).
void pressAndHold(ZBSimButtonBase *button)
{
    // The last two button arguments say which button caused the event and which are down after it:
    // left and left for a press. Pair this with release(), or the button stays pressed.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(button, &press);
}

void release(ZBSimButtonBase *button)
{
    // Here the held set is empty, since the left button has just gone up. The point is the same
    // (3, 3) as in the press.
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(3, 3), button->mapToGlobal(QPointF(3, 3)), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(button, &up);
}

struct SimState {
    const char *caption;
    int state;
    bool enabled;
    bool roll;
    bool push;
};
// The same eight conditions as for the image buttons, shared by both kinds of simulated button
// below.
const SimState kSimStates[] = {{"normal", 0, true, false, false}, {"roll", 0, true, true, false},
                               {"push", 0, true, true, true},     {"disabled", 0, false, false, false},
                               {"on", 1, true, false, false},     {"on roll", 1, true, true, false},
                               {"on push", 1, true, true, true},  {"on disabled", 1, false, false, false}};

TEST(KitScreenshots, SimulatedButtons)
{
    Gallery g;
    QList<ZBSimButtonBase *> pushed;
    // Common to both kinds. State and pointer come before setEnabled for the same reason as in
    // stateButton(), and presses are put off until the window is shown.
    auto prepare = [&](ZBSimButtonBase *b, const SimState &s) {
        b->setState(s.state);
        if (s.roll)
            b->mouseEntered();
        b->setEnabled(s.enabled);
        if (s.push)
            pushed << b;
    };
    struct Background {
        const char *name;
        QPointF leftTop, rightBottom;
        const char *title;
    } backgrounds[] = {{"BT_DLG", {10, 10}, {10, 10}, "Cancel"},
                       {"bt_dlgcrop", {4, 4}, {18, 16}, "16 : 9"},
                       {"BT_DlgShare", {10, 10}, {10, 10}, "OK"}};
    int col = 0;
    for (const Background &bg : backgrounds) {
        int row = 0;
        for (const SimState &s : kSimStates) {
            auto *b = new ZBNormalCustomButton;
            b->setBkgrdImageName(bg.name, bg.leftTop, bg.rightBottom);
            b->setTitle(bg.title);
            b->setCareState(true);
            prepare(b, s);
            // This kind returns a pointer, so a missing image is nullptr. The check buttons below
            // return an image by value and are tested with isNull().
            EXPECT_NE(b->imageByState(b->visualStateWithCheckOnState(true)), nullptr) << bg.name << " " << s.caption;
            g.add(row++, col, QString("%1 %2").arg(bg.name, s.caption), b, QSize(110, 28));
        }
        ++col;
    }
    for (const char *image : {"icon_chck", "icon_rado"}) {
        int row = 0;
        for (const SimState &s : kSimStates) {
            auto *b = new ZBNormalCheckButton;
            // A starting width. The gallery cell takes b->width() after the image and title are
            // set, so a button that widens for its title keeps that width.
            b->resize(10, 22);
            b->setImageName(image);
            b->setTitle(QString::fromLatin1(s.caption));
            prepare(b, s);
            EXPECT_FALSE(b->imageByState(b->visualState()).isNull()) << image << " " << s.caption;
            g.add(row++, col, QString("%1 %2").arg(image, s.caption), b, QSize(b->width(), 22));
        }
        ++col;
    }
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    for (ZBSimButtonBase *b : pushed)
        pressAndHold(b);
    // A second loop, so that each button is checked with all the others pressed as well. Pressing
    // one must not release another.
    for (ZBSimButtonBase *b : pushed)
        EXPECT_EQ(b->visualState(), ButtonVisualState::Push);
    EXPECT_GT(drawnShare(&g, Gallery::kBackground), 0.05);
    save(&g, "simulated-buttons");
    for (ZBSimButtonBase *b : pushed)
        release(b);
}

// A control hosting the spinner cell.
struct SpinnerHost : QWidget {
    // Held by value and drawn directly, as nothing here starts a timer for it. The picture shows
    // just the phase that was set.
    RQIndeterminateProgressIndicatorCell cell;
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        cell.drawWithFrame(&p, QRectF(rect()));
    }
};

TEST(KitScreenshots, TextControlsAndSpinnerCell)
{
    Gallery g;
    auto *field = new ZBLengthLimitTextField;
    field->setAllowedMaxLength(12, false);
    // Exactly 12 characters with the space, so it fills the limit and nothing should be cut.
    field->setText("Holiday 2024");
    g.add(0, 0, "length limit 12", field, QSize(200, 24));
    auto *number = new ZBNumericTextField;
    number->setText("1920");
    g.add(1, 0, "numeric", number, QSize(200, 24));
    auto *name = new ZBPathNameTextField;
    name->setText("photo_###.jpg");
    g.add(2, 0, "path name", name, QSize(200, 24));

    auto *tips = new ZBAutoTipsLabel;
    // Far too long for 200 pixels. The label cuts it and offers the text as a tooltip, which is
    // checked once the window is up.
    tips->setStringValue("Canon EOS 5D Mark IV with EF 24-105mm f/4L IS II USM");
    g.add(0, 1, "auto tips (cut)", tips, QSize(200, 20));
    int col = 1;
    int row = 1;
    // Three fixed phases. A turning spinner would give a different picture on each run.
    for (double phase : {0.0, 0.25, 0.5}) {
        auto *spinner = new SpinnerHost;
        spinner->cell.setSpinning(true);
        spinner->cell.setDoubleValue(phase);
        g.add(row++, col, QString("spinner %1").arg(phase), spinner, QSize(40, 40));
    }
    auto *small = new SpinnerHost;
    small->cell.setDisplayedWhenStopped(true);
    g.add(row++, col, "spinner 16 at rest", small, QSize(16, 16));
    auto *hidden = new SpinnerHost;
    // This cell should stay empty below its caption, next to the one above that is drawn at rest.
    hidden->cell.setDisplayedWhenStopped(false);
    g.add(row++, col, "stopped, not shown", hidden, QSize(40, 40));
    g.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&g));
    EXPECT_FALSE(tips->toolTip().isEmpty());
    EXPECT_GT(drawnShare(&g, Gallery::kBackground), 0.05);
    save(&g, "text-controls-spinner");
}

// Data source and delegate in one. The represented object of an item is its row number in a
// QVariant, and the other callbacks turn it back into a row. The rows must therefore not change
// order while a menu uses them.
struct GalleryMenu : ZBPopMenuViewDataSource, ZBPopMenuViewDelegate {
    struct Row {
        QString title;
        QString icon;
        bool check;
        bool enabled;
    };
    QList<Row> rows;
    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &) override { return unsigned(rows.size()); }
    // Two overloads share this name: with an index it returns the represented object, and without
    // one it returns the title for an object.
    QVariant popMenuView(ZBPopMenuView *, const QVariant &, unsigned i) override { return int(i); }
    // value() gives an empty title for a number out of range. The callbacks below index rows
    // directly and need a valid one.
    QString popMenuView(ZBPopMenuView *, const QVariant &o) override { return rows.value(o.toInt()).title; }
    QString popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *, const QVariant &o,
                                                                  bool check) override
    {
        const Row &r = rows[o.toInt()];
        // One callback serves two icons. The check mark is given only for checked rows; a null
        // name stands for no icon.
        if (check)
            return r.check ? QStringLiteral("icon_menuchkw") : QString();
        return r.icon;
    }
    bool popMenuViewItemChecked(ZBPopMenuView *, const QVariant &o, const QVariant &) override
    {
        return rows[o.toInt()].check;
    }
    bool popMenuViewItemEnabled(ZBPopMenuView *, const QVariant &o, const QVariant &) override
    {
        return rows[o.toInt()].enabled;
    }
};

TEST(KitScreenshots, PopMenus)
{
    QWidget window;
    window.resize(760, 420);
    window.setAutoFillBackground(true);
    QPalette p = window.palette();
    p.setColor(QPalette::Window, Gallery::kBackground);
    window.setPalette(p);
    // The menus get plain pointers to these sources. Declared before the controllers, the sources
    // are destroyed after them, so keep that order.
    GalleryMenu share;
    share.rows = {{"Email", "icon_itmemail", false, true},
                  {"Messages (rolled over)", "icon_itmmessage", false, true},
                  {"AirDrop (pressed)", "icon_itmairdrop", false, true},
                  {"Flickr (disabled)", "icon_itmflickr", false, false}};
    GalleryMenu checks;
    checks.rows = {{"Original ratio", "", true, true}, {"16 : 9", "", false, true}, {"4 : 3 (disabled)", "", false, false}};
    GalleryMenu tall;
    // Thirty rows are more than the 420 pixel window can hold, which forces the scrolling checked
    // below.
    for (int i = 0; i < 30; ++i)
        tall.rows.append({QString("Batch row %1").arg(i + 1), i % 2 ? "icon_itmresize" : "icon_itmrename", false, true});
    auto shareMenu = ZBPopMenuViewController::popMenuViewControllerWithDataSource(&share, &share, &window);
    auto checkMenu = ZBPopMenuViewController::popMenuViewControllerWithDataSource(&checks, &checks, &window);
    auto downMenu = ZBPopMenuViewController::popMenuViewControllerWithDataSource(&checks, &checks, &window);
    auto tallMenu = ZBPopMenuViewController::popMenuViewControllerWithDataSource(&tall, &tall, &window);
    checkMenu->popMenuView()->setMinWidth(150);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    shareMenu->showAtLocationInWindow(QPointF(130, 400), false);
    checkMenu->showAtLocationInWindow(QPointF(330, 400), false);
    // At y 10 there is no room above the point, so this menu opens downwards. The others are
    // placed at 400, near the bottom, with space above them.
    downMenu->showAtLocationInWindow(QPointF(520, 10), false);
    tallMenu->showAtLocationInWindow(QPointF(680, 400), false);
    ZBPopMenuView *shareView = shareMenu->popMenuView();
    // Stops the test before items 1 and 2 are used if the menu was not filled with its four rows.
    ASSERT_EQ(shareView->viewItems().size(), 4);
    // Items count from 0, so these are the rows titled as rolled over and pressed.
    shareView->viewItems().at(1)->view()->mouseEntered();
    pressAndHold(shareView->viewItems().at(2)->view());
    EXPECT_TRUE(downMenu->popMenuView()->viewPopupHelper()->placement().opensDownward);
    EXPECT_TRUE(tallMenu->popMenuView()->isScrolling());
    // Index 12 is the row titled "Batch row 13", as the titles count from 1.
    tallMenu->popMenuView()->setHighlightedIndex(12);
    for (auto *c : {shareMenu.get(), checkMenu.get(), downMenu.get(), tallMenu.get()})
        EXPECT_TRUE(c->popMenuView()->isShown());
    QTest::qWait(30);
    save(&window, "pop-up-menus");
    // The pressed item is released after the picture is saved and before the menus are destroyed.
    release(shareView->viewItems().at(2)->view());
}

TEST(KitScreenshots, AlertAndCustomWindowSheets)
{
    QWidget doc;
    doc.resize(520, 320);
    doc.setWindowTitle("Document");
    doc.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&doc));
    // A value the test does not expect from any button, so the 0 below proves that the callback
    // ran.
    int code = -100;
    (new ZBAlertSheet)
        ->beginAlertSheet("Cannot move \"50% <b>off</b>.jpg\" to the Trash", "OK", "Cancel", QString(), &doc,
                          [&](int c) { code = c; }, "The file %1 is locked (%s).");
    // The sheet's message box is a child of the document window, which is how the test gets hold
    // of it.
    auto *box = doc.findChild<QMessageBox *>();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_TRUE(box->isModal());
    save(box, "alert-sheet");
    // Escape answers the sheet with 0. The callback has run by the time keyClick returns, so the
    // code can be read on the next line.
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(code, 0);

    // Owned by doc, like the background and the close button that are made as its children below.
    auto *window = new ZBNormalCustomWindow(&doc, Qt::FramelessWindowHint);
    window->resize(300, 160);
    auto *background = new ZBNineSliceImageView(
        QRect(0, 0, 300, 160),
        ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension("BG_CustomWindow", {12, 12}, {12, 12}), window);
    window->setNineSliceImageBkgrdView(background);
    auto *close = new QPushButton(window);
    close->setGeometry(190, 110, 90, 30);
    // Hands the button to the window, whose sheet then ends with code 1 when it is clicked. The
    // test connects nothing itself.
    window->setBtnClose(close);
    window->setMouseDownMoveable(true);
    int sheetCode = -100;
    // Returns at once. The result comes through the callback, which writes to a local variable, so
    // the sheet has to end before the test does.
    window->beginSheet(&doc, [&](int c) { sheetCode = c; });
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    save(window, "custom-window-sheet");
    // click() runs its handlers before it returns, so the code is there without waiting for the
    // event loop.
    close->click();
    EXPECT_EQ(sheetCode, 1);
}

}  // namespace
