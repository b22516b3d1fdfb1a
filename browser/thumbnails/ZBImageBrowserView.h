#pragma once
// The image browser grid with one overlay view per visible item, supplied by
// the delegate and kept in step with scrolling, zooming, reloading and
// selection after every drawing. Overlays of items that left the view are
// pooled and handed to the items that come in, so the grid holds about as
// many overlays as it shows items, however many items it has.
#include "platform/ImageBrowserView.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

class ZBImageBrowserView;

// The controller of one overlay: its view and the identifier of the item it shows.
class ZBImageBrowserExtraItemViewController {
public:
    explicit ZBImageBrowserExtraItemViewController(QWidget *view = nullptr);
    virtual ~ZBImageBrowserExtraItemViewController();
    ZBImageBrowserExtraItemViewController(const ZBImageBrowserExtraItemViewController &) = delete;
    ZBImageBrowserExtraItemViewController &operator=(const ZBImageBrowserExtraItemViewController &) = delete;

    // Null once the view has gone.
    QWidget *view() const { return m_view; }
    void setView(QWidget *view) { m_view = view; }
    // Frames in the grid's viewport coordinates.
    virtual void updateUIWithCellFrame(const QRectF &cellFrame, const QRectF &cellImageFrame, bool selected);
    QString itemImageUID() const { return m_itemImageUID; }
    void setItemImageUID(const QString &uid) { m_itemImageUID = uid; }

private:
    QPointer<QWidget> m_view;
    QString m_itemImageUID;
};

// An overlay: a controller, or a plain view that is its own overlay.
struct ZBImageBrowserOverlay {
    std::shared_ptr<ZBImageBrowserExtraItemViewController> controller;
    QPointer<QWidget> plainView;
    QWidget *view() const { return controller ? controller->view() : plainView.data(); }
};
using ZBImageBrowserOverlayPtr = std::shared_ptr<ZBImageBrowserOverlay>;

// What the grid asks of its delegate for overlays. The responds...
// functions say whether the delegate offers the matching call.
class ZBImageBrowserViewDelegate : public ImageBrowserDelegate {
public:
    virtual bool respondsToExtraItemViewController() const { return false; }
    virtual std::shared_ptr<ZBImageBrowserExtraItemViewController>
    extraItemViewControllerForImageBrowserView(ZBImageBrowserView *) { return nullptr; }
    virtual bool respondsToExtraItemView() const { return false; }
    // A new view; the grid takes it over.
    virtual QWidget *extraItemViewForImageBrowserView(ZBImageBrowserView *) { return nullptr; }
    // How far an overlay reaches beyond its frame (left and top, right and
    // bottom); false when the delegate does not say.
    virtual bool imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *, QPointF *leftTop, QPointF *rightBottom)
    {
        (void)leftTop;
        (void)rightBottom;
        return false;
    }
    // true: over the whole cell frame; false or none: over the cell's image frame.
    virtual std::optional<bool> isExtraItemViewOnWholeFrameForImageBrowserView(ZBImageBrowserView *)
    {
        return std::nullopt;
    }
};

class ZBImageBrowserView : public ImageBrowserView {
    Q_OBJECT
public:
    explicit ZBImageBrowserView(QWidget *parent = nullptr);
    ~ZBImageBrowserView() override;

    // The overlay's view: the controller's view, or the plain view.
    static QWidget *itemExtraViewByItemExtraViewRep(const ZBImageBrowserOverlayPtr &overlay);
    static ZBImageBrowserExtraItemViewController *
    convertItemExtraViewRepToExtraItemViewController(const ZBImageBrowserOverlayPtr &overlay);
    // A frame grown by the outsets (y down: leftTop.y above, rightBottom.y below).
    static QRectF extraItemViewFrame(const QRectF &frame, const QPointF &leftTop, const QPointF &rightBottom);

    // Brings the overlays in step with the visible items.
    void updateItemUI();

    const QHash<QString, ZBImageBrowserOverlayPtr> &extraItemViewReps() const { return m_extraItemViewReps; }
    const QList<ZBImageBrowserOverlayPtr> &extraItemViewRepPool() const { return m_extraItemViewRepPool; }

protected:
    void didDrawRect() override { updateItemUI(); }
    ZBImageBrowserViewDelegate *overlayDelegate() const;

private:
    ZBImageBrowserOverlayPtr newOverlay(ZBImageBrowserViewDelegate *delegate);

    QHash<QString, ZBImageBrowserOverlayPtr> m_extraItemViewReps;
    QList<ZBImageBrowserOverlayPtr> m_extraItemViewRepPool;
    QList<QString> m_shownOrder;   // the keys of the shown overlays, in grid order
    bool m_updating = false;
};
