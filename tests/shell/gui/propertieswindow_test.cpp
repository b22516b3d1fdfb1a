// The properties window and the viewer's context menu in the real main
// window: the values of a photo with EXIF orientation 6 and camera fields and
// of one without EXIF, the histogram of the current image, a late histogram
// for a previous file dropped, the show/hide command, and the context menu
// with its Open With list. With VITRINE_SCREENSHOT_DIR set, the context menu
// and the properties window are also written there as PNG files.
#include "foundation/MainConfig.h"
#include "foundation/ZBExifInfoFormat.h"
#include "platform/DesktopApps.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/OpenWithMenu.h"
#include "shell/PropertiesExifInfoItemController.h"
#include "shell/PropertiesWindowController.h"
#include "shell/ZBGrayHistogramView.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavigateController.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <glib.h>

namespace {

// Only our own application entries take part (the MIME database stays).
const bool kNoSystemEntries = [] {
    static QTemporaryDir system;
    QFile::link(QStringLiteral("/usr/share/mime"), system.filePath(QStringLiteral("mime")));
    qputenv("XDG_DATA_DIRS", system.path().toLocal8Bit());
    return true;
}();

void writeDesktopEntries()
{
    // Where GLib looks (it fixes the folder at its first use in the program).
    const QString apps = QString::fromLocal8Bit(g_get_user_data_dir()) + "/applications";
    QDir().mkpath(apps);
    auto write = [&](const QString &file, const QByteArray &bytes) {
        QFile f(apps + "/" + file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    };
    write("paint.desktop", "[Desktop Entry]\nType=Application\nName=Paint Program\nExec=/bin/true %f\n"
                           "Icon=image-x-generic\nMimeType=image/jpeg;\n");
    write("gallery.desktop", "[Desktop Entry]\nType=Application\nName=Gallery\nExec=/bin/true %f\nMimeType=image/jpeg;\n");
    write("vitrine.desktop", "[Desktop Entry]\nType=Application\nName=Vitrine\nExec=/bin/true %f\nMimeType=image/jpeg;\n");
    write("mimeinfo.cache", "[MIME Cache]\nimage/jpeg=paint.desktop;gallery.desktop;vitrine.desktop;\n");
    // GIO may have read the folder before; it notices the new entries shortly.
    NavHarness::waitFor([] { return DesktopApps::applicationsForContentType("image/jpeg").size() >= 3; }, 10);
}

// A landscape-stored 80 x 40 photo: left half red, right half blue.
void writeJpeg(const QString &path)
{
    QImage image(80, 40, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter(&image).fillRect(40, 0, 40, 40, Qt::blue);
    ASSERT_TRUE(image.save(path, "JPEG", 95));
}

void addExif(const QString &path, const std::map<std::string, std::string> &entries)
{
    auto file = Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString());
    file->readMetadata();
    Exiv2::ExifData exif;
    for (const auto &[k, v] : entries)
        exif[k] = v;
    file->setExifData(exif);
    file->writeMetadata();
}

void screenshot(QWidget *widget, const QString &name, bool wholeScreen = false)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(300);
    QPixmap shot = wholeScreen ? widget->screen()->grabWindow(0) : widget->grab();
    shot.save(dir + "/" + name + ".png");
}

QString value(PropertiesWindowController *c, int type)
{
    return c->infoItemByType(type)->txtExifInfoValue()->fullText();
}

struct Fixture {
    QTemporaryDir dir;
    QString exifFile, plainFile;
    Fixture()
    {
        exifFile = dir.filePath("a_camera <b>.jpg");
        plainFile = dir.filePath("b_plain.jpg");
        writeJpeg(exifFile);
        addExif(exifFile, {{"Exif.Image.Orientation", "6"},
                           {"Exif.Image.Make", "TestCam"},
                           {"Exif.Image.Model", "Model <b>X</b> %s %n"},
                           {"Exif.Photo.FNumber", "28/10"},
                           {"Exif.Photo.ExposureTime", "1/250"},
                           {"Exif.Photo.ISOSpeedRatings", "200"},
                           {"Exif.Photo.DateTimeOriginal", "2024:05:04 10:11:12"}});
        writeJpeg(plainFile);
    }
};

// Other test programs share the display and may take the focus at any time.
bool activate(MainInterface &ui)
{
    for (int i = 0; i < 4; ++i) {
        ui.window()->activateWindow();
        if (QTest::qWaitForWindowActive(ui.window(), 3000))
            return true;
    }
    return false;
}

// The window shows only while the main window is key: when the focus was
// taken away meanwhile, it shows once the main window is key again.
bool shownWhileKey(MainInterface &ui, PropertiesWindowController *props)
{
    for (int i = 0; i < 4 && !props->window()->isVisible(); ++i) {
        activate(ui);
        props->showWithCheckStatus();
    }
    return props->window()->isVisible();
}

void settle(MainInterface &ui)
{
    if (AppDelegate *d = ui.delegate())
        d->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}


}

