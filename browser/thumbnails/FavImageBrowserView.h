#pragma once
#include <functional>
// The grid of the thumbnail browser and of the favorites: the overlay grid
// with its own cells (no selection highlight; the overlay frame shows the
// selection), image-only scroller knobs, and copy and menu validation handed
// to the controller that owns the grid. Drags offer the files for copying only
// (one offer holds for the whole drag, and outside the program that is copy).
#include "browser/thumbnails/ZBImageBrowserView.h"
#include "kit/ZBImageScroller.h"
#include "kit/ZBNineSliceImageRep.h"

class FavImageBrowserView;

// What the grid asks of its owner beyond the overlay calls. Each answers
// false when the owner does not take the call.
class FavImageBrowserViewDelegate : public ZBImageBrowserViewDelegate {
public:
    virtual bool imageBrowserViewCopy(FavImageBrowserView *) { return false; }
    // command is the standard action ("copy:", "selectAll:"); the owner may
    // set the title and marks the item handled, then its answer counts.
    virtual bool imageBrowserViewValidateMenuItem(FavImageBrowserView *, const QString &command, QString *title,
                                                  bool *handled)
    {
        (void)command;
        (void)title;
        (void)handled;
        return false;
    }

    // The grid's own two commands, answered from a command check: "copy:" as
    // Copy and "selectAll:" as Select All, titled; others are not handled.
    static bool validateCopyAndSelectAll(const QString &command, QString *title, bool *handled,
                                         const std::function<bool(int mainActionType)> &canDoAction);
};

// Draws one cell: the picture (or its placeholder) and the title; never a
// selection highlight.
class FavImageBrowserCell {
public:
    static void draw(QPainter &painter, const ImageBrowserLayout &layout, qsizetype index, const QString &title,
                     const QPixmap &picture, bool failed, bool titled, const QColor &titleColor);
};

class FavImageBrowserView : public ZBImageBrowserView {
    Q_OBJECT
public:
    explicit FavImageBrowserView(QWidget *parent = nullptr);

    void copy() override;
    bool validateStandardCommand(const QString &command) override;
    // The title the owner gave the last validated command (empty: none).
    QString lastValidatedTitle() const { return m_lastTitle; }
    Qt::DropActions sourceOperationMaskForDraggingContext(bool outsideApplication) const
    {
        return sourceOperationMask(outsideApplication);
    }

protected:
    Qt::DropActions sourceOperationMask(bool outsideApplication) const override;
    void drawCell(QPainter &painter, qsizetype index, const ImageBrowserItem *item, const QPixmap &picture,
                  bool failed) override;

private:
    FavImageBrowserViewDelegate *favDelegate() const;
    QString m_lastTitle;
};

// The overlay of every cell: a nine-slice frame that changes with the
// selection, open where the picture is.
class FavBrowserExtraItemViewController : public ZBImageBrowserExtraItemViewController {
public:
    FavBrowserExtraItemViewController();
    void updateUIWithCellFrame(const QRectF &cellFrame, const QRectF &cellImageFrame, bool selected) override;
    // The two shared frames, made on first use.
    static const ZBNineSliceImageRepPtr &shadowBackground(bool selected);
};

class FavBrowserViewScroller : public ZBImageScroller {
    Q_OBJECT
public:
    explicit FavBrowserViewScroller(QWidget *parent = nullptr);
};

class FavBrowserViewHorScroller : public ZBImageScroller {
    Q_OBJECT
public:
    explicit FavBrowserViewHorScroller(QWidget *parent = nullptr);
};
