/*
 * Registers a loader that builds a styled menu under one interface name, then has the base
 * controller create its view through that name. The constructor binds the delegate once the view
 * exists, and the static factory adds the data source after that, so both are set before the
 * caller receives a controller it can show.
 */
#include "kit/ZBPopMenuViewController.h"

#include <QColor>


QString ZBPopMenuViewController::popMenuInterface()
{
    // Runs once, for the first controller. The name is fetched as an argument of the base
    // constructor, so the loader is registered before the base looks it up.
    static const QString name = [] {
        const QString n = QStringLiteral("PopMenuView");
        ZBPopupViewController::registerInterface(n, [] {
            auto *menu = new ZBPopMenuView;
            menu->resize(60, 36);
            menu->awakeFromNib();
            // The layout's row colours, for the dark menu background: a light
            // roll-over row, and a dark title on the bright pressed row.
            menu->setItemBkgrdRollColor(QColor(255, 255, 255, 36));
            menu->setItemTitleNormalColor(QColor(Qt::white), QColor(20, 24, 28));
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
