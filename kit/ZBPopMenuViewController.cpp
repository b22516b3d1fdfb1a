#include "kit/ZBPopMenuViewController.h"

QString ZBPopMenuViewController::popMenuInterface()
{
    static const QString name = [] {
        const QString n = QStringLiteral("PopMenuView");
        ZBPopupViewController::registerInterface(n, [] {
            auto *menu = new ZBPopMenuView;
            menu->resize(60, 36);
            menu->awakeFromNib();
            return menu;
        });
        return n;
    }();
    return name;
}

ZBPopMenuViewController::ZBPopMenuViewController(ZBPopMenuViewDelegate *delegate, QWidget *parentView,
                                                 QObject *parent)
    : ZBPopupViewController(popMenuInterface(), parentView, parent)
{
    if (ZBPopMenuView *menu = popMenuView())
        menu->setDelegate(delegate);
}

ZBPopMenuView *ZBPopMenuViewController::popMenuView() const
{
    return qobject_cast<ZBPopMenuView *>(popupView());
}

std::unique_ptr<ZBPopMenuViewController> ZBPopMenuViewController::popMenuViewControllerWithDataSource(
    ZBPopMenuViewDataSource *dataSource, ZBPopMenuViewDelegate *delegate, QWidget *parentView)
{
    auto controller = std::make_unique<ZBPopMenuViewController>(delegate, parentView);
    if (ZBPopMenuView *menu = controller->popMenuView())
        menu->setDataSource(dataSource);
    return controller;
}
