#pragma once
// The controller of the favorites (show mode 8). It owns the favorites
// collection for the life of the main window and follows the viewer's file
// notifications from its creation on, whatever the show mode. Its view lies
// over the viewer: a grid of the favorites on a dark translucent layer with a
// toolbar of its own (batch and share menus, export, slideshow, zoom). The
// favorites are reordered by dragging, removed with the button shown over
// the favorite under the pointer, and Esc goes back to the viewer. The
// commands of mode 8 act on the selected favorites, or on all of them.
#include "browser/favorites/FavoriteIntroTipsViewController.h"
#include "browser/favorites/FavoritesCollection.h"
#include "browser/thumbnails/FavImageBrowserView.h"
#include "kit/ZBButton.h"
#include "kit/ZBPopMenuView.h"
#include "platform/Slideshow.h"
#include "viewer/navigate/NavHost.h"
#include "kit/ZBEquivalentResponder.h"
#include "viewer/navigate/NavFavoriteFiles.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class FavFileCopyProcessController;
class FavoritePrintJob;
class ZBEventMonitor;
class ZBFadeShowProxy;
class ZBPopMenuViewController;
class ZBThumbZoomSlider;
class BrowserGridControls;
class QMenu;

// The remove button over the favorite under the pointer; itemIndex is the
// position it removes (-1 while it covers none).
class FavRemoveItemButton : public ZBButton {
    Q_OBJECT
public:
    explicit FavRemoveItemButton(QWidget *parent = nullptr) : ZBButton(parent) {}
    qsizetype itemIndex() const { return m_itemIndex; }
    void setItemIndex(qsizetype index) { m_itemIndex = index; }

private:
    qsizetype m_itemIndex = -1;
};

