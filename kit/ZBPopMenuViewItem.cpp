/*
 * A prototype item makes one new item per represented object, and each new item gets its row view
 * from a table of loaders keyed by layout name. A click runs from the row's action to the item and
 * on to the menu's delegate; checked and enabled are asked of the same delegate and not stored.
 * Menu and row are held by weak pointers, so either may be destroyed before the item.
 */
#include "kit/ZBPopMenuViewItem.h"

#include "kit/KitLabels.h"
#include "kit/ZBPopMenuItemView.h"
#include "kit/ZBPopMenuView.h"

#include <QHash>
#include <QLabel>

namespace {

// The standard row: 24 points high, white title in the application font.
ZBPopMenuItemView *makeStandardRow()
{
    auto *row = new ZBPopMenuItemView;
    row->resize(120, 24);
    QLabel *title = KitLabels::makeTitleField(row, Qt::white, Qt::AlignLeft | Qt::AlignVCenter);
    title->resize(100, 18);
    row->setTxtItemTitle(title);
    return row;
}

QHash<QString, ZBPopMenuViewItem::RowLoader> &rowLayouts()
{
    // Built on first use, so a registration made during another file's static initialisation
    // already finds the standard layout in the table.
    static QHash<QString, ZBPopMenuViewItem::RowLoader> table{
        {QStringLiteral("PopMenuItemView"), makeStandardRow}};
    return table;
}

}  // namespace

ZBPopMenuViewItem::ZBPopMenuViewItem(const QString &nibName, QObject *parent) : QObject(parent), m_nibName(nibName)
{
}

ZBPopMenuViewItem::~ZBPopMenuViewItem()
{
    // The row is not deleted here and may outlive the item, so its back pointer is cleared. If the
    // row went first, m_view is already null.
    if (m_view)
        m_view->setPopMenuViewItem(nullptr);
}

void ZBPopMenuViewItem::registerRowLayout(const QString &nibName, RowLoader loader)
{
    // Replaces a loader of the same name, the standard one included; rows already made stay as
    // they are.
    rowLayouts().insert(nibName, std::move(loader));
}

ZBPopMenuViewItem *ZBPopMenuViewItem::newItemForRepresentedObject(const QVariant &representedObject,
                                                                  const QVariant &parentPepresentedObject,
                                                                  ZBPopMenuView *popMenuView)
{
    // The menu, not the prototype, becomes the parent, so the item lives no longer than the menu.
    auto *item = new ZBPopMenuViewItem(m_nibName, popMenuView);
    item->setPopMenuView(popMenuView);
    item->setRepresentedObject(representedObject);
    item->setRepresentedParentObject(parentPepresentedObject);
    // An unregistered name gives the standard row, and so does a name registered with an empty
    // function, which the next line catches.
    const RowLoader loader = rowLayouts().value(m_nibName, makeStandardRow);
    ZBPopMenuItemView *row = loader ? loader() : makeStandardRow();
    item->m_view = row;
    row->setPopMenuViewItem(item);
    row->setTarget(item);
    // The row keeps this action and may still send it after the item is gone; the weak pointer
    // turns such a click into nothing.
    QPointer<ZBPopMenuViewItem> weak(item);
    row->setAction([weak](ZBSimButtonBase *sender) {
        if (weak)
            weak->itemViewActionHandler(sender);
    });
    // Called last, when the row already has its item, target and action.
    row->awakeFromNib();
    return item;
}

void ZBPopMenuViewItem::itemViewActionHandler(QObject *)
{
    if (m_popMenuView && m_popMenuView->delegate())
        m_popMenuView->delegate()->popMenuViewItemClicked(m_popMenuView, m_representedObject,
                                                          m_representedParentObject);
}

bool ZBPopMenuViewItem::itemChecked() const
{
    if (!m_popMenuView || !m_popMenuView->delegate())
        return false;
    return m_popMenuView->delegate()->popMenuViewItemChecked(m_popMenuView, m_representedObject,
                                                             m_representedParentObject);
}

bool ZBPopMenuViewItem::itemEnabled() const
{
    // Without a menu or delegate a row counts as enabled and unchecked, the same answers the
    // delegate interface gives by default.
    if (!m_popMenuView || !m_popMenuView->delegate())
        return true;
    return m_popMenuView->delegate()->popMenuViewItemEnabled(m_popMenuView, m_representedObject,
                                                             m_representedParentObject);
}

ZBPopMenuItemView *ZBPopMenuViewItem::view() const
{
    return m_view;
}

ZBPopMenuView *ZBPopMenuViewItem::popMenuView() const
{
    return m_popMenuView;
}

double ZBPopMenuViewItem::itemWidthToFit() const
{
    return m_view ? m_view->itemWidthToFit() : 0;
}
