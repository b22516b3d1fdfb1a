#pragma once
// The zoomable image browser grid: items from a data source, each with a
// path, a title and an identifier that changes when its file changes; cell
// images cached by identifier and asked of a thumbnail source for the
// visible cells first (requests for cells scrolled far away are cancelled);
// selection by click, Shift-click, Ctrl-click, rubber band, Ctrl+A and the
// arrow keys; Return handed to the delegate with the selected item, Delete
// and Backspace to the data source with the selection; dragging the selected files out (copy only) and reordering
// drops from the grid itself. Only the visible cells are laid out and drawn.
// No selection highlight is drawn: subclasses mark selected cells themselves.
#include "platform/ImageBrowserLayout.h"
#include "platform/ImageBrowserSelection.h"
#include "platform/ImageBrowserThumbnailCache.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QRect>
#include <functional>
#include <memory>
#include <optional>

class ImageBrowserView;

// One item of the grid.
class ImageBrowserItem {
public:
    virtual ~ImageBrowserItem() = default;
    // None: the item has no identifier (it gets no cell image and no overlay).
    virtual std::optional<QString> imageUID() const = 0;
    // The file the cell image is made from.
    virtual QString imageRepresentation() const = 0;
    virtual QString imageTitle() const = 0;
};
using ImageBrowserItemPtr = std::shared_ptr<const ImageBrowserItem>;

class ImageBrowserDataSource {
public:
    virtual ~ImageBrowserDataSource() = default;
    virtual qsizetype numberOfItemsInImageBrowser(ImageBrowserView *view) = 0;
    virtual ImageBrowserItemPtr imageBrowserItemAtIndex(ImageBrowserView *view, qsizetype index) = 0;
    // Reordering drops from the grid itself: only when this answers true.
    virtual bool imageBrowserAcceptsReorder(ImageBrowserView *) { return false; }
    // Moves the items at the indexes (ascending) to stand before destination
    // (an index of the list before the move); true when the order changed.
    virtual bool imageBrowserMoveItems(ImageBrowserView *, const QList<qsizetype> &, qsizetype) { return false; }
    // Delete or Backspace with items selected: the selected indexes, ascending.
    // The grid reloads afterwards.
    virtual void imageBrowserRemoveItemsAtIndexes(ImageBrowserView *, const QList<qsizetype> &) {}
};

class ImageBrowserDelegate {
public:
    virtual ~ImageBrowserDelegate() = default;
    virtual void imageBrowserSelectionDidChange(ImageBrowserView *) {}
    virtual void imageBrowserCellWasDoubleClickedAtIndex(ImageBrowserView *, qsizetype) {}
    // Return (or Enter) with at least one item selected.
    virtual void imageBrowserReturnPressedAtIndex(ImageBrowserView *, qsizetype) {}
    virtual void imageBrowserCellWasRightClickedAtIndex(ImageBrowserView *, qsizetype, const QPoint &) {}
    virtual void imageBrowserBackgroundWasRightClicked(ImageBrowserView *, const QPoint &) {}
};

// A request for one cell image; cancelling means the answer is not wanted.
class ImageBrowserThumbnailRequest {
public:
    virtual ~ImageBrowserThumbnailRequest() = default;
    virtual void cancel() = 0;
};
// Makes cell images. side is the longer side, in pixels, the cell wants;
// the image given may be smaller when the file is (or its embedded thumbnail
// comes within a quarter of it), never larger. deliver runs on the main
// thread with the image (a null image: the file gave none) or with nothing
// when the work was called off by someone else (the grid asks again later);
// requests are made in the order they should be served, soon for the
// visible cells.
class ImageBrowserThumbnailSource {
public:
    using Deliver = std::function<void(const std::optional<QImage> &)>;
    virtual ~ImageBrowserThumbnailSource() = default;
    virtual std::shared_ptr<ImageBrowserThumbnailRequest> requestThumbnail(const QString &path, int side, bool soon,
                                                                           Deliver deliver) = 0;
};

class ImageBrowserView : public QAbstractScrollArea {
    Q_OBJECT
public:
    // Cell style bits.
    enum CellStyle { CellsStyleShadowed = 1, CellsStyleOutlined = 2, CellsStyleTitled = 4, CellsStyleSubtitled = 8 };

    explicit ImageBrowserView(QWidget *parent = nullptr);
    ~ImageBrowserView() override;

    // Not owned.
    ImageBrowserDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(ImageBrowserDataSource *dataSource);
    ImageBrowserDelegate *delegate() const { return m_delegate; }
    void setDelegate(ImageBrowserDelegate *delegate) { m_delegate = delegate; }
    ImageBrowserThumbnailSource *thumbnailSource() const { return m_thumbnailSource; }
    void setThumbnailSource(ImageBrowserThumbnailSource *source);

