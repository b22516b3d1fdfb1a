// Files named on the command line that cannot be shown: each is refused with
// its reason (and its stderr line), and when a later launch hands over only
// such files the window comes up on the start screen with an alert.
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/LaunchFileCheck.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using LaunchFileCheck::Refused;

TEST(LaunchFiles, RefusedFilesAreReportedAndAllRefusedShowsTheAlert)
{
    QTemporaryDir dir;
    const QStringList images = navMakeJpegFolder(dir.filePath("photos"), 1, 64, 48);
    QFile text(dir.filePath("notes.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image\n");
    text.close();
    QDir().mkpath(dir.filePath("empty"));

    MainInterface ui;
    ui.launch({});
    ASSERT_TRUE(QTest::qWaitForWindowExposed(ui.window()));
    AppDelegate *delegate = ui.delegate();
    auto supported = [delegate](const QString &p) { return !delegate->firstSupportedFileInPaths({p}, false).isEmpty(); };

    struct Case { QString path; bool refused; Refused::Reason reason; };
    const Case cases[] = {
        {dir.filePath("missing.jpg"), true, Refused::NoSuchFile},
        {dir.filePath("notes.txt"), true, Refused::NotSupported},
        {dir.filePath("empty"), true, Refused::NotSupported},
        {images.first(), false, Refused::NoSuchFile},
        {dir.filePath("photos"), false, Refused::NoSuchFile},
    };
    for (const Case &c : cases) {
        const QList<Refused> r = LaunchFileCheck::refusedFiles({c.path}, supported);
        ASSERT_EQ(r.size(), c.refused ? 1 : 0) << c.path.toStdString();
        if (c.refused) {
            EXPECT_EQ(r.first().reason, c.reason) << c.path.toStdString();
        }
    }
    EXPECT_EQ(LaunchFileCheck::stderrLine({Refused::NoSuchFile, "a b.jpg"}), "vitrine: cannot open a b.jpg: no such file\n");
    EXPECT_EQ(LaunchFileCheck::stderrLine({Refused::NotSupported, "x.txt"}),
              "vitrine: cannot open x.txt: not a supported image\n");

    // Handed over by a second launch: none can be shown, the window says so.
    const int startMode = int(ui.mainWndController()->showMode());
    LaunchFileCheck::openHandedOverFiles(delegate, {dir.filePath("missing.jpg"), dir.filePath("notes.txt")});
    QMessageBox *alert = nullptr;
    EXPECT_TRUE(NavHarness::waitFor([&] {
        alert = ui.window()->findChild<QMessageBox *>(QStringLiteral("launchFilesRefused"));
        return alert && alert->isVisible();
    }, 5));
    if (alert) {
        EXPECT_TRUE(alert->informativeText().contains("missing.jpg"));
        EXPECT_TRUE(alert->informativeText().contains("notes.txt"));
        alert->close();
    }
    EXPECT_EQ(int(ui.mainWndController()->showMode()), startMode);

    // One file that can be shown among them: it opens, with no alert.
    LaunchFileCheck::openHandedOverFiles(delegate, {dir.filePath("missing.jpg"), images.first()});
    EXPECT_TRUE(NavHarness::waitFor([&] { return ui.mainWndController()->showMode() == ShowModeViewer; }, 10));
    QCoreApplication::processEvents();
    const QMessageBox *second = ui.window()->findChild<QMessageBox *>(QStringLiteral("launchFilesRefused"));
    EXPECT_TRUE(!second || !second->isVisible());
    delegate->operationQueue()->waitUntilAllOperationsAreFinished();
}

}
