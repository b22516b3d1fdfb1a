// The viewer's side of crop mode: the command that switches to it.
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavImageView.h"
#include "viewer/navigate/NavigateController.h"

void NavigateController::cropCurFile()
{
    if (!canDoAction(MainActionTypeCrop))
        return;
    abortScrollSession();
    if (m_view)
        m_view->endRotate();
    if (NavHost *main = navHost())
        main->setShowMode(ShowModeCrop);
}
