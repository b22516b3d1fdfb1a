#pragma once
// The full-window viewer's controller: the sorted list of files it shows,
// the current file, the per-file image cache filled ahead of the user on the
// shared operation queue, the background folder search, navigation with
// auto-repeat, zoom commands, the show-mode reactions and the slideshow.
// Main thread only; load operations touch only their ZBNavFileInfo.
#include "foundation/NavSortFileInfo.h"
#include "foundation/PhotoSearchHandler.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBNavFileInfo.h"
#include "platform/Clock.h"
#include "platform/Event.h"
#include "platform/Slideshow.h"
#include "kit/ZBButton.h"
#include "kit/ZBEquivalentResponder.h"
#include "kit/MainActionType.h"
#include "viewer/navigate/NavImageView.h"
#include "viewer/navigate/NavPanelHooks.h"
#include "viewer/render/ZBOpenGLView.h"
#include "viewer/navigate/NavToolbarHooks.h"
#include "viewer/save/SaveTypes.h"
#include "viewer/navigate/NavScrollWheelInput.h"
#include "viewer/navigate/NavFileLoad.h"
#include "viewer/navigate/NavCommandGate.h"
#include "viewer/navigate/NavPropertiesPanel.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <memory>
#include <optional>

class FavFileSnapshotView;
class NavBatchSheets;
class NavEditHandoff;
class NavEditTarget;
class NavHost;
class NavFileCommands;
class NavSaveController;
class NavigateSaveFileSession;
class NavOutputCommands;
class ShareFileInfo;
class NavGestureScrollFileSession;
class NavigateView;
class NavFavoriteFiles;
class NavFavoriteToggle;
class NavSlideshow;
class QDrag;
class QMimeData;
class QMouseEvent;
class ZBBlockRepeatTimer;
class ZBBlockTimer;
class ZBFadeShowProxy;
class ZBBkgrdImageTextView;
struct Notification;

