/*
 * Offers a menu of sharing targets, limited to those that the m_offered callback accepts.
 * updateRows filters kRows into m_types, at construction and again each time the menu is shown,
 * and the data-source methods answer from that filtered list. A row's object is its share type
 * number, which is checked against m_types before a title or icon is looked up.
 */
#include "browser/favorites/FavSharePopViewController.h"

#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"

namespace {
struct Row {
    qint64 type;
    const char *titleKey;
    const char *icon;
};
// Rows appear in the order of this table, not in that of their numbers, so moving an entry moves
// its row.
constexpr Row kRows[] = {
    {2, "IDS_MENU_FLICKR", "Icon_ItmFlickr"},      {3, "IDS_MENU_TWITTER", "Icon_ItmTwitter"},
    {1, "IDS_MENU_FACEBOOK", "Icon_ItmFacebook"},  {33, "IDS_MENU_EMAIL", "icon_itmemail"},
    {36, "IDS_MENU_MESSAGE_e", "icon_itmmessage"}, {37, "IDS_MENU_AIRDROP_e", "icon_itmairdrop"},
    {34, "IDS_MENU_IPHOTO", "icon_itmiphoto"},     {35, "IDS_MENU_APERTURE_e", "icon_itmaperture"},
};
const Row *rowFor(qint64 type)
{
    for (const Row &r : kRows) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}
}

FavSharePopViewController::FavSharePopViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView,
                                                     std::function<bool(qint64)> offered)
    : ZBPopMenuViewController(delegate, parentView), m_offered(std::move(offered))
{
    // Fills the rows before the menu gets its data source, so its first query finds them.
    updateRows();
    if (ZBPopMenuView *menu = ZBPopMenuViewController::popMenuView())
        menu->setDataSource(this);
}

std::unique_ptr<FavSharePopViewController>
FavSharePopViewController::shareSelectWebsiteViewControllerWithDelegate(ZBPopMenuViewDelegate *delegate)
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    MainWndController *main = app ? app->mainWndController() : nullptr;
    // Without an application delegate or main window the menu gets no parent view, but the filter
    // still applies.
    return std::make_unique<FavSharePopViewController>(delegate, main ? main->contentView() : nullptr, [](qint64 t) {
        return MainWndController::canShowActionItem(t);
    });
}

void FavSharePopViewController::updateRows()
{
    QList<qint64> types;
    for (const Row &r : kRows) {
        // The callback expects a main action type, so the share type is translated first. With an
        // empty callback no row is offered.
        if (m_offered && m_offered(MainWndController::mainActionTypeForShareType(r.type)))
            types.append(r.type);
    }
    // The menu is reloaded only when the list really differs; an unchanged set of rows leaves it
    // as it is.
    if (types != m_types) {
        m_types = types;
        if (ZBPopMenuView *menu = ZBPopMenuViewController::popMenuView())
            menu->reloadData();
    }
}

void FavSharePopViewController::showAtLocationInWindow(const QPointF &locationInWindow, bool delay)
{
    // What is offered may have changed since the last display, so the rows are brought up to date
    // before the menu appears.
    updateRows();
    ZBPopMenuViewController::showAtLocationInWindow(locationInWindow, delay);
}

qint64 FavSharePopViewController::shareTypeByRepresentedObject(const QVariant &object) const
{
    bool ok = false;
    const qint64 type = object.toLongLong(&ok);
    // A type that is in the table but filtered out also gives 0: if 34 is not offered, object 34
    // has no title or icon.
    return ok && m_types.contains(type) ? type : 0;
}

unsigned FavSharePopViewController::numberOfItemsInPopMenuView(ZBPopMenuView *, const QVariant &)
{
    return unsigned(m_types.size());
}

QVariant FavSharePopViewController::popMenuView(ZBPopMenuView *, const QVariant &, unsigned itemAtIndex)
{
    // An index past the end yields an invalid QVariant instead of reading outside the list.
    return itemAtIndex < unsigned(m_types.size()) ? QVariant(m_types[itemAtIndex]) : QVariant();
}

QString FavSharePopViewController::popMenuView(ZBPopMenuView *, const QVariant &object)
{
    const Row *row = rowFor(shareTypeByRepresentedObject(object));
    return row ? Resources::string(QString::fromLatin1(row->titleKey)) : QString();
}

QString FavSharePopViewController::popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *,
                                                                                         const QVariant &object,
                                                                                         bool checkIcon)
{
    // No row has a check icon, so that request gets an empty name whatever the object is.
    if (checkIcon)
        return QString();
    const Row *row = rowFor(shareTypeByRepresentedObject(object));
    return row ? QString::fromLatin1(row->icon) : QString();
}
