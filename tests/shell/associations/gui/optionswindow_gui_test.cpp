// The preferences window and the default-viewer offer in the window the
// program opens, on a real display, with a desktop of our own: private XDG
// folders holding this program's desktop entry and another viewer.
#include "foundation/MainConfig.h"
#include "kit/ZBNormalCheckButton.h"
#include "kit/ZBNormalCustomButton.h"
#include "platform/DefaultHandlers.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/FileAssociateTipsViewController.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/OptionWindowController.h"
#include "shell/ZBMainWindow.h"
#include "shell/ZBMainWndContentView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QGuiApplication>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

QTemporaryDir &systemDataDirs()
{
    static QTemporaryDir dir;
    return dir;
}
const bool systemDirsSet = [] {
    if (QFileInfo(QStringLiteral("/usr/share/mime")).isDir())
        QFile::link(QStringLiteral("/usr/share/mime"), systemDataDirs().path() + QStringLiteral("/mime"));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(systemDataDirs().path()));
    return true;
}();

void writeEntry(const QString &folder, const QString &id, const QString &mime)
{
    QDir().mkpath(folder);
    QFile f(folder + QLatin1Char('/') + id);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true %U\nMimeType=%2\n").arg(id, mime).toUtf8());
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty() || !window)
        return;
    QDir().mkpath(dir);
    QTest::qWait(200);
    window->grab().save(dir + "/" + name + ".png");
}

