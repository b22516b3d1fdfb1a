/*
 * Takes the current file into edit mode in two stages. The first editCurFile starts a save-session
 * job that renders the picture; when that succeeds, the second overload, run later from the main
 * loop, gives the target its own copy and switches the mode. switchToEdit changes the mode without
 * handing over an image. The callbacks hold a weak reference to m_alive, since they can run after
 * this object is gone.
 */
#include "viewer/navigate/NavEditHandoff.h"

#include "foundation/ZBPerformSelectorWrapper.h"
#include "platform/Resources.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavEditTarget.h"
#include "viewer/navigate/NavImageView.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/save/NavigateSaveFileSession.h"

namespace {
NavHost *navHost() { return NavHost::installed(); }
} // namespace

NavEditHandoff::NavEditHandoff(NavigateController *navigate) : m_navigate(navigate) {}

NavEditHandoff::~NavEditHandoff() { *m_alive = false; }

void NavEditHandoff::editCurFile(NavEditTarget *target)
{
    if (!m_navigate || !target || !m_navigate->canDoAction(MainActionTypeEditCurFile))
        return;
    m_navigate->abortScrollSession();
    if (NavImageView *view = m_navigate->openGLView())
        view->endRotate();
    const ZBNavFileInfoPtr file = m_navigate->curFileInfo();
    if (!file)
        return;
    // Without a view there is no pending turn to apply, so the angle is zero.
    const ZBImageRotateAngle turn = m_navigate->openGLView() ? m_navigate->openGLView()->angleRotate()
                                                             : ZBImageRotateAngle::zeroAngle();
    // A render-only job of the save session: the full-size image with its
    // orientation and the pending turn applied, handed back, nothing written.
    std::weak_ptr<bool> alive = m_alive;
    m_navigate->navigateSaveFileSession().beginSaveFile(
        file, turn, std::nullopt, std::nullopt, true,
        [this, alive] {
            if (!alive.expired())
                m_navigate->showJobStatus(Resources::string(QStringLiteral("IDS_PreparingData")), true);
        },
        [this, alive, target](int result, const QImage &image, const QString &) {
            if (alive.expired())
                return;
            m_navigate->hideJobStatus();
            // A failed job or an empty image ends here, with the status already hidden and the
            // mode unchanged.
            if (result != 0 || image.isNull())
                return;
            // On the next turn of the main loop, as the bubble goes.
            std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                [this, alive, image, target] {
                    // Tested again because the object may be destroyed between the job's end and
                    // this later call.
                    if (!alive.expired())
                        editCurFile(image, target);
                },
                0);
        });
}

void NavEditHandoff::editCurFile(const QImage &image, NavEditTarget *target)
{
    // The command is checked a second time, since the viewer's state may have changed while the
    // image was being rendered.
    if (!m_navigate || !m_navigate->canDoAction(MainActionTypeEditCurFile))
        return;
    m_navigate->abortScrollSession();
    if (NavImageView *view = m_navigate->openGLView())
        view->endRotate();
    if (image.isNull() || !target)
        return;
    QImage copy = image.copy();   // edit mode's own pixels
    // The target gets its image before the mode changes, so edit mode does not open without it.
    target->setEditImage(copy);
    if (NavHost *main = navHost())
        main->setShowMode(ShowModeEdit);
}

void NavEditHandoff::switchToEdit()
{
    if (!m_navigate || !m_navigate->canDoAction(MainActionTypeSwitchToEdit))
        return;
    m_navigate->abortScrollSession();
    if (NavHost *main = navHost())
        main->setShowMode(ShowModeEdit);
}
