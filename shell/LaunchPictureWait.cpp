/*
 * Holds back a callback until the image view has something to show or a time limit passes. When
 * there is something to wait for, run ties a notification observer and a one-shot timer to one
 * shared Waiting record. Whichever fires first calls finish, which cancels both and runs the
 * callback.
 */
#include "shell/LaunchPictureWait.h"

#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/render/ZBOpenGLView.h"

#include <QPointer>

namespace {

struct Waiting {
    std::function<void()> then;
    Clock::TimerId timer = 0;
    NotificationCenter::ObserverId observer = 0;

    void finish()
    {
        if (!then)
            return;
        // The callback is taken out before anything else happens, so a second finish, even one
        // made from inside the callback, returns at the test above.
        std::function<void()> run = std::move(then);
        then = nullptr;
        NotificationCenter::defaultCenter().removeObserver(observer);
        Clock::current().stopTimer(timer);
        run();
    }
};

} // namespace

bool LaunchPictureWait::viewHoldsPicture(const ZBOpenGLView *view)
{
    return view->imageByImageMode(ZBOpenGLView::ImageModeNormal) || view->imageByImageMode(ZBOpenGLView::ImageModeBadFile);
}

void LaunchPictureWait::run(NavigateController *navigate, ZBOpenGLView *view, double boundSeconds,
                            std::function<void()> then)
{
    if (!navigate || !view || !navigate->curFilePath() || viewHoldsPicture(view)) {
        then();
        return;
    }
    auto waiting = std::make_shared<Waiting>();
    waiting->then = std::move(then);
    QPointer<ZBOpenGLView> guardView(view);
    waiting->observer = NotificationCenter::defaultCenter().addObserver(
        waiting.get(), QStringLiteral("didCurFileImageUpdated"), navigate, [waiting, guardView](const Notification &) {
            const std::shared_ptr<Waiting> keep = waiting;   // finishing drops this observer
            // A view destroyed in the meantime also ends the wait, as no picture can reach it any
            // more.
            if (!guardView || viewHoldsPicture(guardView))
                keep->finish();
        });
    waiting->timer = Clock::current().startTimer(boundSeconds, false, [waiting] {
        // Stopping the timer may destroy this lambda and the reference it holds; the copy keeps
        // the record alive until finish returns.
        const std::shared_ptr<Waiting> keep = waiting;
        keep->finish();
    });
}
