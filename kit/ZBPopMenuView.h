#pragma once
// The system's own small menu: a column of rows (icon or check mark, title)
// on a sliced background, popped up by the pop-up machinery. Its rows are
// rebuilt from the data source on every show; the delegate decides which rows
// are enabled or checked and hears the clicks. The rows follow the pointer,
// and Up and Down move a highlight that Return (or Enter) chooses; a menu
// taller than the room it has scrolls its rows (wheel and highlight).
#include "kit/PopMenuLayout.h"
#include "kit/ZBPopupView.h"
#include "kit/ZBSimButtonBase.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QVariant>
#include <vector>

class ZBMultiSliceImageView;
class ZBPopMenuView;
#include "kit/ZBPopMenuViewItem.h"
class ZBPopMenuItemView;

// The parent object handed to the data source and delegate is always invalid here.
class ZBPopMenuViewDataSource {
public:
    virtual ~ZBPopMenuViewDataSource() = default;
    virtual unsigned numberOfItemsInPopMenuView(ZBPopMenuView *menu, const QVariant &parentPepresentedObject) = 0;
    // The represented object of a row.
    virtual QVariant popMenuView(ZBPopMenuView *menu, const QVariant &parentPepresentedObject, unsigned itemAtIndex) = 0;
    // The row's title, already localised.
    virtual QString popMenuView(ZBPopMenuView *menu, const QVariant &itemTitleForRepresentedObject) = 0;
    // The base name of the row's plain icon (check false) or of its check mark; empty for none.
    virtual QString popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *, const QVariant &, bool)
    {
        return QString();
    }
    // Declared for data sources; the menu never asks it.
    virtual QImage popMenuViewIconImageForRepresentedObjectCheckIcon(ZBPopMenuView *, const QVariant &, bool)
    {
        return QImage();
    }
};

class ZBPopMenuViewDelegate {
public:
    virtual ~ZBPopMenuViewDelegate() = default;
    virtual void popMenuViewItemClicked(ZBPopMenuView *, const QVariant & /*representedObject*/,
                                        const QVariant & /*parentPepresentedObject*/) {}
    // After the menu was shown (true) or hidden.
    virtual void popMenuView(ZBPopMenuView *, bool /*viewShowed*/) {}
    virtual bool popMenuViewItemChecked(ZBPopMenuView *, const QVariant &, const QVariant &) { return false; }
    virtual bool popMenuViewItemEnabled(ZBPopMenuView *, const QVariant &, const QVariant &) { return true; }
};

class ZBPopMenuView : public ZBPopupView, private ZBSimButtonBaseDelegate {
    Q_OBJECT
public:
    // An empty menu with its background, row container and row prototype; awakeFromNib gives the looks.
    explicit ZBPopMenuView(QWidget *parent = nullptr);
    ~ZBPopMenuView() override;

    // The background "bg_popbin" (rows 10, 16 from the top; columns 16, 20, 40, 44), margins (5, 8) and (5, 20).
    void awakeFromNib();

    ZBPopMenuViewDataSource *dataSource() const { return m_dataSource; }
    void setDataSource(ZBPopMenuViewDataSource *dataSource) { m_dataSource = dataSource; }
    ZBPopMenuViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZBPopMenuViewDelegate *delegate) { m_delegate = delegate; }
    double minWidth() const { return m_minWidth; }
    void setMinWidth(double minWidth) { m_minWidth = minWidth; }

    // Row dividers counted from the top of the image, column dividers from its left.
    void setBackgroundImage(const QImage &image, const QList<double> &imageRowDivValues,
                            const QList<double> &imageColDivValues);
    void setItemContainerMarginLeftTop(const QPointF &leftTop, const QPointF &rightBottom);
    void setItemTitleNormalColor(const QColor &normal, const QColor &push);
    void setItemBkgrdRollColor(const QColor &color);

    // Forgets the rows (they are rebuilt at the next updateItems).
    void reloadData();
    // Builds and lays out the rows unless they are built.
    void updateItems();

    void setVisible(bool visible) override;

    ZBMultiSliceImageView *multiSliceImageViewBkgrd() const { return m_multiSliceImageViewBkgrd; }
    QWidget *itemContainerView() const { return m_itemContainerView; }
    ZBPopMenuViewItem *viewItemPrototype() const { return m_viewItemPrototype; }
    void setViewItemPrototype(ZBPopMenuViewItem *prototype);
    QList<ZBPopMenuViewItem *> viewItems() const;
    bool itemsBuilt() const { return m_itemsBuilt; }
    QPointF itemContainerMarginLeftTop() const { return m_marginLeftTop; }
    QPointF itemContainerMarginRightBottom() const { return m_marginRightBottom; }

    // The keyboard's row (-1: none), and the first row shown when the rows scroll.
    int highlightedIndex() const { return m_highlighted; }
    void setHighlightedIndex(int index);
    double scrollOffset() const { return m_scrollOffset; }
    void scrollBy(double delta);
    // The menu shows fewer rows than it has (it scrolls).
    bool isScrolling() const { return m_visibleRowHeight < m_layout.totalRowHeight; }

protected:
    void willViewShowed(bool shown) override;
    void didViewShowed(bool shown) override;
    bool popupKeyDown(const Event &event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void simButtonBaseMouseEntered(ZBSimButtonBase *button) override;
    void layoutContents();
    void scrollToRow(int index);

    ZBPopMenuViewDataSource *m_dataSource = nullptr;
    ZBPopMenuViewDelegate *m_delegate = nullptr;
    ZBMultiSliceImageView *m_multiSliceImageViewBkgrd = nullptr;
    QWidget *m_rowClip = nullptr;
    QWidget *m_itemContainerView = nullptr;
    QPointer<ZBPopMenuViewItem> m_viewItemPrototype;
    QPointF m_marginLeftTop;
    QPointF m_marginRightBottom;
    QColor m_itemTitleNormalColor;
    QColor m_itemTitlePushColor;
    QColor m_itemBkgrdRollColor;
    double m_minWidth = 0;
    std::vector<QPointer<ZBPopMenuViewItem>> m_viewItems;
    bool m_itemsBuilt = false;
    PopMenuLayout::Result m_layout;
    double m_visibleRowHeight = 0;
    double m_scrollOffset = 0;
    int m_highlighted = -1;
    bool m_layingOut = false;
};
