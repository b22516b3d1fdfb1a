#pragma once
// The thumbnail browser: the view of show mode 2 (the start screen, without
// the exit button) and show mode 64 (entered from the viewer). A folder
// chosen in the folder tree is scanned on a thread of its own, sorted by the
// stored sort type and shown in the grid; a double click opens the viewer on
// it. Around the grid: the zoom slider and the pinch (kept in
// "browserThumbZoomValue"), the slideshow, copy, reveal and trash of the
// selection, and pinning and unpinning folders ("FavoriteFolders").
#include "browser/thumbnails/FavImageBrowserView.h"
#include "browser/thumbnails/ThumbImageBrowserItem.h"
#include "browser/thumbnails/ThumbnailFolderScan.h"
#include "browser/foldertree/RQMediaOutlineView.h"
#include "platform/Slideshow.h"
#include "viewer/navigate/NavHost.h"
#include "kit/ZBEquivalentResponder.h"

#include <QHash>
#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSplitter>
#include <memory>

class ZBButton;
class ZBEventMonitor;
class ZBFadeShowProxy;
class ZBSpinningIndicator;
class ZBThumbZoomSlider;
class BrowserGridControls;
class QTimer;
struct Notification;

// The divider between tree and grid: 1 point of grey 0.2; drags keep the
// tree pane between 220 and 440 points.
class ThumbnailViewSplitView : public QSplitter {
    Q_OBJECT
public:
    explicit ThumbnailViewSplitView(QWidget *parent = nullptr);
    static double constrainedPosition(double proposed, int divider);
};

// A plain grey (0.2) background.
class GrayView : public QWidget {
    Q_OBJECT
public:
    explicit GrayView(QWidget *parent = nullptr);
};

