#pragma once
// Binds the photo bin strip to the viewer: the strip's data source and
// delegate, a cache of one small thumbnail per file path filled from the
// viewer's per-file cache and its load notifications, cells refreshed when
// files are modified, renamed or marked as favorites, and clicks, double
// clicks and drags turned into viewer commands. It never loads images
// itself: the viewer's preload policy loads what the bin can show.
#include "foundation/ZBImage.h"
#include "foundation/ZBPathString.h"
#include "viewer/photobin/PhotoBinView.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class NavigateController;
class PhotoBinItemView;
class PhotoBinScrollView;
struct Notification;

class PhotoBinViewController : public PhotoBinViewDataSource, public PhotoBinViewDelegate {
public:
    // The viewer controller; none: the application's (reached at every use).
    explicit PhotoBinViewController(NavigateController *navigateController = nullptr);
    ~PhotoBinViewController() override;

    // Builds the views ("PhotoBinView" layout): the clip area with the strip
    // and the dressed template cell.
    void loadView();
    QWidget *view() const;
    PhotoBinScrollView *scrollView() const { return m_scrollView; }
    PhotoBinView *photoBinView() const { return m_photoBinView; }
    static constexpr int kViewHeight = 76;

    void registNotifications(bool regist);
    // YES: into the container, frame x + 1 and width - 2, at the top; NO: out of it (the cache stays).
    void show(bool show, QWidget *container);
    void resetAllFiles();

    double photoBinItemWidth() const;
    quint64 wholeVisibleItemCountOfCurPage() const;

    // Data source.
    quint64 numberOfItems(PhotoBinView *view) override;
    quint64 curItemIndex(PhotoBinView *view) override;
    PhotoBinItemDataPtr itemAtIndex(PhotoBinView *view, quint64 index) override;
    std::optional<bool> favoriteItemAtIndex(PhotoBinView *view, quint64 index) override;
    // Delegate.
    bool cellWasClickedAtIndex(PhotoBinView *view, quint64 index, std::function<void(bool notMoved)> complete) override;
    bool curItemDoubleClicked(PhotoBinView *view) override;
    bool beginDraggingSession(PhotoBinView *view, QMouseEvent *event, quint64 index) override;

    PhotoBinItemDataPtr itemDataForDisplay(const PhotoBinItemDataPtr &data);
    void updateItemImage(const ZBImagePtr &image, const ZBPathString &path, bool formalImage);
    const QHash<ZBPathString, PhotoBinItemDataPtr> &photoBinItemDatas() const { return m_photoBinItemDatas; }

    void didLoadImage(const Notification &notification);
    void didUpdateSmallThumb(const Notification &notification);
    void didFileModified(const Notification &notification);
    void didChangeFileList(const Notification &notification);
    void didChangeCurFile(const Notification &notification);
    void didAddFilesToFavorite(const Notification &notification);
    void didRemoveFilesFromFavorite(const Notification &notification);
    void updateByFavoriteFilesChanged(const QList<ZBPathString> &paths);
    void didFilesBatchRenamed(const Notification &notification);

    // Drops the thumbnails of files outside the viewer's keep window around
    // the current file, so that the cache stays bounded in any folder.
    void keepOnlyKeepWindow();

private:
    NavigateController *navigateController() const;
    qsizetype indexOfPath(const ZBPathString &path) const;

    NavigateController *m_navigateController;
    QPointer<PhotoBinScrollView> m_scrollView;
    QPointer<PhotoBinView> m_photoBinView;
    PhotoBinItemDataPtr m_badImageItemData;
    PhotoBinItemDataPtr m_loadingImageItemData;
    QHash<ZBPathString, PhotoBinItemDataPtr> m_photoBinItemDatas;
};
