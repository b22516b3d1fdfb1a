// The overlay grid: one pooled overlay per visible item, reused as the grid
// scrolls, moved to the pool when its item leaves or changes identifier,
// framed by the delegate's outsets, and told the selection; and the grid's
// copy, validation and drag rules.
#include "browser/thumbnails/FavImageBrowserView.h"
#include "kit/ZBNineSliceImageView.h"

#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct Item : ImageBrowserItem {
    std::optional<QString> uid;
    std::optional<QString> imageUID() const override { return uid; }
    QString imageRepresentation() const override { return QStringLiteral("/nowhere/x.jpg"); }
    QString imageTitle() const override { return QStringLiteral("x.jpg"); }
};

struct Controller : ZBImageBrowserExtraItemViewController {
    Controller() : ZBImageBrowserExtraItemViewController(new QWidget) {}
    void updateUIWithCellFrame(const QRectF &, const QRectF &, bool s) override { selected = s; }
    bool selected = false;
};

struct NoImages : ImageBrowserThumbnailSource {
    std::shared_ptr<ImageBrowserThumbnailRequest> requestThumbnail(const QString &, int, bool, Deliver) override
    {
        return nullptr;
    }
};

struct Owner : ImageBrowserDataSource, FavImageBrowserViewDelegate {
    QList<std::shared_ptr<Item>> items;
    int made = 0;
    bool controllers = true, views = false, insets = true;
    qsizetype numberOfItemsInImageBrowser(ImageBrowserView *) override { return items.size(); }
    ImageBrowserItemPtr imageBrowserItemAtIndex(ImageBrowserView *, qsizetype i) override { return items.value(i); }
    bool respondsToExtraItemViewController() const override { return controllers; }
    std::shared_ptr<ZBImageBrowserExtraItemViewController> extraItemViewControllerForImageBrowserView(ZBImageBrowserView *) override
    {
        ++made;
        return std::make_shared<Controller>();
    }
    bool respondsToExtraItemView() const override { return views; }
    QWidget *extraItemViewForImageBrowserView(ZBImageBrowserView *) override
    {
        ++made;
        return new QWidget;
    }
    bool imageBrowserViewExtraItemViewOutsets(ZBImageBrowserView *, QPointF *lt, QPointF *rb) override
    {
        if (!insets)
            return false;
        *lt = QPointF(7, 6);
        *rb = QPointF(12, 12);
        return true;
    }
    // Copy and validation.
    bool copyTaken = false, copied = false;
    bool claimCopy = true;
    bool imageBrowserViewCopy(FavImageBrowserView *) override
    {
        copied = true;
        return copyTaken;
    }
    bool imageBrowserViewValidateMenuItem(FavImageBrowserView *, const QString &command, QString *title,
                                          bool *handled) override
    {
        if (command != QLatin1String("copy:") || !claimCopy)
            return false;
        *title = QStringLiteral("Copy it");
        *handled = true;
        return true;
    }
};

// 1,000 items; a 400 x 300 viewport at zoom 0 shows 5 columns by 4 rows.
struct Grid {
    Owner owner;
    NoImages images;
    FavImageBrowserView view;
    explicit Grid(int count = 1000)
    {
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<Item>();
            item->uid = QStringLiteral("uid-%1").arg(i);
            owner.items.append(item);
        }
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setThumbnailSource(&images);
        view.setZoomValue(0);
        view.setDelegate(&owner);
        view.setDataSource(&owner);
        view.resize(400, 300);
        view.show();
        QApplication::processEvents();
    }
    void scrollTo(int y)
    {
        view.verticalScrollBar()->setValue(y);
        view.updateItemUI();
    }
    ZBImageBrowserOverlay *overlayOf(int i) const
    {
        return view.extraItemViewReps().value(QStringLiteral("uid-%1").arg(i)).get();
    }
    int visibleOverlayViews() const
    {
        int n = 0;
        for (QWidget *w : view.viewport()->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            n += w->isVisible() ? 1 : 0;
        return n;
    }
};

}

