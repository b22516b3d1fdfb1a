#pragma once
// The viewer's bottom toolbar: the strip (which also holds the photo bin)
// with its bar of buttons and zoom slider, the floating slideshow button and
// favorites box, and the two tips it shows (the one-time heart-button tip and
// the sandbox folder-access tip). It follows the viewer's state through its
// notifications, shows itself while the pointer is over it and fades out
// 1.8 s after the pointer left, and gives its place to the file-information
// line while it is hidden. Its buttons send the viewer's commands through the
// main window's command table, so a command that cannot run is disabled.
#include "foundation/ZBPathString.h"
#include "kit/ZBButton.h"
#include "kit/ZBFadeShowProxy.h"
#include "viewer/toolbar/SandboxAccessTipsViewController.h"
#include "output/ShareSelectWebsiteViewController.h"
#include "kit/ZBEquivalentResponder.h"
#include "viewer/toolbar/LoveIntroTipsViewController.h"
#include "kit/ZBPopMenuView.h"
#include "viewer/toolbar/NavToolbarUpdate.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class FavBinButton;
class NavHost;
class NavFileInfoView;
class NavigateController;
class QHBoxLayout;
class ZBPopMenuViewController;
class ZBThumbZoomSlider;
class ZBTiledImageView;
struct Notification;

// The photo bin as the toolbar hosts it.
class NavToolbarPhotoBin {
public:
    virtual ~NavToolbarPhotoBin() = default;
    virtual QWidget *view() const = 0;
    virtual void show(bool show) = 0;
    // The pitch of one item, 0 while not known.
    virtual double photoBinItemWidth() const = 0;
    virtual qsizetype wholeVisibleItemCountOfCurPage() const = 0;
    virtual void resetAllFiles() = 0;
};

// What the toolbar asks of the favorites collection (none: no favorites).
struct NavToolbarFavorites {
    std::function<qsizetype()> favoriteFileCount = [] { return qsizetype(0); };
    // The last favorite's small thumbnail (null while it has none) and display angle; false without favorites.
    std::function<bool(QImage *thumb, qint64 *angle)> lastFavoriteThumb = [](QImage *, qint64 *) { return false; };
    std::function<bool(const ZBPathString &path)> isFavoriteFile = [](const ZBPathString &) { return false; };
};

