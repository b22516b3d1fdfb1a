#pragma once
// The share-target menu of the viewer toolbar's and the favorites' share
// buttons: one row per share target whose command the owner offers,
// in the order Flickr, Twitter, Facebook, e-mail, Messages, AirDrop, photo
// library, Aperture. A row's represented object is its ShareType. The rows
// are brought up to date before every showing.
#include "kit/ZBPopMenuViewController.h"

#include <QList>
#include <functional>
#include <memory>

class ShareSelectWebsiteViewController : public ZBPopMenuViewController, public ZBPopMenuViewDataSource {
    Q_OBJECT
public:
    // offered: whether a share command (22 to 29) is offered here.
    ShareSelectWebsiteViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView,
                              std::function<bool(qint64 mainActionType)> offered);

    void updateRows();
    void showAtLocationInWindow(const QPointF &locationInWindow, bool delay);
    // The row's ShareType, 0 for an object that is no row of this menu.
    qint64 shareTypeByRepresentedObject(const QVariant &object) const;
    const QList<qint64> &shareWebsiteTypes() const { return m_types; }

    using ZBPopMenuViewController::popMenuView;
    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *menu, const QVariant &parentPepresentedObject) override;
    QVariant popMenuView(ZBPopMenuView *menu, const QVariant &parentPepresentedObject, unsigned itemAtIndex) override;
    QString popMenuView(ZBPopMenuView *menu, const QVariant &itemTitleForRepresentedObject) override;
    QString popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *menu, const QVariant &object,
                                                                  bool checkIcon) override;

private:
    std::function<bool(qint64)> m_offered;
    QList<qint64> m_types;
};
