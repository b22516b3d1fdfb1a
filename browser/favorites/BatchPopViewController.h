#pragma once
// The small menu of the favorites' batch button: batch rename (not in the
// sandbox), batch resize and batch convert. Each row's represented object is
// its BatchItemType (1 rename, 2 resize, 3 convert).
#include "kit/ZBPopMenuViewController.h"
#include "kit/MainActionType.h"

#include <QList>
#include <memory>

enum BatchItemType : qint64 { BatchItemNone = 0, BatchItemRename = 1, BatchItemResize = 2, BatchItemConvert = 3 };

class BatchPopViewController : public ZBPopMenuViewController, public ZBPopMenuViewDataSource {
    Q_OBJECT
public:
    // withRename: the rename row is offered (outside the sandbox only).
    BatchPopViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView, bool withRename);
    // A menu that pops up in the main window's content view.
    static std::unique_ptr<BatchPopViewController> batchPopViewControllerWithDelegate(ZBPopMenuViewDelegate *delegate);

    // The row's type, 0 for an object that is no row of this menu.
    qint64 batchItemTypeByRepresentedObject(const QVariant &object) const;
    // The batch command of a row type (rename, resize, convert), else MainActionTypeNone.
    static MainActionType mainActionTypeForBatchItemType(qint64 type);
    const QList<qint64> &itemTypes() const { return m_itemTypes; }

    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *menu, const QVariant &parentPepresentedObject) override;
    QVariant popMenuView(ZBPopMenuView *menu, const QVariant &parentPepresentedObject, unsigned itemAtIndex) override;
    QString popMenuView(ZBPopMenuView *menu, const QVariant &itemTitleForRepresentedObject) override;
    QString popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *menu, const QVariant &object,
                                                                  bool checkIcon) override;

private:
    QList<qint64> m_itemTypes;
};