TEST(ZBImageBrowserView, OverlaysArePooledSoTheirNumberFollowsTheVisibleItems)
{
    Grid g;
    g.view.updateItemUI();
    ASSERT_EQ(g.view.visibleItemIndexes().size(), 20);
    EXPECT_EQ(g.owner.made, 20);
    EXPECT_EQ(g.visibleOverlayViews(), 20);

    // One row down: the items still visible keep their overlays; the row that
    // left hands its overlays, in order, to the row that came in.
    QList<ZBImageBrowserOverlay *> leaving;
    for (int i = 0; i < 5; ++i)
        leaving.append(g.overlayOf(i));
    ZBImageBrowserOverlay *stays = g.overlayOf(7);
    g.scrollTo(92);
    EXPECT_EQ(g.view.visibleItemIndexes().first(), 5);
    EXPECT_EQ(g.overlayOf(7), stays);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(g.overlayOf(20 + i), leaving[i]) << i;
    EXPECT_EQ(g.owner.made, 20);

    // Through the whole grid: never more overlays than items shown at once.
    qsizetype most = 20;
    for (int y = 0; y <= g.view.verticalScrollBar()->maximum(); y += 37) {
        g.scrollTo(y);
        most = std::max(most, g.view.visibleItemIndexes().size());
        EXPECT_EQ(g.visibleOverlayViews(), g.view.visibleItemIndexes().size());
    }
    EXPECT_EQ(most, 25);   // five partly visible rows at some offsets
    EXPECT_EQ(g.owner.made, most);
    EXPECT_EQ(g.view.extraItemViewReps().size() + g.view.extraItemViewRepPool().size(), most);
}

TEST(ZBImageBrowserView, FramesIdentifiersAndSelectionReachTheOverlays)
{
    // (7, 6) / (12, 12) outsets around a 80 x 60 frame at (100, 200): y down,
    // 6 above and 12 below.
    EXPECT_EQ(ZBImageBrowserView::extraItemViewFrame(QRectF(100, 200, 80, 60), {7, 6}, {12, 12}),
              QRectF(93, 194, 99, 78));

    Grid g(30);
    g.view.updateItemUI();
    const QRectF image = g.view.imageFrameAtIndex(3);
    QWidget *view3 = g.overlayOf(3)->view();
    EXPECT_EQ(view3->geometry(), ZBImageBrowserView::extraItemViewFrame(image, {7, 6}, {12, 12}).toRect());

    g.view.setSelectionIndexes({3});
    g.view.updateItemUI();
    EXPECT_TRUE(static_cast<Controller *>(g.overlayOf(3)->controller.get())->selected);
    EXPECT_FALSE(static_cast<Controller *>(g.overlayOf(4)->controller.get())->selected);

    // A changed identifier: the old key leaves, the item shows an overlay under its new one.
    g.owner.items[3]->uid = QStringLiteral("uid-3-modified");
    g.view.updateItemUI();
    EXPECT_FALSE(g.view.extraItemViewReps().contains("uid-3"));
    ASSERT_TRUE(g.view.extraItemViewReps().contains("uid-3-modified"));
    EXPECT_EQ(g.view.extraItemViewReps().value("uid-3-modified")->controller->itemImageUID(), "uid-3-modified");
    EXPECT_EQ(g.owner.made, 20);

    // An item without identifier ends the walk: it and the ones after it lose their overlays.
    g.owner.items[10]->uid.reset();
    g.view.updateItemUI();
    EXPECT_EQ(g.view.extraItemViewReps().size(), 10);
    EXPECT_EQ(g.view.extraItemViewRepPool().size(), 10);
    EXPECT_EQ(g.visibleOverlayViews(), 10);
}

TEST(ZBImageBrowserView, PlainViewsAndDelegatesWithoutOverlays)
{
    Grid g(8);
    g.owner.controllers = false;
    g.owner.views = true;
    g.owner.insets = false;
    ZBImageBrowserView plain;   // a fresh grid for the plain-view delegate
    plain.setThumbnailSource(&g.images);
    plain.setZoomValue(0);
    plain.setDelegate(&g.owner);
    plain.setDataSource(&g.owner);
    plain.resize(400, 300);
    plain.show();
    QApplication::processEvents();
    plain.updateItemUI();
    ASSERT_EQ(plain.extraItemViewReps().size(), 8);
    const ZBImageBrowserOverlayPtr first = plain.extraItemViewReps().value("uid-0");
    EXPECT_EQ(first->controller, nullptr);
    ASSERT_NE(first->plainView, nullptr);
    // Without outsets the overlay frames the image frame itself.
    EXPECT_EQ(first->plainView->geometry(), plain.imageFrameAtIndex(0).toRect());

    g.owner.views = false;   // answers neither: nothing is touched
    ZBImageBrowserView none;
    none.setDelegate(&g.owner);
    none.setDataSource(&g.owner);
    none.updateItemUI();
    EXPECT_TRUE(none.extraItemViewReps().isEmpty());
}

