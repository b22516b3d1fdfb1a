#include "shell/MainWndController.h"

#include "platform/NotificationCenter.h"
#include "platform/OperationQueue.h"
#include "shell/AppDelegate.h"
#include "viewer/navigate/NavigateController.h"

MainWndController::MainWndController(QObject *parent) : QObject(parent) {}

MainWndController::~MainWndController()
{
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (delegate && delegate->mainWndController() == this)
        delegate->setMainWndController(nullptr);
}

void MainWndController::setShowMode(ShowMode showMode)
{
    if (showMode == m_showMode)
        return;
    if (showMode == ShowModeViewer && !(m_navigateController && m_navigateController->canSwitchToViewMode())) {
        showMode = ShowModeStartBrowser;
        if (showMode == m_showMode)
            return;
    }
    if (AppDelegate *delegate = AppDelegate::sharedDelegate()) {
        if (OperationQueue *queue = delegate->operationQueue())
            queue->cancelAllOperations();
    }
    const ShowMode old = m_showMode;
    const QVariantMap info{{QStringLiteral("old"), old}, {QStringLiteral("new"), showMode}};
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("willChangeMainShowMode"), nullptr, info);
    m_showMode = showMode;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("didChangeMainShowMode"), nullptr, info);
}

QWidget *MainWndController::containerViewByShowMode(ShowMode showMode) const
{
    switch (showMode) {
    case ShowModeNone:
    case ShowModeViewer:
    case ShowModeOpenedFilesViewer:
    case ShowModeOpenedFilesEmpty:
        return nullptr;
    default:
        return m_containers.value(showMode);
    }
}

void MainWndController::setContainerViewForShowMode(QWidget *container, ShowMode showMode)
{
    m_containers.insert(showMode, container);
}

void MainWndController::registEquivalentResponder(ZBEquivalentResponder *responder, bool regist)
{
    if (!responder)
        return;
    if (regist) {
        if (!m_equivalentResponders.contains(responder))
            m_equivalentResponders.append(responder);
    } else {
        m_equivalentResponders.removeAll(responder);
    }
}

bool MainWndController::offerEventToEquivalentResponders(const Event &event)
{
    // A snapshot: a responder may register or unregister others while it runs.
    const QList<ZBEquivalentResponder *> responders = m_equivalentResponders;
    for (ZBEquivalentResponder *r : responders) {
        if (!m_equivalentResponders.contains(r))
            continue;
        bool consumed = false;
        switch (event.type()) {
        case Event::KeyDown: consumed = r->performKeyDownEquivalent(event); break;
        case Event::KeyUp: consumed = r->performKeyUpEquivalent(event); break;
        case Event::MouseMoved: consumed = r->performMouseMovedEquivalent(event); break;
        case Event::ScrollWheel: consumed = r->performScrollWheelEquivalent(event); break;
        case Event::Magnify: consumed = r->performMagnifyEquivalent(event); break;
        default: return false;
        }
        if (consumed)
            return true;
    }
    return false;
}
