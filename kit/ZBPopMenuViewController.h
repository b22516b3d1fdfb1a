#pragma once
// The controller of a pop-up menu: loads the "PopMenuView" layout, makes the
// parent view the menu's container and binds its delegate and data source.
// Show and hide it with showAtLocationInWindow and hide.
#include "kit/ZBPopMenuView.h"
#include "kit/ZBPopupViewController.h"

#include <memory>

class ZBPopMenuViewController : public ZBPopupViewController {
    Q_OBJECT
public:
    ZBPopMenuViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView, QObject *parent = nullptr);

    ZBPopMenuView *popMenuView() const;

    static std::unique_ptr<ZBPopMenuViewController> popMenuViewControllerWithDataSource(
        ZBPopMenuViewDataSource *dataSource, ZBPopMenuViewDelegate *delegate, QWidget *parentView);

private:
    static QString popMenuInterface();
};
