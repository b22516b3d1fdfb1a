// The viewer's side of crop mode: the pending turn it hands over and the
// command that switches to crop mode.
#include "shell/MainWndController.h"
#include "viewer/navigate/NavImageView.h"
#include "viewer/navigate/NavigateController.h"

ZBImageRotateAngle NavigateController::angleRotate() const
{
    return m_view ? m_view->angleRotate() : ZBImageRotateAngle::zeroAngle();
}

void NavigateController::cropCurFile()
{
    if (!canDoAction(9))
        return;
    abortScrollSession();
    if (m_view)
        m_view->endRotate();
    if (MainWndController *main = mainWndController())
        main->setShowMode(ShowModeCrop);
}