class ThumbnailViewController : public QObject,
                                public MainModeController,
                                public ZBEquivalentResponder,
                                public FavImageBrowserViewDelegate,
                                public ImageBrowserDataSource,
                                public SlideshowDataSource {
    Q_OBJECT
public:
    explicit ThumbnailViewController(NavHost *host);
    ~ThumbnailViewController() override;

    // The factory the main window uses for modes 2 and 64.
    static std::unique_ptr<MainModeController> create(NavHost *host);

    void registNotifications(bool regist);
    void updateBrowser();

    // ---- the chosen folder
    QString container() const { return m_container; }
    FolderNodeType containerType() const { return m_containerType; }
    void setContainer(const QString &container, FolderNodeType type);
    void reload();
    void updatePhotos(const ThumbnailFolderScan::Result &list);
    void sourceSelectionChanged(const Notification &notification);
    const QList<ZBPathString> &folderFilePaths() const { return m_folderFilePaths; }
    // The pictures shown: the folder's for a place or pinned folder, else none.
    QList<ZBPathString> contents() const;
    bool isScanning() const { return m_scan.isRunning() || m_waiting; }
    ThumbnailFolderScan &folderScan() { return m_scan; }
    ThumbImageBrowserItemPtr itemForPath(const ZBPathString &path) const { return m_items.value(path); }

    // ---- zoom and slideshow
    bool performMagnifyEquivalent(const Event &event) override;
    void zoomSliderDidChange(int sliderValue);
    void updateThumbZoomValue(double value, bool updateZoomSlider);
    void playSlideshow();
    qsizetype numberOfSlideshowItems() const override;
    QUrl slideshowItemAtIndex(qsizetype index) const override;
    QString nameOfSlideshowItemAtIndex(qsizetype index) const override;

    // ---- pinning
    void addFolder(const QString &path);
    void addButtonClicked();
    void removeButtonClicked();

    // ---- modes
    void willChangeMainShowMode(const Notification &notification);
    void didChangeMainShowMode(const Notification &notification);
    void updateThumbBrowserFolderItems();
    void backToViewMode();
    // Shows the file's folder, chosen in the tree (a place, pinned folder or
    // subfolder of one; else the folder is listed as a place for this run),
    // with the file selected and scrolled into view once it is listed.
    void showFolderOfFile(const ZBPathString &file);
    // What a double click or Return does: the viewer on the item's file (or on
    // the folder when subfolders are shown), after its pending turn is saved;
    // a turn its file cannot take only returns to the viewer.
    void openItemInViewer(qsizetype index);

    // ---- commands
    bool canDoAction(MainActionType type) const override;
    void performMainAction(MainActionType type) override;
    void doCopy();
    void revealFilesInFinder();
    void deleteSelFiles();
    QList<ZBPathString> selectedThumbFilePaths() const;
    void didFileModified(const Notification &notification);
    void sortByType(SortType type);
    void didSortFileList(const Notification &notification);
    void didFilesDeleted(const Notification &notification);
    void didFilesBatchRenamed(const Notification &notification);

    // ---- grid data source and delegate
    qsizetype numberOfItemsInImageBrowser(ImageBrowserView *view) override;
    ImageBrowserItemPtr imageBrowserItemAtIndex(ImageBrowserView *view, qsizetype index) override;
    void imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView *view, qsizetype index) override;
    void imageBrowserReturnPressedAtIndex(ImageBrowserView *, qsizetype index) override { openItemInViewer(index); }
    bool respondsToExtraItemViewController() const override { return true; }
    std::shared_ptr<ZBImageBrowserExtraItemViewController>
    extraItemViewControllerForImageBrowserView(ZBImageBrowserView *view) override;
    bool imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *view, QPointF *leftTop,
                                              QPointF *rightBottom) override;
    bool imageBrowserViewCopy(FavImageBrowserView *view) override;
    bool imageBrowserViewValidateMenuItem(FavImageBrowserView *view, const QString &command, QString *title,
                                          bool *handled) override;

    // ---- views
    QWidget *view() const { return m_view; }
    FavImageBrowserView *viewThumbImageBrowser() const { return m_grid; }
    RQMediaOutlineView *sourceTreeView() const { return m_tree; }
    ZBButton *btnExitThumbView() const { return m_btnExit; }
    ZBButton *btnPlay() const { return m_btnPlay; }
    ZBButton *btnAddFolder() const { return m_btnAdd; }
    ZBButton *btnRemoveFolder() const { return m_btnRemove; }
    ZBThumbZoomSlider *slideZoomThumb() const { return m_slider; }
    ZBSpinningIndicator *waitingIndicator() const { return m_spinner; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void loadView();
    void showWaiting(bool waiting);
    void fillContainer();
    void selectPendingFile();

    NavHost *m_main = nullptr;
    QPointer<QWidget> m_view;
    FavImageBrowserView *m_grid = nullptr;
    ZBButton *m_btnExit = nullptr;
    ZBButton *m_btnPlay = nullptr;
    ZBThumbZoomSlider *m_slider = nullptr;
    std::unique_ptr<BrowserGridControls> m_gridControls;
    ZBButton *m_btnAdd = nullptr;
    ZBButton *m_btnRemove = nullptr;
    ThumbnailViewSplitView *m_splitView = nullptr;
    ZBSpinningIndicator *m_spinner = nullptr;
    FolderTreeModel *m_treeModel = nullptr;
    RQMediaOutlineView *m_tree = nullptr;
    QLabel *m_txtLibrary = nullptr;
    std::unique_ptr<ZBFadeShowProxy> m_showProxy;
    std::shared_ptr<ZBEventMonitor> m_eventMonitor;

    QString m_container;
    FolderNodeType m_containerType = FolderNodeTypePlace;
    QList<ZBPathString> m_folderFilePaths;
    ThumbnailFolderScan m_scan;
    bool m_waiting = false;
    std::optional<ZBPathString> m_pendingSelection;   // selected when its folder's list is in
    NavSortFileInfoList m_folderSortFileInfoList;
    QHash<ZBPathString, ThumbImageBrowserItemPtr> m_items;
    bool m_registeredResponder = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