    // Reads the count again, keeps the selection that still fits, redraws.
    void reloadData();
    qsizetype numberOfItems() const { return m_count; }
    ImageBrowserItemPtr itemAtIndex(qsizetype index) const;

    double zoomValue() const { return m_zoom; }
    void setZoomValue(double zoom);
    int cellsStyleMask() const { return m_cellsStyleMask; }
    void setCellsStyleMask(int mask);
    QColor titleColor() const { return m_titleColor; }
    void setTitleColor(const QColor &color);

    bool allowsMultipleSelection() const { return m_selection.allowsMultipleSelection(); }
    void setAllowsMultipleSelection(bool multiple) { m_selection.setAllowsMultipleSelection(multiple); }
    QList<qsizetype> selectionIndexes() const { return m_selection.sortedIndexes(); }
    void setSelectionIndexes(const QList<qsizetype> &indexes);
    void selectAllItems();

    // The indexes of the cells the viewport shows, ascending.
    QList<qsizetype> visibleItemIndexes() const;
    // Frames in viewport coordinates; zero rectangles for an index outside the grid.
    QRectF itemFrameAtIndex(qsizetype index) const;
    QRectF imageFrameAtIndex(qsizetype index) const;
    std::optional<qsizetype> indexOfItemAtPoint(const QPoint &viewportPoint) const;
    void scrollIndexToVisible(qsizetype index);
    const ImageBrowserLayout &gridLayout() const { return m_layout; }

    // The cell images kept and the requests under way (benchmarks and tests look).
    const ImageBrowserThumbnailCache &thumbnailCache() const { return m_cache; }
    qsizetype pendingThumbnailRequests() const { return m_requests.size(); }
    // True when every visible cell with an identifier has its image at the
    // size the cell needs (or its failure).
    bool visibleThumbnailsReady() const;
    // The side asked of the thumbnail source for an image box of so many
    // pixels: rounded up to steps of 64, so zooming asks again only now and then.
    static int thumbnailSideForBox(double boxPixels);
    // The side the cells ask for at the present zoom and pixel ratio.
    int thumbnailSide() const;
    // Runs after each drawing of the grid.
    void setDidDrawObserver(std::function<void()> observer) { m_didDrawObserver = std::move(observer); }

    // The standard edit commands reaching the grid while it has the focus.
    virtual void copy() {}
    virtual bool validateStandardCommand(const QString &command);

protected:
    // After each drawing (subclasses bring their overlays in step).
    virtual void didDrawRect() {}
    // The drag operations offered: outside the program and inside it. Qt
    // fixes the offer for the whole drag, so the outside offer is the one made.
    virtual Qt::DropActions sourceOperationMask(bool outsideApplication) const;
    virtual void draggingEnded(Qt::DropAction operation) { (void)operation; }
    // Draws the picture (or the placeholder when it is null) and the title of
    // one cell. The picture comes scaled to the cell's image frame, at the
    // screen's pixel ratio.
    virtual void drawCell(QPainter &painter, qsizetype index, const ImageBrowserItem *item, const QPixmap &picture,
                          bool failed);

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void relayout();
    void updateScrollBars();
    QPointF contentOffset() const;
    QPointF toContent(const QPointF &viewportPoint) const;
    void selectionChanged();
    void requestVisibleThumbnails();
    // An image asked for a smaller side that came out as large as asked (so
    // the file may hold more) is asked for again once the cells outgrow it.
    bool needsLargerImage(const QString &uid, int side) const;
    void cancelRequestsOutside(const QSet<QString> &wanted);
    void startDrag();
    // The cell image scaled to its frame, kept until the zoom or the ratio changes.
    QPixmap scaledPicture(const QString &uid, const QImage &image, const QSizeF &frameSize);
    static int selectionModifiers(Qt::KeyboardModifiers modifiers);

    ImageBrowserDataSource *m_dataSource = nullptr;
    ImageBrowserDelegate *m_delegate = nullptr;
    ImageBrowserThumbnailSource *m_thumbnailSource = nullptr;
    qsizetype m_count = 0;
    double m_zoom = 0.45;
    int m_cellsStyleMask = CellsStyleTitled;
    QColor m_titleColor = QColor::fromRgbF(0.9f, 0.9f, 0.9f, 1.0f);
    ImageBrowserLayout m_layout;
    ImageBrowserSelection m_selection;
    ImageBrowserThumbnailCache m_cache;
    QHash<QString, std::shared_ptr<ImageBrowserThumbnailRequest>> m_requests;
    QHash<QString, int> m_requestSides;
    QHash<QString, QPixmap> m_scaled;
    qreal m_scaledRatio = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::function<void()> m_didDrawObserver;

    // Pointer state.
    QPoint m_pressPoint;
    std::optional<qsizetype> m_pressIndex;
    bool m_pressOnSelected = false;
    int m_pressModifiers = 0;
    bool m_dragging = false;
    bool m_banding = false;
    QRectF m_band;   // content coordinates
};
