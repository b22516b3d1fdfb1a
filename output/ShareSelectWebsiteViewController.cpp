/*
 * Fills a pop-up menu with share targets, acting as the menu's own data source. updateRows filters
 * the fixed order through the owner's m_offered into m_types, and the menu reads its count,
 * objects, titles and icons back from that list. A row's object is its share type, with 0 standing
 * for no row.
 */
#include "output/ShareSelectWebsiteViewController.h"

#include "platform/Resources.h"
#include "output/SharingService.h"
#include "kit/MainActionType.h"

namespace {
// The menu's order of the share targets.
constexpr qint64 kRowOrder[] = {2, 3, 1, 33, 36, 37, 34, 35};
}

ShareSelectWebsiteViewController::ShareSelectWebsiteViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView,
                                                     std::function<bool(qint64)> offered)
    : ZBPopMenuViewController(delegate, parentView), m_offered(std::move(offered))
{
    // The rows are ready before the menu gets its source, in case it asks at once.
    updateRows();
    if (ZBPopMenuView *menu = ZBPopMenuViewController::popMenuView())
        menu->setDataSource(this);
}

void ShareSelectWebsiteViewController::updateRows()
{
    QList<qint64> types;
    for (qint64 type : kRowOrder) {
        // The owner is asked by command number, so the share type is translated first. Without a
        // function, no row is offered.
        if (m_offered && m_offered(MainActionTable::mainActionTypeForShareType(type)))
            types.append(type);
    }
    if (types != m_types) {
        // Stored before reloadData, because the menu reads the rows back from m_types; an
        // unchanged list causes no reload.
        m_types = types;
        if (ZBPopMenuView *menu = ZBPopMenuViewController::popMenuView())
            menu->reloadData();
    }
}

void ShareSelectWebsiteViewController::showAtLocationInWindow(const QPointF &locationInWindow, bool delay)
{
    // What the owner offers may have changed since the last showing.
    updateRows();
    ZBPopMenuViewController::showAtLocationInWindow(locationInWindow, delay);
}

qint64 ShareSelectWebsiteViewController::shareTypeByRepresentedObject(const QVariant &object) const
{
    bool ok = false;
    const qint64 type = object.toLongLong(&ok);
    // A value that is no number, or a type no longer among the rows, gives 0, and title and icon
    // are then empty.
    return ok && m_types.contains(type) ? type : 0;
}

unsigned ShareSelectWebsiteViewController::numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &)
{
    return unsigned(m_types.size());
}

QVariant ShareSelectWebsiteViewController::popMenuView(ZBPopMenuView *, const QVariant &, unsigned itemAtIndex)
{
    // An index past the end gives an invalid object instead of reading outside the list.
    return itemAtIndex < unsigned(m_types.size()) ? QVariant(m_types[itemAtIndex]) : QVariant();
}

QString ShareSelectWebsiteViewController::popMenuView(ZBPopMenuView *, const QVariant &object)
{
    const qint64 type = shareTypeByRepresentedObject(object);
    return type ? Resources::string(SharingService::titleKey(type)) : QString();
}

QString ShareSelectWebsiteViewController::popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *,
                                                                                         const QVariant &object,
                                                                                         bool checkIcon)
{
    // These rows have no check mark, so only the ordinary icon is named.
    if (checkIcon)
        return QString();
    const qint64 type = shareTypeByRepresentedObject(object);
    return type ? SharingService::iconName(type) : QString();
}
