#include "browser/favorites/FavoriteViewController.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "viewer/navigate/NavigateController.h"

FavoriteViewController::FavoriteViewController(MainWndController *mainWndController, UserDefaults *store)
    : m_mainWndController(mainWndController), m_collection(this, store)
{
    FavoritesCollection::Hooks hooks;
    hooks.favoritesViewShown = [this] {
        return m_mainWndController && m_mainWndController->showMode() == ShowModeFavorites;
    };
    hooks.afterRemoveInView = [this] {
        // Without favorites there is nothing left to show: back to the viewer.
        if (m_mainWndController && m_collection.favoriteFileCount() == 0)
            m_mainWndController->setShowMode(ShowModeViewer);
    };
    hooks.updateFavPhotoBoxUI = [this] { updateFavPhotoBoxUI(); };
    m_collection.setHooks(std::move(hooks));
    m_collection.restore();
    registNotifications(true);
}

FavoriteViewController::~FavoriteViewController() { registNotifications(false); }

std::unique_ptr<MainModeController> FavoriteViewController::create(MainWndController *mainWndController)
{
    return std::make_unique<FavoriteViewController>(mainWndController, &UserDefaults::standardUserDefaults());
}

void FavoriteViewController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.removeObserver(this);
    if (!regist)
        return;
    auto add = [&](const char *name, void (FavoritesCollection::*handler)(const Notification &)) {
        center.addObserver(this, QString::fromLatin1(name), nullptr,
                           [this, handler](const Notification &n) { (m_collection.*handler)(n); });
    };
    add("didLoadImage", &FavoritesCollection::didLoadImage);
    add("didUpdateSmallThumb", &FavoritesCollection::didUpdateSmallThumb);
    add("fileModified", &FavoritesCollection::didFileModified);
    add("filesDeleted", &FavoritesCollection::didFilesDeleted);
    add("filesBatchRenamed", &FavoritesCollection::didFilesBatchRenamed);
}

bool FavoriteViewController::canDoAction(MainActionType type) const
{
    (void)type;
    return false;   // the favorites view and its commands come later
}

bool FavoriteViewController::favoriteThumb(const ZBPathString &path, QImage *thumb, qint64 *orientationAngle) const
{
    const FavImageBrowserItemPtr item = m_collection.favImageBrowserItemByFilePath(path);
    if (!item)
        return false;
    if (thumb)
        *thumb = item->smallThumb();
    if (orientationAngle) {
        const ZBFileImgBaseInfoPtr header = item->imgBaseInfo();
        *orientationAngle = header ? header->orientationAngle() : 0;
    }
    return true;
}

void FavoriteViewController::updateFavPhotoBoxUI()
{
    if (m_mainWndController) {
        if (NavigateController *nav = m_mainWndController->navigateController())
            nav->updateFavPhotoBoxUI();
    }
}
