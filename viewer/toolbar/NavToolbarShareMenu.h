#pragma once
// The rows of the toolbar's share menu: one per share target this desktop
// offers, titled by its command's title key.
#include "kit/ZBPopMenuView.h"

#include <QList>
#include <functional>

class NavToolbarShareMenu : public ZBPopMenuViewDataSource {
public:
    // The share types offered here, in menu order (none: an empty menu).
    std::function<QList<qint64>()> availableShareTypes = [] { return QList<qint64>(); };

    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *menu, const QVariant &parent) override;
    QVariant popMenuView(ZBPopMenuView *menu, const QVariant &parent, unsigned itemAtIndex) override;
    QString popMenuView(ZBPopMenuView *menu, const QVariant &itemTitleForRepresentedObject) override;
    // The share type of a row's represented object (0 for none).
    static qint64 shareTypeByRepresentedObject(const QVariant &representedObject);

private:
    QList<qint64> m_rows;
};