QAction *menuAction(QMenuBar *bar, const QString &title)
{
    for (QAction *top : bar->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (a->text() == title)
                    return a;
    return nullptr;
}

void click(QWidget *w)
{
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
}

class OptionsWindowOnTheDesktop : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(systemDirsSet);
        const QString apps = systemDataDirs().path() + QStringLiteral("/applications");
        writeEntry(apps, "vitrine.desktop", "image/jpeg;image/png;image/gif;image/tiff;image/bmp;image/webp;");
        writeEntry(apps, "other-viewer.desktop", "image/jpeg;image/png;");
        ASSERT_EQ(QProcess::execute(QStringLiteral("update-desktop-database"), {apps}), 0);
        QFile f(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\nimage/jpeg=other-viewer.desktop\nimage/png=vitrine.desktop\n");
    }
    static QString mimeapps() { return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/mimeapps.list"); }
};

// Preferences from the menu bar: each page, the association rows read from
// the desktop (PNG is ours, JPEG is not), a no-change OK that leaves the
// desktop's associations byte for byte, then a change written through Apply.
TEST_F(OptionsWindowOnTheDesktop, PreferencesFromTheMenuEditsAndSaves)
{
    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainConfig *config = ui.delegate()->mainConfig();
    config->setDefaultViewerConfigured(true);

    QAction *preferences = menuAction(ui.window()->menuBar(), Resources::string("IDS_MENU_Preferences"));
    if (!preferences)
        preferences = menuAction(ui.mainWndController()->menuBar(), Resources::string("IDS_MENU_Preferences"));
    ASSERT_NE(preferences, nullptr);
    ASSERT_TRUE(preferences->isEnabled());
    preferences->trigger();
    OptionWindowController *options = ui.mainWndController()->optionWindowController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options->optionWindow()));
    EXPECT_FALSE(options->btnApply()->isEnabled());

    // The page icons line up: each drawn part centred at one size.
    for (OptionTabType tab : {1, 2, 3}) {
        QToolButton *item = options->toolbarButton(tab);
        const QImage icon = item->icon().pixmap(item->iconSize()).toImage();
        QRect drawn;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x)
                if (qAlpha(icon.pixel(x, y)) > 16)
                    drawn |= QRect(x, y, 1, 1);
        ASSERT_FALSE(drawn.isEmpty()) << tab;
        const QPointF centre = QRectF(drawn).center() / icon.devicePixelRatio();
        EXPECT_NEAR(centre.x(), item->iconSize().width() / 2.0, 1.5) << tab;
        EXPECT_NEAR(centre.y(), item->iconSize().height() / 2.0, 1.5) << tab;
        EXPECT_GE(std::max(drawn.width(), drawn.height()) / icon.devicePixelRatio(), item->iconSize().width() - 6) << tab;
    }
    // Pages from the toolbar.
    for (OptionTabType tab : {1, 2, 3}) {
        options->toolbarButton(tab)->click();
        QCoreApplication::processEvents();
        EXPECT_TRUE(options->pageView(tab)->isVisible()) << tab;
        screenshot(options->optionWindow(), QStringLiteral("options-page-%1").arg(tab));
    }
    EXPECT_EQ(config->curOptionTabType(), 3);

    // Rows: JPEG (0) is the other viewer's, PNG (1) ours.
    const QList<ZBNormalCheckButton *> rows = options->associationRowButtons();
    ASSERT_GE(rows.size(), 2);
    EXPECT_EQ(rows.at(0)->state(), 0);
    EXPECT_EQ(rows.at(1)->state(), 1);

    const QByteArray before = readAll(mimeapps());
    QSignalSpy posted(options, &OptionWindowController::didChangeOptionSetting);
    options->btnOK()->click();
    EXPECT_FALSE(options->isVisible());
    EXPECT_EQ(readAll(mimeapps()), before);
    EXPECT_EQ(posted.count(), 0);

    // Again: take JPEG through its row and switch zoom animation off; Apply.
    preferences->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options->optionWindow()));
    click(options->associationRowButtons().at(0));
    EXPECT_EQ(options->associationRowButtons().at(0)->state(), 1);
    options->toolbarButton(1)->click();
    const bool animated = config->animationZoom();
    click(options->chkEnableAnimationZoom());
    EXPECT_TRUE(options->btnApply()->isEnabled());
    options->btnApply()->click();
    EXPECT_FALSE(options->btnApply()->isEnabled());
    EXPECT_EQ(posted.count(), 1);
    EXPECT_EQ(config->animationZoom(), !animated);
    EXPECT_EQ(DefaultHandlers::defaultHandler("image/jpeg"), "vitrine.desktop");
    EXPECT_EQ(config->prevAssociatedApps().value("image/jpeg").toString(), "other-viewer.desktop");

    // Esc closes like Cancel: an unsaved edit is dropped.
    click(options->chkKeepZoomRatio());
    EXPECT_TRUE(options->btnApply()->isEnabled());
    QTest::keyClick(options->optionWindow(), Qt::Key_Escape);
    EXPECT_FALSE(options->isVisible());
    const bool keep = config->keepZoomScale();
    preferences->trigger();
    EXPECT_EQ(options->chkKeepZoomRatio()->state(), keep ? 1 : 0);
    EXPECT_FALSE(options->btnApply()->isEnabled());
    options->btnCancel()->click();
}

// The offer across the top of the window when the program is installed and
// the question was never answered; Configure opens the association page with
// every row checked and Apply enabled, and the offer never returns.
TEST_F(OptionsWindowOnTheDesktop, TheDefaultViewerOfferAndItsConfigureAnswer)
{
    {
        // JPEG is another viewer's (an earlier test may have made every type ours).
        QFile f(mimeapps());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\nimage/jpeg=other-viewer.desktop\nimage/png=vitrine.desktop\n");
    }
    MainInterface ui;
    ui.delegate()->mainConfig()->setDefaultViewerConfigured(false);
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    FileAssociateTipsViewController *tip = ui.mainWndController()->fileAssociateTipsViewController();
    ASSERT_NE(tip, nullptr);
    ASSERT_TRUE(tip->isShown());
    EXPECT_EQ(tip->view()->width(), tip->parentView()->width());
    EXPECT_EQ(tip->view()->y(), 0);
    screenshot(ui.window(), QStringLiteral("file-association-tip"));

    // Showing again changes nothing.
    tip->show(true);
    EXPECT_EQ(tip->parentView()->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).count(tip->view()), 1);

    click(tip->btnConfig());
    EXPECT_FALSE(tip->isShown());
    EXPECT_TRUE(ui.delegate()->mainConfig()->defaultViewerConfigured());
    OptionWindowController *options = ui.mainWndController()->optionWindowController();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(options->optionWindow()));
    EXPECT_TRUE(options->pageView(3)->isVisible());
    for (ZBNormalCheckButton *row : options->associationRowButtons())
        EXPECT_EQ(row->state(), 1);
    EXPECT_TRUE(options->btnApply()->isEnabled());
    // Cancel associates nothing.
    const QByteArray before = readAll(mimeapps());
    options->btnCancel()->click();
    EXPECT_EQ(readAll(mimeapps()), before);
    ui.mainWndController()->checkAndShowFileAssociateTips();
    EXPECT_FALSE(tip->isShown());
}