TEST(FavImageBrowserView, CopyValidationAndDragsGoToTheOwner)
{
    Grid g(4);
    g.view.copy();
    EXPECT_TRUE(g.owner.copied);
    // A claimed command takes the owner's answer and title; an unclaimed one the grid's own.
    EXPECT_TRUE(g.view.validateStandardCommand("copy:"));
    EXPECT_EQ(g.view.lastValidatedTitle(), "Copy it");
    g.owner.claimCopy = false;
    EXPECT_FALSE(g.view.validateStandardCommand("copy:"));
    EXPECT_TRUE(g.view.validateStandardCommand("selectAll:"));

    // Copy only outside the program, every operation inside it.
    EXPECT_EQ(g.view.sourceOperationMaskForDraggingContext(true), Qt::DropActions(Qt::CopyAction));
    EXPECT_TRUE(g.view.sourceOperationMaskForDraggingContext(false) & Qt::MoveAction);

    // Without a delegate the commands do nothing.
    FavImageBrowserView lone;
    lone.copy();
    EXPECT_FALSE(lone.validateStandardCommand("copy:"));
}

TEST(FavBrowserExtraItemViewController, TheFrameShowsTheSelection)
{
    FavBrowserExtraItemViewController c;
    auto *view = static_cast<ZBNineSliceImageNoLayerView *>(c.view());
    c.updateUIWithCellFrame({}, {}, true);
    EXPECT_EQ(view->bkNineSliceImageRep(), FavBrowserExtraItemViewController::shadowBackground(true));
    c.updateUIWithCellFrame({}, {}, false);
    EXPECT_EQ(view->bkNineSliceImageRep(), FavBrowserExtraItemViewController::shadowBackground(false));
    EXPECT_NE(FavBrowserExtraItemViewController::shadowBackground(true),
              FavBrowserExtraItemViewController::shadowBackground(false));
    EXPECT_EQ(FavBrowserExtraItemViewController::shadowBackground(true)->nineSliceSizeRightBottom(), QPointF(19, 18));
}

TEST(ImageBrowserView, PointerClicksAndRubberBandsSelect)
{
    Grid g(30);
    QWidget *vp = g.view.viewport();
    auto center = [&](int i) { return g.view.itemFrameAtIndex(i).center().toPoint(); };
    QTest::mouseClick(vp, Qt::LeftButton, Qt::NoModifier, center(0));
    EXPECT_EQ(g.view.selectionIndexes(), QList<qsizetype>{0});
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ShiftModifier, center(2));
    EXPECT_EQ(g.view.selectionIndexes(), (QList<qsizetype>{0, 1, 2}));
    QTest::mouseClick(vp, Qt::LeftButton, Qt::ControlModifier, center(1));
    EXPECT_EQ(g.view.selectionIndexes(), (QList<qsizetype>{0, 2}));
    // A plain click on a selected cell keeps the selection until the release
    // (a drag of all of it may start), then chooses that cell alone.
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, center(2));
    EXPECT_EQ(g.view.selectionIndexes(), (QList<qsizetype>{0, 2}));
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, center(2));
    EXPECT_EQ(g.view.selectionIndexes(), QList<qsizetype>{2});

    // A band from the gap left of cell 5 across cells 5 and 6 (row 1).
    const QRectF five = g.view.itemFrameAtIndex(5), six = g.view.itemFrameAtIndex(6);
    const QPoint from(int(five.left()) - 4, int(five.top()) + 10);
    const QPoint to(int(six.center().x()), int(six.center().y()));
    QTest::mousePress(vp, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_TRUE(g.view.selectionIndexes().isEmpty());   // the background press cleared it
    QTest::mouseMove(vp, to);
    QTest::mouseRelease(vp, Qt::LeftButton, Qt::NoModifier, to);
    EXPECT_EQ(g.view.selectionIndexes(), (QList<qsizetype>{5, 6}));
}

namespace {

// Records requests; answers only when told.
struct RecordingImages : ImageBrowserThumbnailSource {
    struct Request : ImageBrowserThumbnailRequest {
        bool cancelled = false;
        void cancel() override { cancelled = true; }
    };
    struct Entry {
        QString path;
        int side;
        bool soon;
        std::shared_ptr<Request> request;
        Deliver deliver;
    };
    QList<Entry> entries;
    std::shared_ptr<ImageBrowserThumbnailRequest> requestThumbnail(const QString &path, int side, bool soon, Deliver deliver) override
    {
        entries.append({path, side, soon, std::make_shared<Request>(), std::move(deliver)});
        return entries.last().request;
    }
};

struct PathItem : Item {
    QString path;
    QString imageRepresentation() const override { return path; }
};

// count items "uid-<n>" of the files "/p/<n>.jpg".
void addPathItems(Owner &owner, int count)
{
    for (int i = 0; i < count; ++i) {
        auto item = std::make_shared<PathItem>();
        item->uid = QStringLiteral("uid-%1").arg(i);
        item->path = QStringLiteral("/p/%1.jpg").arg(i);
        owner.items.append(item);
    }
}

}

