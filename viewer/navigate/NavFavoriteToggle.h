#pragma once
// The viewer's favorite toggle: adds the current file to the favorites (after
// a pending turn is saved) or removes it, with the snapshot that flies into
// or out of the toolbar's favorites box, and the box's refresh.
#include "foundation/ZBImage.h"
#include "foundation/ZBPathString.h"

#include <QPointer>
#include <QRectF>
#include <memory>

class FavFileSnapshotView;
class NavigateController;
class QWidget;
class ZBBlockRepeatTimer;

class NavFavoriteToggle {
public:
    explicit NavFavoriteToggle(NavigateController &controller);
    ~NavFavoriteToggle();
    NavFavoriteToggle(const NavFavoriteToggle &) = delete;
    NavFavoriteToggle &operator=(const NavFavoriteToggle &) = delete;

    // The favorite command (not while a held key steps).
    void favorCurFile();
    // Adds or removes the current file at once and starts the animation.
    void beginFavorCurFile();
    void stopAnimation();
    bool animationRunning() const;
    FavFileSnapshotView *animationView() const { return m_animationView; }

    // The toolbar's favorites box (may be null) and its refresh.
    void setFavoriteBinButton(QWidget *button) { m_btnFavoriteBin = button; }
    void updateFavPhotoBoxUI();
    QRectF favPhotoBoxFrameRectInWindow() const;
    void addFavoriteFile(const ZBPathString &path, const ZBImagePtr &thumb);

private:
    NavigateController &m_controller;
    QPointer<FavFileSnapshotView> m_animationView;
    std::unique_ptr<ZBBlockRepeatTimer> m_animationTimer;
    QPointer<QWidget> m_btnFavoriteBin;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
