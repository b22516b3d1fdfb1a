#pragma once
// The controller of the favorites (show mode 8). It owns the favorites
// collection for the life of the main window and follows the viewer's file
// notifications from its creation on, whatever the show mode. The favorites
// view itself is not built yet: the mode's commands are all disabled here.
#include "browser/favorites/FavoritesCollection.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavFavoriteFiles.h"

class FavoriteViewController : public MainModeController, public NavFavoriteFiles {
public:
    // store: where the favorites are kept between runs (none: in memory only).
    FavoriteViewController(MainWndController *mainWndController, UserDefaults *store);
    ~FavoriteViewController() override;

    // The factory MainWndController uses for mode 8.
    static std::unique_ptr<MainModeController> create(MainWndController *mainWndController);

    void registNotifications(bool regist);
    FavoritesCollection &collection() { return m_collection; }

    // MainModeController.
    bool canDoAction(MainActionType type) const override;

    // NavFavoriteFiles.
    bool isFavoriteFile(const ZBPathString &path) const override { return m_collection.isFavoriteFile(path); }
    qsizetype favoriteFileCount() const override { return m_collection.favoriteFileCount(); }
    void addFovoriteFile(const ZBPathString &path, const ZBFileImgBaseInfoPtr &imageBaseInfo,
                         const QImage &smallThumb) override
    {
        m_collection.addFovoriteFile(path, imageBaseInfo, smallThumb);
    }
    void removeFavoriteFile(const ZBPathString &path) override { m_collection.removeFavoriteFile(path); }
    std::optional<ZBPathString> getLastFavoriteFile() const override { return m_collection.getLastFavoriteFile(); }
    bool favoriteThumb(const ZBPathString &path, QImage *thumb, qint64 *orientationAngle) const override;

    void updateFavPhotoBoxUI();

private:
    MainWndController *m_mainWndController;
    FavoritesCollection m_collection;
};
