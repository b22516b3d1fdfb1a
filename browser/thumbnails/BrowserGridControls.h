#pragma once
// What the thumbnail browser and the favorites do alike around their grid:
// the zoom slider and pinch zoom over a zoom value kept in the settings, the
// slideshow over the grid's files from the first selected one, and the Copy
// and Select All items of the grid's menu. Each controller owns one and
// answers the hooks from its own list and settings.
#include "foundation/ZBPathString.h"
#include "platform/Slideshow.h"
#include "kit/MainActionType.h"

#include <functional>

class Event;
class FavImageBrowserView;
class ZBThumbZoomSlider;

class BrowserGridControls : public SlideshowDataSource {
public:
    static constexpr int kSliderScale = 1000;   // slider steps per zoom unit

    struct Hooks {
        std::function<bool(MainActionType)> canDoAction;
        std::function<qsizetype()> fileCount;
        std::function<ZBPathString(qsizetype index)> fileAt;   // 0 <= index < fileCount()
        std::function<double()> storedZoom;
        std::function<void(double)> storeZoom;
        std::function<void()> zoomChanged;   // after a new zoom value is shown and kept
    };

    explicit BrowserGridControls(Hooks hooks) : m_hooks(std::move(hooks)) {}
    void attach(FavImageBrowserView *grid, ZBThumbZoomSlider *slider);

    // The stored value in the grid and on the slider (its range set), without
    // a change signal.
    void showStoredZoom();
    void zoomSliderDidChange(int sliderValue);
    // Shows the value in the grid (and on the slider) and keeps it.
    void updateThumbZoomValue(double value, bool updateZoomSlider);
    // A pinch: the stored value scaled by the magnification, within the zoom
    // range (FavoritesViewRules::pinchZoom).
    void magnify(const Event &event);

    void playSlideshow();
    qsizetype numberOfSlideshowItems() const override;
    QUrl slideshowItemAtIndex(qsizetype index) const override;
    QString nameOfSlideshowItemAtIndex(qsizetype index) const override;

    // The grid's "copy:" and "selectAll:" items, enabled by the command check.
    bool validateMenuItem(const QString &command, QString *title, bool *handled) const;

private:
    bool canDo(MainActionType type) const { return m_hooks.canDoAction && m_hooks.canDoAction(type); }

    Hooks m_hooks;
    FavImageBrowserView *m_grid = nullptr;
    ZBThumbZoomSlider *m_slider = nullptr;
};
