#pragma once
// The main window the program opens, with one folder of two 1200 x 900
// pictures (or one photo with an EXIF orientation), and the ways crop mode's
// tests drive it.
#include "editing/crop/CropViewController.h"
#include "platform/Event.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "shell/MainInterface.h"
#include "shell/MainWndController.h"
#include "shell/ZBMainWindow.h"
#include "support/NavTestSupport.h"
#include "support/SaveTestSupport.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>
#include <memory>

namespace cropwindow {

inline void screenshot(QWidget *window, const QString &name)
{
    const QString dir = qEnvironmentVariable("VITRINE_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(400);
    window->grab().save(dir + "/" + name + ".png");
}

struct CropWindow {
    QTemporaryDir dir;
    QStringList files;
    std::unique_ptr<MainInterface> ui;
    MainWndController *main = nullptr;
    NavigateController *nav = nullptr;

    void open() { launch(navMakeJpegFolder(dir.path(), 2, 1200, 900)); }
    // One 1200 x 900 photo of four coloured quadrants with that EXIF orientation.
    void openOriented(int orientation)
    {
        const QString path = dir.filePath(QStringLiteral("oriented.jpg"));
        ASSERT_TRUE(savetest::writeOrientedJpeg(path, 1200, 900, orientation));
        launch({path});
    }
    void launch(const QStringList &paths)
    {
        files = paths;
        ui = std::make_unique<MainInterface>();
        ui->window()->resize(1000, 760);
        ui->launch({files[0]});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(ui->window()));
        main = ui->mainWndController();
        nav = ui->navigateController();
        ASSERT_TRUE(NavHarness::waitFor([&] { return nav->curFileState() == 1; }));
    }
    ~CropWindow()
    {
        if (ui && ui->delegate())
            ui->delegate()->operationQueue()->waitUntilAllOperationsAreFinished();
        QCoreApplication::processEvents();
    }
    // Makes the window the key window; the display is shared, so ask again when another took it.
    bool makeKey()
    {
        for (int attempt = 0; attempt < 4; ++attempt) {
            ui->window()->raise();
            ui->window()->activateWindow();
            if (QTest::qWaitForWindowActive(ui->window(), 3000))
                return true;
        }
        return false;
    }
    CropViewController *crop() const { return static_cast<CropViewController *>(main->cropViewController()); }
    bool enterCrop()
    {
        if (!main->canDoAction(MainActionTypeCrop))
            return false;
        main->performMenuAction(QStringLiteral("cropMenuItemClicked:"));
        return main->showMode() == ShowModeCrop
               && NavHarness::waitFor([&] {
                      // The viewer's image view fades out over the crop view.
                      return !crop()->viewCropTrack()->cropTrackRect().isEmpty() && ui->openGLView()->isHidden();
                  });
    }
    bool key(Qt::Key k, Qt::KeyboardModifiers mods)
    {
        QKeyEvent down(QEvent::KeyPress, k, mods);
        return main->offerEventToEquivalentResponders(Event::fromQtEvent(&down, ui->window()->windowHandle()));
    }
    // Drags on the tracker from a point of its own (y up) by a travel in
    // points (y up), with mouse events delivered to the window as the
    // platform delivers them.
    void drag(const QPointF &from, const QPointF &travel)
    {
        ZBAreaTrackView *t = crop()->viewCropTrack();
        QWindow *window = ui->window()->windowHandle();
        const QPoint a = t->mapTo(ui->window(), QPoint(qRound(from.x()), qRound(t->height() - from.y())));
        const QPoint b = a + QPoint(qRound(travel.x()), -qRound(travel.y()));
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, a);
        for (int i = 1; i <= 5; ++i)
            QTest::mouseMove(window, a + (b - a) * i / 5, 10);
        QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, b, 10);
        QCoreApplication::processEvents();
    }
};

inline double ratio(const QRectF &r) { return r.width() / r.height(); }

}  // namespace cropwindow