TEST(PropertiesWindow, ShowsTheFactsOfTheCurrentFileAndItsHistogram)
{
    Fixture f;
    MainInterface ui;
    ui.launch({f.exifFile});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    ASSERT_TRUE(activate(ui));
    MainWndController *main = ui.mainWndController();
    NavigateController *nav = ui.navigateController();
    ASSERT_EQ(main->showMode(), ShowModeViewer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileInfo() && nav->curFileInfo()->imgBaseInfo(); }));

    // The command is enabled and titled "Show"; choosing it shows the window.
    QAction probe;
    probe.setProperty("menuAction", QStringLiteral("propertiesMenuItemClicked:"));
    ASSERT_TRUE(main->validateMenuItem(&probe));
    EXPECT_EQ(probe.text(), QStringLiteral("Show Properties"));
    activate(ui);
    main->performMenuAction(QStringLiteral("propertiesMenuItemClicked:"), &probe);
    auto *props = dynamic_cast<PropertiesWindowController *>(nav->propertiesWindow());
    ASSERT_NE(props, nullptr);
    EXPECT_TRUE(props->showStatus());
    ASSERT_TRUE(shownWhileKey(ui, props));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(props->window()));
    main->validateMenuItem(&probe);
    EXPECT_EQ(probe.text(), QStringLiteral("Hide Properties"));

    EXPECT_EQ(value(props, 0), QStringLiteral("a_camera <b>.jpg"));
    EXPECT_EQ(value(props, 1), QStringLiteral("40x80"));   // stored 80 x 40, turned by orientation 6
    EXPECT_EQ(value(props, 4), QStringLiteral("TestCam"));
    EXPECT_EQ(value(props, 5), QStringLiteral("Model <b>X</b> %s %n"));
    EXPECT_EQ(props->infoItemByType(5)->txtExifInfoValue()->textFormat(), Qt::PlainText);
    EXPECT_EQ(value(props, 8), QStringLiteral("200"));
    EXPECT_TRUE(value(props, 6).contains(QStringLiteral("2.8")));
    EXPECT_EQ(value(props, 7), QStringLiteral("1/250s"));
    EXPECT_EQ(value(props, 2), ZBExifInfoFormat::stringFromDate(QDateTime(QDate(2024, 5, 4), QTime(10, 11, 12)), true));
    EXPECT_EQ(value(props, 18), QStringLiteral("--"));   // no lens
    EXPECT_EQ(value(props, 11), QStringLiteral("--"));   // no flash

    // The histogram of the screen-sized image: red and blue halves, no green.
    ASSERT_TRUE(NavHarness::waitFor([&] { return props->grayHistogramView()->grayHistogramDataInfos().maxGrayValue > 0; }));
    const ZBGrayHistogramDataInfos &h = props->grayHistogramView()->grayHistogramDataInfos();
    qint64 redHigh = 0, blueHigh = 0, greenLow = 0;
    for (int v = 200; v < 256; ++v) {
        redHigh += h.data[0][v];
        blueHigh += h.data[2][v];
    }
    for (int v = 0; v < 60; ++v)
        greenLow += h.data[1][v];
    const ZBImagePtr counted = props->lastImageForGrayHistogram();
    ASSERT_TRUE(counted);
    const qint64 pixels = qint64(counted->width() * counted->height());
    EXPECT_GT(redHigh, pixels / 3);
    EXPECT_GT(blueHigh, pixels / 3);
    EXPECT_GT(greenLow, pixels * 9 / 10);
    screenshot(props->window(), "properties-window");

    // The file without EXIF: its name, size, resolution and creation date, "--" for the EXIF rows.
    nav->doNavCurFileToNext(true);
    ASSERT_TRUE(NavHarness::waitFor([&] {
        return nav->curFilePath() && nav->curFilePath()->path() == f.plainFile && nav->curFileInfo()->imgBaseInfo();
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(value(props, 0), QStringLiteral("b_plain.jpg"));
    EXPECT_EQ(value(props, 1), QStringLiteral("80x40"));
    EXPECT_EQ(value(props, 3), ZBExifInfoFormat::stringFromFileSize(quint64(QFileInfo(f.plainFile).size())));
    QDateTime created = QFileInfo(f.plainFile).birthTime();
    if (!created.isValid())
        created = QFileInfo(f.plainFile).lastModified();
    EXPECT_EQ(value(props, 2), ZBExifInfoFormat::stringFromDate(created, true));
    for (int type = 4; type <= 18; ++type)
        EXPECT_EQ(value(props, type), QStringLiteral("--")) << type;

    // A late result for the previous file's image is dropped.
    ASSERT_TRUE(NavHarness::waitFor([&] { return props->lastImageForGrayHistogram() && props->lastImageForGrayHistogram() != counted; }));
    const qint64 shownMax = props->grayHistogramView()->grayHistogramDataInfos().maxGrayValue;
    ZBGrayHistogramDataInfos stale;
    stale.maxGrayValue = 123456;
    props->applyGrayHistogram(stale, counted);
    EXPECT_EQ(props->grayHistogramView()->grayHistogramDataInfos().maxGrayValue, shownMax);
    EXPECT_NE(props->lastImageForGrayHistogram(), counted);

    // A file that vanished shows its name and nothing else.
    QFile::remove(f.plainFile);
    props->updateFileInfo();
    EXPECT_EQ(value(props, 0), QStringLiteral("b_plain.jpg"));
    for (int type = 1; type <= 18; ++type)
        EXPECT_EQ(value(props, type), QStringLiteral("--")) << type;

    // Leaving the viewer closes the window; coming back shows it again.
    main->setShowMode(ShowModeStartBrowser);
    EXPECT_FALSE(props->window()->isVisible());
    EXPECT_TRUE(props->showStatus());
    activate(ui);
    main->setShowMode(ShowModeViewer);
    EXPECT_TRUE(shownWhileKey(ui, props));

    // The command again hides it; the close button clears the status as well.
    main->performMenuAction(QStringLiteral("propertiesMenuItemClicked:"), &probe);
    EXPECT_FALSE(props->showStatus());
    EXPECT_FALSE(props->window()->isVisible());
    activate(ui);
    main->performMenuAction(QStringLiteral("propertiesMenuItemClicked:"), &probe);
    EXPECT_TRUE(props->showStatus());
    ASSERT_TRUE(shownWhileKey(ui, props));
    props->window()->close();
    EXPECT_FALSE(props->showStatus());

    // Closing the main window stores where the properties window stood.
    props->window()->move(300, 200);
    main->windowWillClose();
    const std::optional<QPointF> origin = ui.delegate()->mainConfig()->infoWindowOrigin();
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->toPoint(), props->window()->frameGeometry().topLeft());
    settle(ui);
}

TEST(ViewerContextMenu, ARightClickInTheViewerOffersOpenWithTheOtherApplications)
{
    (void)kNoSystemEntries;
    writeDesktopEntries();
    Fixture f;
    MainInterface ui;
    ui.launch({f.plainFile});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    activate(ui);
    MainWndController *main = ui.mainWndController();
    ASSERT_EQ(main->showMode(), ShowModeViewer);
    QMenu *menu = main->rightPopMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->curFileState() == 1; }));

    const QPoint at = ui.contentView()->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, ui.contentView()->mapToGlobal(at));
    QCoreApplication::sendEvent(ui.contentView(), &event);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QAction *openWith = menu->actions().first();
    ASSERT_TRUE(MainWndController::isOpenWithMenuItem(openWith));
    EXPECT_EQ(openWith->text(), QStringLiteral("Open With"));
    EXPECT_TRUE(openWith->isVisible());

    // Properties and print are enabled in the menu once the file is shown.
    for (QAction *a : menu->actions()) {
        const QString action = a->property("menuAction").toString();
        if (action == QLatin1String("propertiesMenuItemClicked:") || action == QLatin1String("printMenuItemClicked:")) {
            EXPECT_TRUE(a->isEnabled()) << action.toStdString();
        }
    }

    // Highlighting Open With lists the applications for the current file.
    menu->setActiveAction(openWith);
    auto *submenu = static_cast<OpenWithMenu *>(openWith->menu());
    QStringList titles;
    for (QAction *a : submenu->actions())
        if (!a->isSeparator() && a != submenu->otherItem())   // the chooser shows only where a portal offers it
            titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Gallery", "Paint Program"}));
    EXPECT_EQ(submenu->curFilePath(), f.plainFile);
    QTest::qWait(400);
    screenshot(menu, "viewer-context-menu", true);
    menu->hide();
    submenu->hide();

    // Outside the viewer nothing pops up.
    main->setShowMode(ShowModeStartBrowser);
    EXPECT_FALSE(main->popUpContextMenuWithEvent(QPoint(10, 10), ui.contentView()));
    settle(ui);
}