class NavigateController : public QObject,
                           public ZBEquivalentResponder,
                           public ZBButtonDelegate {
    Q_OBJECT
public:
    enum ScaleMode : qint64 { ScaleModeFitin = 1, ScaleModeOriginal = 2, ScaleModeMaxScale = 3 };

    // The gate, when given, answers commands and the save gate first (it outlives the controller).
    explicit NavigateController(QObject *parent = nullptr, NavCommandGate *commandGate = nullptr);
    ~NavigateController() override;

    // The set-up once the view exists (observers, margins, settings, bubble).
    void setOpenGLView(NavImageView *view);
    NavImageView *openGLView() const { return m_view; }
    void awakeFromNib();
    void registNotifications(bool regist);

    // Hooks into the parts of the viewer that are built later.
    NavToolbarHooks &toolbarHooks() { return m_toolbarHooks; }
    // The batch sheets the batch commands hand their files to (not owned;
    // without them the commands show nothing).
    void setBatchSheets(NavBatchSheets *sheets) { m_batchSheets = sheets; }
    NavBatchSheets *batchSheets() const { return m_batchSheets; }

    // The navigator panel, and the container over the image view in which a
    // swipe shows its two images (both optional).
    void setNavigateView(NavigateView *navigateView);
    NavigateView *navigateView() const;
    void setViewNavFavContainer(QWidget *container) { m_viewNavFavContainer = container; }
    void checkShowHideNavigationWindow();
    // The swipe session, made on first use (null without a real image view).
    NavGestureScrollFileSession *gestureScrollFileSession();

    // The status bubble, its fade proxy and the container hidden while the text is empty (optional widgets).
    void setStatusView(ZBBkgrdImageTextView *statusView, QWidget *statusContainer = nullptr);
    ZBFadeShowProxy *getPreviewStatusShowProxy() const { return m_previewStatusShowProxy.get(); }
    QString statusText() const { return m_statusText; }
    bool statusShowWaiting() const { return m_statusShowWaiting; }
    bool statusLoadingPlacement() const { return m_statusLoadingFlag; }

    // The previous and next arrows over the image, their hover areas (either
    // may be null) and the container that fades them in and out.
    void setNextPrevButtons(ZBButton *prev, ZBButton *next, QWidget *prevHitTest, QWidget *nextHitTest,
                            QWidget *container);
    ZBFadeShowProxy *nextPrevShowProxy() const { return m_nextPrevShowProxy.get(); }
    void buttonMouseDown(ZBButton *button) override;
    void buttonMouseUp(ZBButton *button) override;
    void didAutoHideCursor();

    // ---- The file list and the cache
    QList<ZBPathString> filePaths() const;
    const std::optional<ZBPathString> &curFilePath() const { return m_curFilePath; }
    quint64 curFileIndex() const { return m_curFileIndex; }
    const NavSortFileInfoList *navSortFileInfoList() const { return m_list ? &*m_list : nullptr; }
    PhotoSearchHandler *photoSearchHandler() const { return m_photoSearchHandler.get(); }
    const QHash<ZBPathString, ZBNavFileInfoPtr> &cacheFileInfos() const { return m_cacheFileInfos; }
    // The sizes asked for of each file since the last reset (imageScaleTypeBit masks).
    QHash<ZBPathString, qint64> operationImageTypeMaskForCacheFiles() const;
    bool needReorderFilePaths() const { return m_needReorderFilePaths; }

    ZBNavFileInfoPtr curFileInfo() const;
    ZBNavFileInfoPtr fileInfoByPath(const ZBPathString &path) const;
    ZBNavFileInfoPtr fileInfoByIndex(quint64 index) const;
    ZBNavFileInfoPtr acquireFileInfoByPath(const std::optional<ZBPathString> &path);
    ZBNavFileInfoPtr acquireFileInfoByIndex(quint64 index);
    bool canSwitchToViewMode() const;

    // ---- Opening and making a file current
    void openFilePaths(const QList<ZBPathString> &filePaths, const QStringList &choosedOriginalPaths, bool includeSubDir);
    bool navCurFileToIndex(quint64 index, bool fileListChanged, bool navNext, bool quick);
    void navCurFileToIndexByFileListChanged(quint64 index);
    void updateWindowTitle();
    QString windowTitle() const { return m_windowTitle; }
    QString representedFilename() const { return m_representedFilename; }
    void startSearchFiles();

    // ---- File changes
    void didFileModified(const Notification &notification);
    void didFilesDeleted(const Notification &notification);
    void didFilesBatchRenamed(const Notification &notification);
    void postNotificationForDeletedFiles(const QList<ZBPathString> &paths);
    void sortFiles(SortType sortType);
    void sortFiles(SortType sortType, bool forceSort);

    // ---- Image cache and preload
    void submitCacheOperation(bool navNext, bool quick);
    void submitOperationForLoadImage(const ZBNavFileInfoPtr &info, ImageScaleType type, bool highPriority,
                                     QList<std::shared_ptr<ZBBlockOperation>> &operations);
    std::shared_ptr<ZBBlockOperation> createOperationForLoadImage(const ZBNavFileInfoPtr &info, ImageScaleType type,
                                                                  bool highPriority, bool resetLoadMaskCache);
    // A finished load of a file (main thread): stored, shown when current, and
    // announced to the other views as "didLoadImage".
    void didLoadImage(const NavLoadResult &result);
    // A moment after the last step or load, the view uploads the fitted image
    // of the file a step in the last direction shows.
    void scheduleImageAhead();
    void prepareImageAhead();
    void didUpdateSmallThumb(const Notification &notification);
    void updateOpenGLViewImage(qint64 imageMode);
    void updateOpenGLViewImage() { updateOpenGLViewImage(0); }
    void updatePreviewStatusUIForCurFile(bool onlyBubble);
    int curFileState() const;
    ZBImagePtr acquireShadowImage();
    ZBImagePtr loadOriginalImageByFileName(const QString &fileName) const;
    ZBImagePtr acquireBadFileImage() const { return m_badFileImage; }
    // The operation name of a load: "load <type> <path>".
    static QString loadOperationName(ImageScaleType type, const ZBPathString &path);

    // ---- Commands on the current file (the command table and file commands)
    bool canDoAction(MainActionType type) const;
    // 1 left, 2 right, 3 flip horizontally, 4 vertically: the view turns; the turn stays pending.
    void rotateCurFile(qint64 rotateAction);
    void copyCurFile();
    void revealCurFileInFinder();
    void deleteFiles(const QList<ZBPathString> &paths);
    void deleteCurFile();
    NavFileCommands &fileCommands();

    // ---- Saving a pending turn (gate, saves, Save As)
    bool isCurFileModifiedAndCannotOverwriteable() const;
    void checkAndSaveCurFile(bool navToSavedFile, std::function<void(int)> completeSaveBlock)
    {
        checkAndSaveCurFile(navToSavedFile, false, std::move(completeSaveBlock));
    }
    void checkAndSaveCurFile(bool navToSavedFile, bool cancelAlternateButton, std::function<void(int)> completeSaveBlock);
    NavigateSaveFileSession &navigateSaveFileSession();
    void beginSaveCurFileToPath(const QString &path, std::function<void(int)> completeBlock)
    {
        beginSaveCurFileToPath(path, std::nullopt, std::move(completeBlock));
    }
    void beginSaveCurFileToPath(const QString &path, const std::optional<SaveParameters> &saveParameters,
                                std::function<void(int)> completeBlock);
    void saveAsCurFile();
    void saveAsCurFile(bool navToSavedFile, std::function<void(int)> completeBlock);
    void endSaveCurFileToPath(const QUrl &fileUrl, int saveResult, bool navToSavedFile,
                              std::function<void(int)> completeBlock);

    // ---- Navigation
    void doNavCurFileToNext(bool next);
    void doNavCurFileToNext(bool next, bool quick, std::function<void(bool moved)> completeNavBlock);
    void doNavCurFileByPageUp(bool up);
    void doNavCurFileToFirst(bool first);
    void doNavCurFileToIndex(quint64 index, bool byGestureScroll, std::function<void(bool cancelled)> completeBlock);
    bool navFile(bool next, bool quick);
    void beginAutoNav(bool next) { beginAutoNav(next, false); }
    void beginAutoNav(bool next, bool delayEnd);
    void timerForAutoNav();
    void endAutoNav();
    bool autoNavStarted() const { return m_autoNavStarted; }
    bool autoNavTimerRunning() const { return m_autoNavTimer != 0; }

    // Equivalent responder.
    bool performKeyDownEquivalent(const Event &event) override;
    bool performMouseMovedEquivalent(const Event &event) override;
    bool performScrollWheelEquivalent(const Event &event) override;
    bool gestureScrollAcceptablePhase(int phase) const;
    bool canDragImageWithoutCheckCursorPosition() const;
    void abortScrollSession();
    bool gestureScrollSessionRunning() const;
    void didResizeWindow();
    void didResignWindow();

protected:
    // The view's window: resizes and losing the key focus.
    bool eventFilter(QObject *watched, QEvent *event) override;

public:

    // ---- Zoom and scale
    void switchToFitin() { switchToScaleMode(ScaleModeFitin); }
    void switchToOriginal() { switchToScaleMode(ScaleModeOriginal); }
    void switchToMaxScale() { switchToScaleMode(ScaleModeMaxScale); }
    void switchToScaleMode(qint64 scaleMode);
    void setScale(double scale);
    void doZoomCurFile(bool zoomIn);
    void beginArrowKeyZoom(bool zoomIn, bool delayEnd);
    void endArrowKeyZoom();
    bool canZoom(bool zoomIn, bool checkCurFileState) const;
    double curScale() const;
    double curMinScale() const;
    double curMaxScale() const;
    bool fitinMode() const;
    void doChangeScale();

    // ---- Settings and show modes
    void updateOpenGLViewSettingsByCurConfig();
    void didChangeOptionSetting();
    static bool checkVisibleForShowMode(qint64 showMode);
    void willChangeMainShowMode(const Notification &notification);
    void didChangeMainShowMode(const Notification &notification);
    void reduceImageForFavSwitch(bool reduce);
    int viewPortMargin() const { return m_viewPortMargin; }

    // ---- Slideshow (NavSlideshow)
    void playSlideshow();
    NavSlideshow &slideshow() { return *m_slideshow; }

    void updateStatusInfo(const QString &text, bool showWaiting, bool loadingInfoFlag);
    // The status bubble of a job on the save session: shown at once with its
    // text while the job runs, hidden and emptied when it ends.
    void showJobStatus(const QString &text, bool showWaiting);
    void hideJobStatus();

    // ---- Edit mode (NavEditHandoff): commands 42 and 18
    void switchToEdit();
    void editCurFile(NavEditTarget *editViewController);
    void editCurFile(const QImage &image, NavEditTarget *editViewController);

    // ---- Print, share and desktop picture (NavOutputCommands)
    void printCurFile();
    bool doShareForType(qint64 shareType);
    void shareFiles(const QList<std::shared_ptr<ShareFileInfo>> &files, qint64 shareType);
    void setCurFileToDesktop();
    bool setDesktopImageForFile(const QString &path);
    static bool isSupportedDesktopImage(const QString &) { return true; }
    NavOutputCommands *outputCommands();

    // ---- Favorites (NavFavoriteToggle), batch hand-off, dragging files out (NavFavoriteHandoff.cpp)
    // The favorites collection (none without the favorites controller).
    NavFavoriteFiles *favoriteFiles() const;
    void favorCurFile();
    void beginFavorCurFile();
    // Shows the favorites view (mode 8) when there is at least one favorite.
    void switchToMyFavorites();
    bool hasFavoriteFiles() const;
    void stopFavorFileAnimationTimer();
    bool favorFileAnimationRunning() const;
    FavFileSnapshotView *favorFileAnimationView() const;
    // The toolbar's favorites box (may be null) and its refresh.
    void setFavoriteBinButton(QWidget *button);
    void updateFavPhotoBoxUI();
    QRectF favPhotoBoxFrameRectInWindow() const;
    void addFavoriteFile(const ZBPathString &path, const ZBImagePtr &thumb);
    // The crop command: ends a swipe and a turn animation, then crop mode.
    void cropCurFile();
    void doBatchRename();
    void doBatchResize() { doBatchResizeOrConvert(true); }
    void doBatchConvert() { doBatchResizeOrConvert(false); }
    void doBatchResizeOrConvert(bool resize);
    void batchRenameFiles(const QList<ZBPathString> &files);
    void batchResizeFiles(const QList<std::shared_ptr<ZBFileInfo>> &files);
    void batchConvertFiles(const QList<std::shared_ptr<ZBFileInfo>> &files);
    // Starts a file drag for the file at the index from a view, or asks to
    // save the current file's pending turn first; true in both cases.
    bool beginDraggingSessionInView(QWidget *view, QMouseEvent *event, quint64 index);
    // The drag of the file at a list index (none outside the list), not yet started.
    QDrag *fileDragForIndex(QWidget *source, quint64 index) const;
    // What a file drag carries: the file's URL, nothing else.
    static QMimeData *dragMimeDataForFile(const ZBPathString &path);
    // Shows or hides the photo bin and stores the choice.
    void switchPhotoBin();

    // ---- Window (NavFullScreen)
    void toggleFullScreen();

    // ---- Places and panels around the view
    NavPanelHooks &panelHooks() { return m_panels; }
    // The toolbar's places (any may be null): the parent of the viewer, the
    // toolbar container and its inner container, the favorites bin and the
    // toolbar's hover strip (the loading bubble's anchor).
    void setToolbarPlaces(QWidget *navFavContainerParent, QWidget *toolbarContainer, QWidget *navToolbarContainer,
                          QWidget *favoriteBin, QWidget *hitTestNavToolbar);
    QWidget *viewToolbarContainer() const { return m_viewToolbarContainer; }
    QWidget *viewNavToolbarContainer() const { return m_viewNavToolbarContainer; }
    QWidget *viewHitTestNavToolbar() const { return m_viewHitTestNavToolbar; }
    // The container shown only in the viewer mode.
    void setNavInfoContainer(QWidget *container) { m_viewNavInfoContainer = container; }
    QWidget *viewNavInfoContainer() const { return m_viewNavInfoContainer; }
    QWidget *statusContainer() const { return m_statusContainer; }
    bool canShowProperties() const;
    void switchPropertiesWindow();
    void showPropertiesWindow();
    bool curPropertiesWindowShowStatus() const;
    NavPropertiesWindow *propertiesWindow() const { return m_properties.window(); }
    void savePopWindowsPostionInfo();
    void hideSandboxAccessTips(bool animated) { m_toolbarHooks.hideSandboxAccessTips(animated); }
    void hideLoveIntroTips(bool animated);
    bool curLoveIntroTipsShowStatus() const;
    // The pending turn and flips of the current image.
    ZBImageRotateAngle angleRotate() const;

private:
    friend class NavFileCommands;
    friend class NavSaveController;
    NavSaveController &saveController();

    void handleLoadResult(const NavLoadResult &result);
    qint64 currentShowMode() const;
    void placeStatusContainer(bool loading);
    NavHost *navHost() const;
    void cancelSharedQueue() const;
    void addToSharedQueue(const std::shared_ptr<Operation> &operation) const;
    void scheduleAutoNavTimer(double delay);
    void stopAutoNavClockTimer();
    bool isCurrentPath(const ZBPathString &path) const { return m_curFilePath && *m_curFilePath == path; }
    bool curFileFavoriteOrReady() const;

    NavImageView *m_view = nullptr;
    NavToolbarHooks m_toolbarHooks;
    NavBatchSheets *m_batchSheets = nullptr;
    QPointer<NavigateView> m_navigateView;
    QPointer<QWidget> m_viewNavFavContainer;
    std::unique_ptr<NavGestureScrollFileSession> m_scrollSession;
    std::unique_ptr<NavEditHandoff> m_editHandoff;
    NavScrollWheelInput m_scrollInput;
    std::optional<NavSortFileInfoList> m_list;
    std::optional<ZBPathString> m_curFilePath;
    quint64 m_curFileIndex = 0;
    QHash<ZBPathString, ZBNavFileInfoPtr> m_cacheFileInfos;
    bool m_needReorderFilePaths = false;
    // One load per file asked for since the last reset; the events outlive
    // no controller (pending results are dropped with it).
    QHash<ZBPathString, NavFileLoad> m_loads;
    std::shared_ptr<NavFileLoadEvents> m_loadEvents;
    ZBImagePtr m_badFileImage;
    ZBImagePtr m_shadowImage;
    bool m_shadowTried = false;
    std::unique_ptr<PhotoSearchHandler> m_photoSearchHandler;

    Clock::TimerId m_autoNavTimer = 0;
    Clock *m_autoNavClock = nullptr;
    std::weak_ptr<void> m_autoNavClockLifetime;
    QVariantMap m_autoNavUserInfo;
    bool m_autoNavStarted = false;
    std::unique_ptr<ZBBlockTimer> m_autoNavDelayEndTimer;
    std::unique_ptr<ZBBlockTimer> m_imageAheadTimer;
    bool m_lastNavNext = true;
    std::unique_ptr<ZBBlockTimer> m_imageZoomTimer;
    std::unique_ptr<ZBBlockRepeatTimer> m_imageReduceForFavSwitchTimer;
    int m_viewPortMargin = 0;
    std::optional<double> m_gestureScrollDeltaForModifiedFile;
    std::unique_ptr<ZBFadeShowProxy> m_openGLViewShowProxy;
    std::unique_ptr<ZBFadeShowProxy> m_nextPrevShowProxy;
    QPointer<ZBButton> m_btnPrev, m_btnNext;
    QPointer<QWidget> m_viewPrevHitest, m_viewNextHitest;

    NavPanelHooks m_panels;
    NavPropertiesPanel m_properties{m_panels};
    QPointer<QWidget> m_viewNavFavContainerParent, m_viewToolbarContainer, m_viewNavToolbarContainer;
    QPointer<QWidget> m_viewFavoriteBin, m_viewHitTestNavToolbar, m_viewNavInfoContainer;
    QPointer<ZBBkgrdImageTextView> m_statusView;
    QPointer<QWidget> m_statusContainer;
    std::unique_ptr<ZBFadeShowProxy> m_previewStatusShowProxy;
    QString m_statusText;
    bool m_statusShowWaiting = false;
    bool m_statusLoadingFlag = false;

    std::unique_ptr<NavFavoriteToggle> m_favoriteToggle;
    std::unique_ptr<NavSlideshow> m_slideshow;

    QString m_windowTitle;
    QString m_representedFilename;
    bool m_registered = false;
    std::unique_ptr<NavSaveController> m_saveController;
    std::unique_ptr<NavFileCommands> m_fileCommands;
    NavCommandGate *m_commandGate = nullptr;
    std::unique_ptr<NavOutputCommands> m_outputCommands;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
