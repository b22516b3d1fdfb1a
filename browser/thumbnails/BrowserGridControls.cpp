/*
 * Keeps three holders of one zoom value in step: the grid, the slider in whole steps, and the
 * owner's store reached through the hooks. Slider moves and pinches both end in
 * updateThumbZoomValue, which shows the value, stores it and then announces it. The slideshow
 * pulls its files through the same hooks. attach must come before the zoom and slideshow calls,
 * since they use the grid and slider pointers unchecked.
 */
#include "browser/thumbnails/BrowserGridControls.h"

#include "browser/favorites/FavoritesViewRules.h"
#include "browser/thumbnails/FavImageBrowserView.h"
#include "kit/ZBThumbZoomSlider.h"
#include "platform/Event.h"

#include <QFileInfo>
#include <QSignalBlocker>

#include <cmath>

void BrowserGridControls::attach(FavImageBrowserView *grid, ZBThumbZoomSlider *slider)
{
    m_grid = grid;
    m_slider = slider;
}

void BrowserGridControls::showStoredZoom()
{
    const double zoom = m_hooks.storedZoom();
    // Setting the range can clamp the slider's old value and emit a change, which could then be
    // stored over the zoom being shown; signals stay blocked until the function returns.
    const QSignalBlocker block(m_slider);
    m_slider->setRange(int(FavoritesViewRules::kMinZoom * kSliderScale), int(FavoritesViewRules::kMaxZoom * kSliderScale));
    m_slider->setValue(int(std::lround(zoom * kSliderScale)));
    m_grid->setZoomValue(zoom);
}

void BrowserGridControls::zoomSliderDidChange(int sliderValue)
{
    // The slider already stands at this value, so it is not set again; step 750 becomes zoom 0.75.
    updateThumbZoomValue(double(sliderValue) / kSliderScale, false);
}

void BrowserGridControls::updateThumbZoomValue(double value, bool updateZoomSlider)
{
    m_grid->setZoomValue(float(value));
    if (updateZoomSlider) {
        const QSignalBlocker block(m_slider);
        // Rounding keeps a product that falls just below a whole step from dropping to the step
        // beneath it.
        m_slider->setValue(int(std::lround(value * kSliderScale)));
    }
    if (m_hooks.storeZoom)
        m_hooks.storeZoom(value);
    if (m_hooks.zoomChanged)
        m_hooks.zoomChanged();
}

void BrowserGridControls::magnify(const Event &event)
{
    // Scaling starts from the stored zoom, so successive pinch events build on what the previous
    // one stored.
    updateThumbZoomValue(FavoritesViewRules::pinchZoom(m_hooks.storedZoom(), event.magnification()), true);
}

void BrowserGridControls::playSlideshow()
{
    if (!canDo(MainActionTypeSlideshow))
        return;
    const QList<qsizetype> selected = m_grid->selectionIndexes();
    const qsizetype start = selected.isEmpty() ? 0 : selected.first();
    Slideshow &show = Slideshow::sharedSlideshow();
    show.setAutoPlayDelay(1.5);
    show.runSlideshowWithDataSource(this, SlideshowModeImages,
                                    {{SlideshowModeOptionStartPaused, false},
                                     {SlideshowModeOptionStartIndex, start},
                                     {SlideshowModeOptionWrapAround, true}});
}

qsizetype BrowserGridControls::numberOfSlideshowItems() const { return m_hooks.fileCount(); }

QUrl BrowserGridControls::slideshowItemAtIndex(qsizetype index) const
{
    // An index outside the list gives an empty URL, which also keeps fileAt within its stated
    // range.
    return index >= 0 && index < m_hooks.fileCount() ? ZBPathString::fileURLWithPath(m_hooks.fileAt(index).path())
                                                     : QUrl();
}

QString BrowserGridControls::nameOfSlideshowItemAtIndex(qsizetype index) const
{
    return QFileInfo(ZBPathString::pathWithFileURL(slideshowItemAtIndex(index))).fileName();
}

bool BrowserGridControls::validateMenuItem(const QString &command, QString *title, bool *handled) const
{
    return FavImageBrowserViewDelegate::validateCopyAndSelectAll(command, title, handled,
                                                                 [this](int t) { return canDo(MainActionType(t)); });
}
