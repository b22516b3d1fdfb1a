#pragma once
// The photo bin strip: one wide view inside its clip area holding an item
// view per visible index. It lays the items out, recycles their views
// through a pool, scrolls (animated over 0.3 s, or freely while a swipe
// runs), hit-tests presses and reports clicks, double clicks and drags to its
// delegate. It knows nothing of files: a data source gives the count, the
// current index and an item per index.
#include "viewer/photobin/PhotoBinGeometry.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class PhotoBinItemView;
class PhotoBinView;
class QMouseEvent;
class ZBBlockRepeatTimer;

// What a cell shows: the thumbnail (may be null) and the turn to draw it with.
struct PhotoBinItemData {
    QImage image;
    qint64 imageAngle = 0;
};
using PhotoBinItemDataPtr = std::shared_ptr<const PhotoBinItemData>;

class PhotoBinViewDataSource {
public:
    virtual ~PhotoBinViewDataSource() = default;
    virtual quint64 numberOfItems(PhotoBinView *view) = 0;
    virtual quint64 curItemIndex(PhotoBinView *view) = 0;
    virtual PhotoBinItemDataPtr itemAtIndex(PhotoBinView *view, quint64 index) = 0;
    // Optional: none when the data source does not draw favorite marks.
    virtual std::optional<bool> favoriteItemAtIndex(PhotoBinView *view, quint64 index)
    {
        (void)view;
        (void)index;
        return std::nullopt;
    }
};

// Every operation is optional: each answers false when the delegate does not take it.
class PhotoBinViewDelegate {
public:
    virtual ~PhotoBinViewDelegate() = default;
    // The user chose another item; complete(true) when the move did not happen.
    virtual bool cellWasClickedAtIndex(PhotoBinView *view, quint64 index, std::function<void(bool notMoved)> complete)
    {
        (void)view;
        (void)index;
        (void)complete;
        return false;
    }
    virtual bool curItemDoubleClicked(PhotoBinView *view)
    {
        (void)view;
        return false;
    }
    // True when a drag-out session was started for that item.
    virtual bool beginDraggingSession(PhotoBinView *view, QMouseEvent *event, quint64 index)
    {
        (void)view;
        (void)event;
        (void)index;
        return false;
    }
};

class PhotoBinView : public QWidget {
    Q_OBJECT
public:
    // The template is owned by the strip and never shown; its size fixes the pitch.
    explicit PhotoBinView(PhotoBinItemView *templateItemView, QWidget *parent = nullptr);
    ~PhotoBinView() override;

    PhotoBinViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(PhotoBinViewDataSource *source) { m_dataSource = source; }
    PhotoBinViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(PhotoBinViewDelegate *delegate) { m_delegate = delegate; }

    void reloadData();
    void curItemChanged();
    void updateItemAtIndex(quint64 index);

    quint64 itemCount() const { return m_itemCount; }
    quint64 curItemIndex() const { return m_curItemIndex; }
    QSizeF itemViewSize() const { return m_itemViewSize; }
    PhotoBinRange visibleItemRange() const { return m_visibleItemRange; }
    QRectF calcFrameRectByIndex(quint64 index) const;
    QRectF calcCurFrameRect() const { return calcFrameRectByIndex(m_curItemIndex); }
    PhotoBinRange calcVisibleItemRangeByFrame(const QRectF &frame) const;
    quint64 wholeVisibleItemCountOfCurPage() const;
    double photoBinItemWidth() const { return m_itemViewSize.width() + PhotoBinGeometry::kMargin; }
    std::optional<quint64> itemIndexByMousePosition(const QPointF &point) const;

    void beginUpdateVisibleItems(bool animate, const QRectF &frame, std::function<void()> complete);
    void stopAnimationScrollTimer();
    bool animationRunning() const;

    void navigateToIndex(std::optional<quint64> index);
    void scrollToNextItem(bool next);
    QRectF calcFrameRectByDelta(double delta, bool *reachHeadOrTail) const;
    bool scrollWithoutChangeItemByDelta(double delta);
    void scrollToItemByCenterPositionWithDelta(double delta);

    // The item views shown now, by index, and how many were ever made.
    PhotoBinItemView *itemViewAtIndex(quint64 index) const { return m_visibleItemViews.value(index); }
    const QHash<quint64, PhotoBinItemView *> &visibleItemViews() const { return m_visibleItemViews; }
    qsizetype pooledItemViewCount() const { return m_cacheItemViews.size(); }
    int createdItemViewCount() const { return m_createdItemViews; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    PhotoBinGeometry geometryNow() const;
    void endUpdateVisibleItems(const QRectF &frame, const PhotoBinRange &range, const std::function<void()> &complete);
    void updateImageForItem(PhotoBinItemView *view, quint64 index);
    void resetTracking();

    PhotoBinViewDataSource *m_dataSource = nullptr;
    PhotoBinViewDelegate *m_delegate = nullptr;
    PhotoBinItemView *m_templateItemView = nullptr;
    quint64 m_itemCount = 0;
    quint64 m_curItemIndex = 0;
    QSizeF m_itemViewSize;
    PhotoBinRange m_visibleItemRange;
    // The range of the newest update begun: an older animation that ends late
    // leaves the views of that range in place.
    PhotoBinRange m_latestRange;
    QHash<quint64, PhotoBinItemView *> m_visibleItemViews;
    QList<PhotoBinItemView *> m_cacheItemViews;
    std::unique_ptr<ZBBlockRepeatTimer> m_animationScrollTimer;
    int m_createdItemViews = 0;

    // One press: the index under it, where it began, whether a drag may still start.
    std::optional<quint64> m_pressIndex;
    QPointF m_pressPos;
    bool m_pressing = false;
    bool m_dragAllowed = false;
    bool m_dragStarted = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