class NavToolbarController : public QObject,
                             public ZBEquivalentResponder,
                             public ZBButtonDelegate,
                             public ZBFadeShowProxyDelegate,
                             public SandboxAccessTipsViewControllerDelegate,
                             public LoveIntroTipsViewControllerDelegate,
                             public ZBPopMenuViewDelegate {
    Q_OBJECT
public:
    // Builds the toolbar's views over the viewer: children of contentView,
    // above the image view (whose notifications it follows).
    NavToolbarController(NavigateController *navigate, QWidget *contentView, QWidget *openGLView,
                         NavFileInfoView *fileInfoView);
    ~NavToolbarController() override;

    void awakeFromNib();
    void registNotifications(bool regist);

    // ---- Parts the window gives it
    void setPhotoBin(NavToolbarPhotoBin *photoBin);
    NavToolbarPhotoBin *photoBinViewController() const { return m_photoBin; }
    NavToolbarFavorites &favorites() { return m_favorites; }
    // Defaults: the main window's command table, and the pointer's place.
    void setCanDoAction(std::function<bool(qint64)> canDo) { m_canDoAction = std::move(canDo); }
    void setPointerLocationSource(std::function<QPointF()> source) { m_pointerSource = std::move(source); }
    // The share targets this desktop offers, in menu order (none: the share button stays disabled).
    void setAvailableShareTypes(std::function<QList<qint64>()> types) { m_availableShareTypes = std::move(types); }
    // The show mode read for show-mode dependent decisions (default: the main window's).
    void setShowModeSource(std::function<qint64()> source) { m_showModeSource = std::move(source); }

    // ---- Buttons and commands
    void updateUI(qint64 mask);
    void updateZoomSlider();
    void updateFavPhotoBoxUI() { updateUI(ToolbarUpdateFavoritesBox); }
    void zoomSliderDidChange();
    void switchPhotoBin();
    void showPhotoBin(bool show);
    void updatePhotoBinUIState();
    qsizetype photoBinMaxVisibleItemCount();
    qsizetype photoBinWholeVisibleItemCountOfCurPage() const;
    void resetPhotoBinFiles();
    void buttonMouseDown(ZBButton *button) override;
    void buttonMouseUp(ZBButton *button) override;
    void buttonMouseEntered(ZBButton *button) override;
    void buttonMouseExited(ZBButton *button) override;

    // ---- The share menu (pop-menu type 1; type 0, an edit menu, has no control)
    void showPopViewByButton(ZBButton *button, bool delay);
    void showHidePopMenuViewForType(qint64 type, bool show, const QPointF &locationInWindow, bool delay);
    void updatePopMenuButtonState(qint64 type);
    void doShareForType(qint64 shareType);
    bool shareMenuShowing() const { return m_shareMenuShowing; }
    ZBPopMenuViewController *shareMenuViewController() const { return m_shareMenuController.get(); }
    void popMenuViewItemClicked(ZBPopMenuView *menu, const QVariant &representedObject,
                                const QVariant &parentPepresentedObject) override;
    void popMenuView(ZBPopMenuView *menu, bool viewShowed) override;
    bool popMenuViewItemEnabled(ZBPopMenuView *menu, const QVariant &representedObject,
                                const QVariant &parentPepresentedObject) override;

    // ---- Showing and hiding
    void didChangeMainShowMode(qint64 oldMode, qint64 newMode);
    bool hitTestOnToolbar(const QPointF &windowPoint, bool *needAutoHide) const
    {
        return hitTestOnToolbar(windowPoint, false, needAutoHide);
    }
    bool hitTestOnToolbar(const QPointF &windowPoint, bool ignoreToolbarHidden, bool *needAutoHide) const;
    void updateToolbarShowStatus(bool show, bool autoHide);
    void hideToolbarWithDelay(bool delay);
    bool shouldShowToolbarByLocationInWindow(const QPointF &windowPoint, bool *needAutoHide) const
    {
        return shouldShowToolbarByLocationInWindow(windowPoint, false, needAutoHide);
    }
    bool shouldShowToolbarByLocationInWindow(const QPointF &windowPoint, bool ignoreToolbarHidden,
                                             bool *needAutoHide) const;
    void updateToolbarShowStatusByLocationInWindow(const QPointF &windowPoint);
    bool performMouseMovedEquivalent(const Event &event) override;
    // F6 moves the keyboard focus from the image to the toolbar and back.
    bool performKeyDownEquivalent(const Event &event) override;
    // The controls the keyboard reaches (Tab, F6), in their order on screen.
    // None takes the focus on a click: the image keeps the keys.
    QList<QWidget *> keyboardControls() const;
    void didAutoHideCursor();
    void beginAniFavorFile(bool adding);
    void endAniFavorFile(bool adding);
    void showToolbarByCurMouseLocation();
    void beginShowFadeShowProxy(ZBFadeShowProxy *proxy, bool animation) override;
    void beginHideFadeShowProxy(ZBFadeShowProxy *proxy, bool animation) override;

    // ---- Tips
    // Shown only when the program runs sandboxed (see sandboxed()).
    void showSandboxAccessTips();
    void hideSandboxAccessTips(bool showToolbar);
    bool okWasClickedForSandboxAccessTipsViewController(SandboxAccessTipsViewController *tips) override;
    SandboxAccessTipsViewController *sandboxAccessTipsViewController() const { return m_sandboxTips.get(); }
    void showLoveIntroTips();
    void hideLoveIntroTips(bool showToolbar);
    bool curLoveIntroTipsShowStatus() const { return m_loveTips && m_loveTips->showStatus(); }
    void closeClickedOnLoveIntroTipsViewController(LoveIntroTipsViewController *tips) override;
    LoveIntroTipsViewController *loveIntroTipsViewController() const { return m_loveTips.get(); }
    // Whether the folder-access tip applies: the sandbox flag of the bookmark
    // cache (the sandbox's container variable is set). Unsandboxed, an
    // unreadable folder is a permission the tip cannot grant.
    static bool sandboxed();

    // ---- Views (for the window and its tests)
    QWidget *viewNavToolbarContainer() const;
    QWidget *viewNavToolbar() const { return m_viewNavToolbar; }
    QWidget *viewHitTestNavToolbar() const { return m_viewHitTestNavToolbar; }
    QWidget *viewFavoriteBin() const { return m_viewFavoriteBin; }
    QWidget *viewSandboxAccessTipsContainer() const { return m_viewSandboxAccessTipsContainer; }
    ZBButton *btnThumbView() const { return m_btnThumbView; }
    ZBButton *btnPhotoBin() const { return m_btnPhotoBin; }
    ZBButton *btnInfo() const { return m_btnInfo; }
    ZBButton *btnZoomToMinScale() const { return m_btnZoomToMinScale; }
    ZBThumbZoomSlider *thumbZoomSlider() const { return m_thumbZoomSlider; }
    ZBButton *btnZoomToMaxScale() const { return m_btnZoomToMaxScale; }
    ZBButton *btnFitIn() const { return m_btnFitIn; }
    ZBButton *btnPrev() const { return m_btnPrev; }
    ZBButton *btnPlay() const { return m_btnPlay; }
    ZBButton *btnNext() const { return m_btnNext; }
    ZBButton *btnCrop() const { return m_btnCrop; }
    ZBButton *btnDelete() const { return m_btnDelete; }
    ZBButton *btnShareMore() const { return m_btnShareMore; }
    ZBButton *btnEditMore() const { return m_btnEditMore; }
    ZBButton *btnFavorite() const { return m_btnFavorite; }
    FavBinButton *btnFavoriteBin() const { return m_btnFavoriteBin; }
    ZBFadeShowProxy *navToolbarContainerFadeShowProxy() const { return m_navToolbarContainerFadeShowProxy.get(); }
    ZBFadeShowProxy *navToolbarFadeShowProxy() const { return m_navToolbarFadeShowProxy.get(); }
    ZBFadeShowProxy *playFadeShowProxy() const { return m_playFadeShowProxy.get(); }
    ZBFadeShowProxy *favoriteBinFadeShowProxy() const { return m_favoriteBinFadeShowProxy.get(); }
    ZBFadeShowProxy *sandboxAccessTipsContainerFadeShowProxy() const
    {
        return m_sandboxAccessTipsContainerFadeShowProxy.get();
    }
    ZBFadeShowProxy *fileInfoShowProxy() const { return m_fileInfoShowProxy.get(); }
    NavFileInfoView *fileInfoView() const { return m_fileInfoView; }

    // Takes the window's hover strip of the toolbar in place of its own (not owned).
    void setHitTestView(QWidget *view);
    // Lays the views out over the content view (on every resize).
    void layoutViews();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildViews();
    ZBButton *makeButton(const char *objectName, const char *image, const char *toolTip, const char *toolTipOn = nullptr);
    void sendCommand(qint64 mainActionType);
    bool canDoAction(qint64 mainActionType) const;
    qint64 showMode() const;
    NavHost *navHost() const;
    bool photoBinVisibleSetting() const;
    QPointF currentPointerLocation() const;
    bool hasFavorites() const { return m_favorites.favoriteFileCount() > 0; }
    void refreshButtonsTracking();

    NavigateController *m_navigate = nullptr;
    QPointer<QWidget> m_contentView;
    QPointer<QWidget> m_openGLView;
    QPointer<NavFileInfoView> m_fileInfoView;

    QPointer<QWidget> m_viewSandboxAccessTipsContainer;
    QPointer<QWidget> m_viewHitTestNavToolbar;
    QPointer<ZBTiledImageView> m_viewNavToolbarContainer;
    QPointer<QWidget> m_viewNavToolbar;
    QPointer<QWidget> m_viewFavoriteBin;
    QPointer<QWidget> m_viewPlay;
    ZBButton *m_btnThumbView = nullptr, *m_btnPhotoBin = nullptr, *m_btnInfo = nullptr,
             *m_btnZoomToMinScale = nullptr;
    ZBThumbZoomSlider *m_thumbZoomSlider = nullptr;
    ZBButton *m_btnZoomToMaxScale = nullptr, *m_btnFitIn = nullptr, *m_btnPrev = nullptr, *m_btnPlay = nullptr,
             *m_btnNext = nullptr, *m_btnCrop = nullptr, *m_btnDelete = nullptr, *m_btnShareMore = nullptr,
             *m_btnEditMore = nullptr, *m_btnFavorite = nullptr;
    FavBinButton *m_btnFavoriteBin = nullptr;

    NavToolbarPhotoBin *m_photoBin = nullptr;
    NavToolbarFavorites m_favorites;
    std::unique_ptr<SandboxAccessTipsViewController> m_sandboxTips;
    std::unique_ptr<LoveIntroTipsViewController> m_loveTips;
    // The share types this desktop offers (none until the toolbar is told).
    std::function<QList<qint64>()> m_availableShareTypes = [] { return QList<qint64>(); };
    std::unique_ptr<ShareSelectWebsiteViewController> m_shareMenuController;
    bool m_shareMenuShowing = false;

    std::unique_ptr<ZBFadeShowProxy> m_navToolbarContainerFadeShowProxy;
    std::unique_ptr<ZBFadeShowProxy> m_navToolbarFadeShowProxy;
    std::unique_ptr<ZBFadeShowProxy> m_playFadeShowProxy;
    std::unique_ptr<ZBFadeShowProxy> m_favoriteBinFadeShowProxy;
    std::unique_ptr<ZBFadeShowProxy> m_sandboxAccessTipsContainerFadeShowProxy;
    std::unique_ptr<ZBFadeShowProxy> m_fileInfoShowProxy;
    qsizetype m_photoBinMaxVisibleItemCount = 0;
    bool m_updatingSlider = false;
    bool m_registered = false;
    bool m_responderRegistered = false;
    bool m_ownsHitTestView = true;

    std::function<bool(qint64)> m_canDoAction;
    std::function<QPointF()> m_pointerSource;
    std::function<qint64()> m_showModeSource;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
