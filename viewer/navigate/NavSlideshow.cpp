/*
 * Feeds the shared slideshow from the controller's file list and starts it once the save check has
 * answered. The show asks for count, URL and name by index, and each answer reads the list as it
 * is at that moment. A save result that the switch does not name starts nothing.
 */
#include "viewer/navigate/NavSlideshow.h"

#include "viewer/navigate/NavigateController.h"
#include "viewer/save/SaveTypes.h"

// Stops the shared show only when this object feeds it; a show run from another source goes on.
NavSlideshow::~NavSlideshow()
{
    *m_alive = false;
    if (Slideshow::sharedSlideshow().dataSource() == this)
        Slideshow::sharedSlideshow().stopSlideshow();
}

void NavSlideshow::play()
{
    if (!m_controller.canDoAction(MainActionTypeSlideshow))
        return;
    m_controller.abortScrollSession();
    if (NavImageView *view = m_controller.openGLView())
        view->endRotate();
    // The answer may come after this object is gone; the weak pointer has expired by then and the
    // callback does nothing.
    std::weak_ptr<bool> alive = m_alive;
    m_controller.checkAndSaveCurFile(true, false, [this, alive](int result) {
        if (alive.expired())
            return;
        switch (result) {
        case CheckAndSaveInPlaceFailed:
        case CheckAndSaveAlternate:
            // With these two results the view drops the turn, then the show starts as with the
            // others.
            if (NavImageView *view = m_controller.openGLView())
                view->resetRotateAngle();
            [[fallthrough]];
        case CheckAndSaveNothingPending:
        case CheckAndSaveSavedInPlace:
        case CheckAndSaveSavedAs: {
            Slideshow &show = Slideshow::sharedSlideshow();
            show.setAutoPlayDelay(1.5);
            show.runSlideshowWithDataSource(this, SlideshowModeImages,
                                            {{SlideshowModeOptionStartPaused, false},
                                             {SlideshowModeOptionStartIndex, qlonglong(m_controller.curFileIndex())},
                                             {SlideshowModeOptionWrapAround, true}});
            break;
        }
        default:
            break;
        }
    });
}

qsizetype NavSlideshow::numberOfSlideshowItems() const
{
    const NavSortFileInfoList *list = m_controller.navSortFileInfoList();
    return list ? list->count() : 0;
}

QUrl NavSlideshow::slideshowItemAtIndex(qsizetype index) const
{
    const NavSortFileInfoList *list = m_controller.navSortFileInfoList();
    // An index from before the list shrank gives an empty URL instead of reading past the end.
    if (!list || index < 0 || index >= list->count())
        return {};
    return list->sortedFilePaths().at(index).filePathURL();
}

QString NavSlideshow::nameOfSlideshowItemAtIndex(qsizetype index) const
{
    return ZBPathString::lastPathComponent(slideshowItemAtIndex(index).path());
}