class FavoriteViewController : public QObject,
                               public MainModeController,
                               public NavFavoriteFiles,
                               public ZBEquivalentResponder,
                               public FavImageBrowserViewDelegate,
                               public ImageBrowserDataSource,
                               public SlideshowDataSource,
                               public ZBButtonDelegate,
                               public ZBPopMenuViewDelegate,
                               public FavoriteIntroTipsViewControllerDelegate {
    Q_OBJECT
public:
    // store: where the favorites are kept between runs (none: in memory only).
    explicit FavoriteViewController(NavHost *host);
    ~FavoriteViewController() override;

    // The factory the main window uses for mode 8.
    static std::unique_ptr<MainModeController> create(NavHost *host);

    void registNotifications(bool regist);
    FavoritesCollection &collection() { return m_collection; }

    // ---- modes
    void didChangeMainShowMode(const Notification &notification);

    // ---- commands
    bool canDoAction(MainActionType type) const override;
    void performMainAction(MainActionType type) override;
    // The favorites a command acts on: the selection, else all, in order.
    QList<FavImageBrowserItemPtr> selectedFavImageBrowserItems() const;
    void doShareForType(qint64 shareType);
    void playSlideshow();
    void doPrint();
    void doBatchForType(qint64 batchItemType);
    void doBatchRename();
    void doBatchResizeOrConvert(bool resize);
    void doCopy();
    void revealFilesInFinder();
    void removeFilesFromMyFavorites();
    void doSaveAs();
    void beginCopyFilesToDirectory(const QString &directory);
    void removeFavItem();

    // ---- zoom
    void zoomSliderDidChange(int sliderValue);
    void updateThumbZoomValue(double value, bool updateZoomSlider);
    bool performMagnifyEquivalent(const Event &event) override;
    bool performMouseMovedEquivalent(const Event &event) override;
    // The remove button for a pointer position in window coordinates (Qt's,
    // y down), on the next turn of the run loop.
    void updateItemRollOverViewByLocation(const QPointF &windowPoint, bool checkRollOverView);
    void updateItemRollOverViewNow(const QPointF &windowPoint, bool fullRefresh);

    // ---- pop-up menus (0 batch, 1 share)
    void showPopViewByButton(ZBButton *button, bool delay);
    void showHidePopMenuViewForType(int type, bool show, const QPointF &locationInWindow, bool delay);
    void updatePopMenuButtonState(int type);
    int popMenuTypeByPopMenuView(ZBPopMenuView *view) const;
    ZBPopMenuViewController *popMenuViewController(int type) const;
    bool popMenuViewPopup(int type) const { return type >= 0 && type < 2 && m_popMenuViewPopup[type]; }
    void buttonMouseEntered(ZBButton *button) override;
    void buttonMouseExited(ZBButton *button) override;
    void popMenuViewItemClicked(ZBPopMenuView *view, const QVariant &object, const QVariant &parent) override;
    void popMenuView(ZBPopMenuView *view, bool viewShowed) override;
    bool popMenuViewItemEnabled(ZBPopMenuView *view, const QVariant &object, const QVariant &parent) override;

    // ---- intro tip
    void showFavoriteIntroTips();
    void hideFavoriteIntroTips();
    bool curFavoriteIntroTipsShowStatus() const { return m_introTips && m_introTips->showStatus(); }
    void closeClickedOnFavoriteIntroTipsViewController(FavoriteIntroTipsViewController *) override;
    FavoriteIntroTipsViewController *favoriteIntroTipsViewController() const { return m_introTips.get(); }

    // ---- grid data source and delegate
    qsizetype numberOfItemsInImageBrowser(ImageBrowserView *view) override;
    ImageBrowserItemPtr imageBrowserItemAtIndex(ImageBrowserView *view, qsizetype index) override;
    bool imageBrowserAcceptsReorder(ImageBrowserView *) override { return true; }
    bool imageBrowserMoveItems(ImageBrowserView *view, const QList<qsizetype> &moved, qsizetype destination) override;
    // The grid's Delete and Backspace.
    void imageBrowserRemoveItemsAtIndexes(ImageBrowserView *, const QList<qsizetype> &indexes) override
    {
        m_collection.removeItemsAtIndexes(indexes);
    }
    void imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView *view, qsizetype index) override;
    bool respondsToExtraItemViewController() const override { return true; }
    std::shared_ptr<ZBImageBrowserExtraItemViewController>
    extraItemViewControllerForImageBrowserView(ZBImageBrowserView *view) override;
    bool imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *view, QPointF *leftTop,
                                              QPointF *rightBottom) override;
    bool imageBrowserViewCopy(FavImageBrowserView *view) override;
    bool imageBrowserViewValidateMenuItem(FavImageBrowserView *view, const QString &command, QString *title,
                                          bool *handled) override;
    // A right click on a favorite (selecting it unless it is selected) or on the grid.
    void imageBrowserCellWasRightClickedAtIndex(ImageBrowserView *view, qsizetype index, const QPoint &global) override;
    void imageBrowserBackgroundWasRightClicked(ImageBrowserView *view, const QPoint &global) override;
    // The context menu (copy, reveal, remove, export, print, slideshow), each
    // item enabled by canDoAction; only in mode 8 while the window takes commands.
    // exec false: built and validated but not run (tests look at it).
    QMenu *popUpContextMenuAt(const QPoint &globalPos, bool exec = true);

    // ---- slideshow over every favorite
    qsizetype numberOfSlideshowItems() const override;
    QUrl slideshowItemAtIndex(qsizetype index) const override;
    QString nameOfSlideshowItemAtIndex(qsizetype index) const override;

    // ---- NavFavoriteFiles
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

    // ---- views
    QWidget *view() const { return m_view; }
    QWidget *viewFavToolbar() const { return m_viewFavToolbar; }
    FavImageBrowserView *viewFavImageBrowser() const { return m_grid; }
    QWidget *viewItemRollOver() const { return m_viewItemRollOver; }
    FavRemoveItemButton *btnRemoveItem() const { return m_btnRemoveItem; }
    ZBButton *btnBatch() const { return m_btnBatch; }
    ZBButton *btnShareMore() const { return m_btnShareMore; }
    ZBButton *btnSaveAs() const { return m_btnSaveAs; }
    ZBButton *btnPlay() const { return m_btnPlay; }
    ZBThumbZoomSlider *slideZoomThumb() const { return m_slider; }
    FavFileCopyProcessController *favFileCopyProcessController() const { return m_copyController.get(); }
    FavoritePrintJob *printJob() const { return m_printJob; }

    // Tests answer the folder chooser of the export (empty: cancelled) and
    // the writability test of the chosen folder.
    static void setExportFolderChooserForTesting(std::function<QString(const QString &startFolder)> chooser);
    static void setFolderWritableCheckForTesting(std::function<bool(const QString &folder)> check);

private:
    void loadView();
    void enterView();
    void leaveView();
    QWidget *window() const;
    QPointF pointerInWindow() const;
    void handOffShare(const QList<FavImageBrowserItemPtr> &targets, qint64 shareType);

    NavHost *m_mainWndController;
    FavoritesCollection m_collection;

    QPointer<QWidget> m_view;
    QWidget *m_viewFavToolbar = nullptr;
    FavImageBrowserView *m_grid = nullptr;
    QWidget *m_viewItemRollOver = nullptr;
    FavRemoveItemButton *m_btnRemoveItem = nullptr;
    ZBButton *m_btnBatch = nullptr;
    ZBButton *m_btnShareMore = nullptr;
    ZBButton *m_btnSaveAs = nullptr;
    ZBButton *m_btnPlay = nullptr;
    ZBThumbZoomSlider *m_slider = nullptr;
    std::unique_ptr<BrowserGridControls> m_gridControls;
    std::unique_ptr<ZBFadeShowProxy> m_favoriteViewShowProxy;
    std::shared_ptr<ZBEventMonitor> m_eventMonitor;
    std::unique_ptr<FavFileCopyProcessController> m_copyController;
    std::unique_ptr<FavoriteIntroTipsViewController> m_introTips;
    std::unique_ptr<ZBPopMenuViewController> m_popMenuViewController[2];
    bool m_popMenuViewPopup[2] = {false, false};
    FavoritePrintJob *m_printJob = nullptr;
    QMenu *m_rightPopMenu = nullptr;
    bool m_registeredResponder = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
