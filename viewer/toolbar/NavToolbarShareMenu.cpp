/*
 * Supplies the share menu's rows and titles. Counting the rows takes a fresh snapshot of the
 * offered share types, and the row lookup reads only that snapshot, so the count has to be asked
 * before the rows.
 */
#include "viewer/toolbar/NavToolbarShareMenu.h"

#include "platform/Resources.h"
#include "shell/MainActionType.h"

unsigned NavToolbarShareMenu::numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &)
{
    m_rows = availableShareTypes ? availableShareTypes() : QList<qint64>();
    return unsigned(m_rows.size());
}

QVariant NavToolbarShareMenu::popMenuView(ZBPopMenuView *, const QVariant &, unsigned itemAtIndex)
{
    // An index past the snapshot gives an invalid variant, which shareTypeByRepresentedObject
    // reads as type 0.
    if (itemAtIndex >= unsigned(m_rows.size()))
        return {};
    return QVariant::fromValue(m_rows.at(int(itemAtIndex)));
}

QString NavToolbarShareMenu::popMenuView(ZBPopMenuView *, const QVariant &itemTitleForRepresentedObject)
{
    const MainActionItem *row =
        MainActionTable::itemForType(MainActionTable::mainActionTypeForShareType(shareTypeByRepresentedObject(itemTitleForRepresentedObject)));
    return row && row->titleKey ? Resources::string(QString::fromLatin1(row->titleKey)) : QString();
}

qint64 NavToolbarShareMenu::shareTypeByRepresentedObject(const QVariant &representedObject)
{
    bool ok = false;
    const qint64 type = representedObject.toLongLong(&ok);
    return ok ? type : 0;
}
