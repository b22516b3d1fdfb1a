// Print, share and desktop picture from the shipped main window: with
// recording stand-ins of xdg-email and gsettings first in PATH and a GNOME
// session named, the commands are offered and enabled, the share hands a
// private copy of the file to xdg-email as one argument, the desktop picture
// goes to gsettings by an argument vector, and print renders the current
// image for the print dialog.
#include "foundation/MainConfig.h"
#include "foundation/ZBPathTools.h"
#include "platform/Resources.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "output/OutputJobs.h"
#include "output/ShareCopySet.h"
#include "output/SharingService.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "viewer/navigate/NavOutputCommands.h"
#include "viewer/navigate/NavigateController.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMenuBar>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

QTemporaryDir &tools()
{
    static QTemporaryDir dir;
    return dir;
}

// Each stand-in writes its arguments, NUL-terminated, into <name>.args.
const bool kStandIns = [] {
    for (const char *name : {"xdg-email", "gsettings"}) {
        const QString script = tools().filePath(QString::fromLatin1(name));
        QFile f(script);
        f.open(QIODevice::WriteOnly);
        // A stand-in told to fail (a file "<name>.fail" beside it) says why, as xdg-email does.
        f.write("#!/bin/sh\nif [ -e \"$0.fail\" ]; then echo \"$(basename \"$0\"): no method available\" >&2; exit 3; fi\n"
                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done >> \"$0.args\"\n");
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    qputenv("PATH", tools().path().toLocal8Bit() + ":" + qgetenv("PATH"));
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    return true;
}();

QList<QByteArray> recorded(const char *name, int atLeast)
{
    const QString path = tools().filePath(QString::fromLatin1(name) + ".args");
    QList<QByteArray> args;
    NavHarness::waitFor([&] {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        args = f.readAll().split('\0');
        if (!args.isEmpty() && args.last().isEmpty())
            args.removeLast();
        return args.size() >= atLeast;
    }, 10);
    return args;
}

bool enabled(MainWndController *main, const char *action, bool *visible = nullptr)
{
    QAction probe;
    probe.setProperty("menuAction", QString::fromLatin1(action));
    const bool on = main->validateMenuItem(&probe);
    if (visible)
        *visible = probe.isVisible();
    return on;
}

}

TEST(ViewerOutputCommands, ShareDesktopPictureAndPrintFromTheShippedWindow)
{
    (void)kStandIns;
    QTemporaryDir dir;
    const QString name = QStringLiteral("-it's a \"photo\" $(touch pwned).jpg");
    const QString photo = dir.filePath(name);
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(photo, "JPEG"));

    MainInterface ui;
    ui.launch({photo});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    NavigateController *nav = ui.navigateController();
    ASSERT_EQ(main->showMode(), ShowModeViewer);
    ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 1; }));

    bool visible = false;
    EXPECT_TRUE(NavHarness::waitFor([&] { return enabled(main, "shareToEmailMenuItemClicked:", &visible); }));
    EXPECT_TRUE(visible);
    EXPECT_FALSE(enabled(main, "shareToTwitterMenuItemClicked:", &visible) && visible);
    EXPECT_FALSE(visible);   // a target that does not exist here is not offered
    EXPECT_TRUE(enabled(main, "printMenuItemClicked:"));
    EXPECT_TRUE(enabled(main, "setDesktopMenuItemClicked:", &visible));
    EXPECT_TRUE(visible);

    // Share by e-mail: a private copy, as one argument after --attach.
    main->performMenuAction(QStringLiteral("shareToEmailMenuItemClicked:"));
    const QList<QByteArray> mail = recorded("xdg-email", 2);
    ASSERT_EQ(mail.size(), 2);
    EXPECT_EQ(mail[0], "--attach");
    const QString copy = QString::fromLocal8Bit(mail[1]);
    EXPECT_TRUE(copy.endsWith("/-it_s a _photo_ $(touch pwned).jpg")) << qPrintable(copy);
    EXPECT_NE(copy, photo);
    EXPECT_TRUE(copy.startsWith(ShareCopySet::defaultRoot() + "/set-")) << qPrintable(copy);
    EXPECT_FALSE(QFile::exists(dir.filePath("pwned")));
    EXPECT_EQ(ui.delegate()->mainConfig()->curShareType(), 33);

    // Desktop picture: the file itself when it is on a local disk, else a copy in DesktopCache.
    main->performMenuAction(QStringLiteral("setDesktopMenuItemClicked:"));
    const QList<QByteArray> gs = recorded("gsettings", 8);
    ASSERT_GE(gs.size(), 4);
    EXPECT_EQ(gs[0], "set");
    EXPECT_EQ(gs[1], "org.gnome.desktop.background");
    EXPECT_EQ(gs[2], "picture-uri");
    const QString set = QUrl(QString::fromUtf8(gs[3])).toLocalFile();
    if (ZBPathTools::isFileOnLocalDisk(QUrl::fromLocalFile(photo)))
        EXPECT_EQ(set, photo);
    else
        EXPECT_TRUE(set.startsWith(ui.delegate()->temporaryDirectoryWithSubDir("DesktopCache")));

    // Print: the current image at full size goes to the print dialog.
    QImage printed;
    nav->outputCommands()->printImage = [&](const QImage &img) { printed = img; };
    main->performMenuAction(QStringLiteral("printMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return !printed.isNull(); }));
    EXPECT_EQ(printed.size(), QSize(60, 30));
    EXPECT_TRUE(nav->statusText().isEmpty());

    // With a pending turn: print renders it and leaves the file alone; the
    // desktop picture is a turned copy in DesktopCache.
    const QByteArray before = [&] {
        QFile f(photo);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    main->performMenuAction(QStringLiteral("rotateRightMenuItemClicked:"));
    printed = QImage();
    main->performMenuAction(QStringLiteral("printMenuItemClicked:"));
    ASSERT_TRUE(NavHarness::waitFor([&] { return !printed.isNull(); }));
    EXPECT_EQ(printed.size(), QSize(30, 60));
    EXPECT_TRUE(nav->openGLView()->angleRotate().isRotatedOrFlipped()) << "the turn stays pending";
    main->performMenuAction(QStringLiteral("setDesktopMenuItemClicked:"));
    const QList<QByteArray> turned = recorded("gsettings", 16);
    ASSERT_GE(turned.size(), 12);
    const QString copy2 = QUrl(QString::fromUtf8(turned[turned.size() / 2 + 3])).toLocalFile();
    EXPECT_TRUE(copy2.startsWith(ui.delegate()->temporaryDirectoryWithSubDir("DesktopCache"))) << qPrintable(copy2);
    EXPECT_EQ(QImage(copy2).size(), QSize(30, 60));
    QFile again(photo);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before) << "the file itself is never written";

    OutputJobs::waitUntilAllOperationsAreFinished();
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}

namespace {

QMessageBox *visibleAlert()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            return box;
    for (QWidget *top : QApplication::topLevelWidgets())
        for (QMessageBox *box : top->findChildren<QMessageBox *>())
            if (box->isVisible())
                return box;
    return nullptr;
}

QMenu *shareMenu(MainInterface &ui)
{
    for (QAction *a : ui.window()->menuBar()->actions())
        if (a->menu() && QString(a->text()).remove(QLatin1Char('&')) == Resources::string("IDS_MENU_Share"))
            return a->menu();
    return nullptr;
}

}