TEST(ImageBrowserView, VisibleCellsAreAskedFirstAndCellsScrolledAwayAreCalledOff)
{
    Owner owner;
    addPathItems(owner, 1000);
    RecordingImages images;
    ImageBrowserView view;
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setThumbnailSource(&images);
    view.setZoomValue(0);
    view.setDataSource(&owner);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
    // The 20 visible cells first and soon, then the next screen, later.
    ASSERT_EQ(images.entries.size(), 35);   // 20 visible and the three rows below
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(images.entries[i].path, QStringLiteral("/p/%1.jpg").arg(i));
        EXPECT_TRUE(images.entries[i].soon);
    }
    EXPECT_FALSE(images.entries[20].soon);
    EXPECT_EQ(view.pendingThumbnailRequests(), images.entries.size());

    // An answer fills the cache; the grid asks no more for that cell.
    images.entries[0].deliver(QImage(16, 12, QImage::Format_ARGB32_Premultiplied));
    EXPECT_TRUE(view.thumbnailCache().contains("uid-0"));

    // Far down the grid: the first screen's open requests are called off.
    view.verticalScrollBar()->setValue(92 * 100);
    view.viewport()->repaint();
    for (int i = 1; i < 20; ++i)
        EXPECT_TRUE(images.entries[i].request->cancelled) << i;
    EXPECT_FALSE(images.entries.last().request->cancelled);
    EXPECT_LE(view.pendingThumbnailRequests(), 60);
    // A request called off by someone else is asked again at the next drawing.
    const qsizetype before = images.entries.size();
    images.entries.last().deliver(std::nullopt);
    view.viewport()->repaint();
    EXPECT_EQ(images.entries.size(), before + 1);
    EXPECT_EQ(images.entries.last().path, images.entries[before - 1].path);
}

TEST(ImageBrowserView, CellsThatOutgrowTheirImagesAskForLargerOnes)
{
    Owner owner;
    addPathItems(owner, 3);
    RecordingImages images;
    ImageBrowserView view;
    view.setThumbnailSource(&images);
    view.setZoomValue(0);   // 48-point boxes
    view.setDataSource(&owner);
    view.resize(1200, 600);
    view.show();
    QApplication::processEvents();
    view.viewport()->repaint();
    const int small = ImageBrowserView::thumbnailSideForBox(48 * view.devicePixelRatioF());
    ASSERT_EQ(images.entries.size(), 3);
    for (const auto &e : images.entries)
        EXPECT_EQ(e.side, small);
    // Cell 0 gets as much as it asked for, cell 1 the whole of a smaller
    // file, cell 2 is still loading.
    images.entries[0].deliver(QImage(small, small * 3 / 4, QImage::Format_ARGB32_Premultiplied));
    images.entries[1].deliver(QImage(30, 20, QImage::Format_ARGB32_Premultiplied));

    // The largest cells: cell 0 is asked again for the larger side and shows
    // its small image, enlarged to the box, until that comes; cell 1 holds
    // all its file has; cell 2's request for the small side gives way.
    view.setZoomValue(1);
    view.viewport()->repaint();
    const int large = ImageBrowserView::thumbnailSideForBox(320 * view.devicePixelRatioF());
    ASSERT_EQ(images.entries.size(), 5);
    EXPECT_EQ(images.entries[3].path, "/p/0.jpg");
    EXPECT_EQ(images.entries[3].side, large);
    EXPECT_EQ(images.entries[4].path, "/p/2.jpg");
    EXPECT_EQ(images.entries[4].side, large);
    EXPECT_TRUE(images.entries[2].request->cancelled);
    EXPECT_EQ(view.imageFrameAtIndex(0).size(), QSizeF(320, 240));
    EXPECT_EQ(view.imageFrameAtIndex(1).size(), QSizeF(320, 213));
    EXPECT_FALSE(view.visibleThumbnailsReady());
    images.entries[3].deliver(QImage(large, large * 3 / 4, QImage::Format_ARGB32_Premultiplied));
    images.entries[4].deliver(QImage(large, large / 2, QImage::Format_ARGB32_Premultiplied));
    view.viewport()->repaint();
    EXPECT_TRUE(view.visibleThumbnailsReady());
    EXPECT_EQ(view.thumbnailCache().imageSize("uid-0"), QSize(large, large * 3 / 4));
    // Smaller cells again: the larger images serve them; nothing more is asked.
    view.setZoomValue(0.2);
    view.viewport()->repaint();
    EXPECT_EQ(images.entries.size(), 5);
}
