/*
 * Supplies the rows of a small pop-up menu and maps a chosen row to its command. The constructor
 * settles the list of row types once, and the data-source methods answer from it: a row count, an
 * object for each index, then a title and icon for that object. The object is the type number
 * itself, so objects coming back are checked against the list before kRows is consulted.
 */
#include "browser/favorites/BatchPopViewController.h"

#include "foundation/ZBBookmarkCache.h"
#include "platform/Resources.h"
#include "viewer/navigate/NavHost.h"

namespace {
struct Row {
    qint64 type;
    const char *titleKey;
    const char *icon;
};
constexpr Row kRows[] = {
    {BatchItemRename, "IDS_BatchRename", "icon_itmrename"},
    {BatchItemResize, "IDS_BatchResize", "icon_itmresize"},
    {BatchItemConvert, "IDS_BatchConvert", "icon_itmconvert"},
};
// Returns null for a type without a table entry, including the 0 that stands for an unknown
// object; callers turn that into an empty string.
const Row *rowFor(qint64 type)
{
    for (const Row &r : kRows) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}
}

BatchPopViewController::BatchPopViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView, bool withRename)
    : ZBPopMenuViewController(delegate, parentView)
{
    if (withRename)
        m_itemTypes.append(BatchItemRename);
    m_itemTypes.append(BatchItemResize);
    m_itemTypes.append(BatchItemConvert);
    // Set after the list is filled, so a query made as soon as the menu has its source sees the
    // final rows.
    if (ZBPopMenuView *menu = ZBPopMenuViewController::popMenuView())
        menu->setDataSource(this);
}

std::unique_ptr<BatchPopViewController>
BatchPopViewController::batchPopViewControllerWithDelegate(ZBPopMenuViewDelegate *delegate)
{
    NavHost *host = NavHost::installed();
    const bool withRename = MainActionTable::canShowActionItem(MainActionTypeBatchRename,
                                                               ZBBookmarkCache::defaultCache().isSandBoxed(), nullptr);
    // Without an installed host the menu is created with no parent view.
    return std::make_unique<BatchPopViewController>(delegate, host ? host->contentView() : nullptr, withRename);
}

qint64 BatchPopViewController::batchItemTypeByRepresentedObject(const QVariant &object) const
{
    bool ok = false;
    const qint64 type = object.toLongLong(&ok);
    // Being a valid number is not enough. In a menu built without rename the list is {2, 3}, so
    // object 1 gives 0 and then has no title or icon.
    return ok && m_itemTypes.contains(type) ? type : 0;
}

MainActionType BatchPopViewController::mainActionTypeForBatchItemType(qint64 type)
{
    switch (type) {
    case BatchItemRename: return MainActionTypeBatchRename;
    case BatchItemResize: return MainActionTypeBatchResize;
    case BatchItemConvert: return MainActionTypeBatchConvert;
    default: return MainActionTypeNone;
    }
}

unsigned BatchPopViewController::numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &)
{
    return unsigned(m_itemTypes.size());
}

QVariant BatchPopViewController::popMenuView(ZBPopMenuView *, const QVariant &, unsigned itemAtIndex)
{
    // An index past the end gives an invalid QVariant: with two rows, index 2 does.
    return itemAtIndex < unsigned(m_itemTypes.size()) ? QVariant(m_itemTypes[itemAtIndex]) : QVariant();
}

QString BatchPopViewController::popMenuView(ZBPopMenuView *, const QVariant &object)
{
    const Row *row = rowFor(batchItemTypeByRepresentedObject(object));
    return row ? Resources::string(QString::fromLatin1(row->titleKey)) : QString();
}

QString BatchPopViewController::popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *,
                                                                                      const QVariant &object,
                                                                                      bool checkIcon)
{
    if (checkIcon)
        return QString();
    const Row *row = rowFor(batchItemTypeByRepresentedObject(object));
    return row ? QString::fromLatin1(row->icon) : QString();
}