TEST(ViewerOutputCommands, AShareThatFailsSaysWhyAndTheShareMenuFollowsTheMailHandoff)
{
    (void)kStandIns;
    QTemporaryDir dir;
    const QString photo = dir.filePath("photo.jpg");
    QImage image(60, 30, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    ASSERT_TRUE(image.save(photo, "JPEG"));
    const QString xdgEmail = tools().filePath("xdg-email");

    MainInterface ui;
    ui.launch({photo});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    MainWndController *main = ui.mainWndController();
    ASSERT_TRUE(NavHarness::waitFor([&] { return ui.navigateController()->curFileState() == 1; }));
    QMenu *share = shareMenu(ui);
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(NavHarness::waitFor([&] { return enabled(main, "shareToEmailMenuItemClicked:"); }));
    EXPECT_TRUE(share->menuAction()->isVisible());

    // xdg-email cannot reach a mail program: an alert with its reason.
    QFile(xdgEmail + ".fail").open(QIODevice::WriteOnly);
    main->performMenuAction(QStringLiteral("shareToEmailMenuItemClicked:"));
    QMessageBox *alert = nullptr;
    ASSERT_TRUE(NavHarness::waitFor([&] { return (alert = visibleAlert()) != nullptr; }, 10));
    EXPECT_EQ(alert->text(), Resources::string("IDS_FailedShare"));
    EXPECT_TRUE(alert->informativeText().contains("xdg-email: no method available")) << qPrintable(alert->informativeText());
    alert->buttons().first()->click();
    QFile::remove(xdgEmail + ".fail");

    // The handoff goes away, then comes back: the Share menu follows.
    ASSERT_TRUE(QFile::rename(xdgEmail, xdgEmail + ".off"));
    EXPECT_TRUE(NavHarness::waitFor([&] {
        enabled(main, "shareToEmailMenuItemClicked:");   // validation asks, as a key press does
        return !share->menuAction()->isVisible();
    }, 10));
    ASSERT_TRUE(QFile::rename(xdgEmail + ".off", xdgEmail));
    EXPECT_TRUE(NavHarness::waitFor([&] {
        enabled(main, "shareToEmailMenuItemClicked:");
        return share->menuAction()->isVisible();
    }, 10));

    OutputJobs::waitUntilAllOperationsAreFinished();
    ui.delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
    QCoreApplication::processEvents();
}
