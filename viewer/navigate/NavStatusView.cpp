/*
 * Sets only the minimum width; NavigateController::setStatusView gives the bubble its background.
 */
#include "viewer/navigate/NavStatusView.h"

#include "kit/ZBNineSliceImageRep.h"

NavStatusView::NavStatusView(QWidget *parent) : ZBBkgrdImageTextView(parent)
{
    setMinWidth(60);
}