// Already the default viewer of every type it can take: no offer to become it.
TEST_F(OptionsWindowOnTheDesktop, NoOfferWhenAlreadyTheDefaultOfEveryType)
{
    const QByteArray saved = readAll(mimeapps());
    {
        QFile f(mimeapps());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Default Applications]\nimage/jpeg=vitrine.desktop\nimage/png=vitrine.desktop\n"
                "image/gif=vitrine.desktop\nimage/tiff=vitrine.desktop\nimage/bmp=vitrine.desktop\n"
                "image/webp=vitrine.desktop\n");
    }
    {
        MainInterface ui;
        ui.delegate()->mainConfig()->setDefaultViewerConfigured(false);
        ui.launch({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        FileAssociateTipsViewController *tip = ui.mainWndController()->fileAssociateTipsViewController();
        EXPECT_TRUE(!tip || !tip->isShown());
    }
    QFile f(mimeapps());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(saved);
}

} // namespace

// A program the desktop does not know (no installed desktop entry under its
// name): the association rows are shown disabled with one line saying why,
// and applying the offer to associate every type ends in an alert with the
// reason while the rows show what the desktop holds.
TEST_F(OptionsWindowOnTheDesktop, AProgramTheDesktopDoesNotKnowCannotClaimTypesAndIsToldWhy)
{
    const QString savedName = QGuiApplication::desktopFileName();
    QGuiApplication::setDesktopFileName(QStringLiteral("vitrine-not-installed"));
    {
        MainInterface ui;
        ui.launch({});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
        ui.delegate()->mainConfig()->setDefaultViewerConfigured(true);
        ui.mainWndController()->showOptionWindowWithTabType(3, true);
        OptionWindowController *options = ui.mainWndController()->optionWindowController();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(options->optionWindow()));
        const QList<ZBNormalCheckButton *> rows = options->associationRowButtons();
        ASSERT_GE(rows.size(), 2);
        for (ZBNormalCheckButton *row : rows)
            EXPECT_FALSE(row->isEnabled());
        bool noted = false;
        for (QLabel *label : options->pageView(3)->findChildren<QLabel *>())
            noted = noted || (label->isVisible() && label->text() == Resources::string("IDS_FileAssociationNotInstalled"));
        EXPECT_TRUE(noted);
        screenshot(options->optionWindow(), QStringLiteral("options-not-installed"));

        ASSERT_TRUE(options->btnApply()->isEnabled());
        options->btnApply()->click();
        QMessageBox *alert = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            alert = options->optionWindow()->findChild<QMessageBox *>();
            return alert && alert->isVisible();
        }, 5000));
        EXPECT_EQ(alert->text(), Resources::string("IDS_FileAssociationFailed"));
        EXPECT_FALSE(alert->informativeText().isEmpty());
        // Nothing claimed: the rows are the desktop's answer, not the request.
        for (ZBNormalCheckButton *row : options->associationRowButtons())
            EXPECT_EQ(row->state(), 0);
        EXPECT_NE(DefaultHandlers::defaultHandler("image/jpeg"), "vitrine-not-installed.desktop");
        alert->buttons().first()->click();
        options->btnCancel()->click();
    }
    QGuiApplication::setDesktopFileName(savedName);
}
