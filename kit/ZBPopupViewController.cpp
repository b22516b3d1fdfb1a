/*
 * Keeps one table of view loaders by name for the whole program and builds a pop-up from it when a
 * controller is constructed. Later calls are passed on to that view through a weak pointer and do
 * nothing once it is gone.
 */
#include "kit/ZBPopupViewController.h"

#include <QHash>

namespace {
QHash<QString, ZBPopupViewController::InterfaceLoader> &interfaces()
{
    static QHash<QString, ZBPopupViewController::InterfaceLoader> table;
    return table;
}
}  // namespace

ZBPopupViewController::ZBPopupViewController(const QString &nibName, QWidget *parentView, QObject *parent)
    : QObject(parent)
{
    const InterfaceLoader loader = interfaces().value(nibName);
    m_view = loader ? loader() : new ZBPopupView;
    // Covers a loader that returned null, so the view exists from here on.
    if (!m_view)
        m_view = new ZBPopupView;
    m_view->setViewPopMenuContainer(parentView);
}

ZBPopupViewController::~ZBPopupViewController()
{
    // If a parent widget already deleted the view, the pointer is null and this does nothing.
    delete m_view.data();
}

void ZBPopupViewController::registerInterface(const QString &nibName, InterfaceLoader loader)
{
    interfaces().insert(nibName, std::move(loader));
}

void ZBPopupViewController::showAtLocationInWindow(const QPointF &locationInWindow, bool delay)
{
    if (m_view)
        m_view->showAtLocationInWindow(locationInWindow, delay);
}

void ZBPopupViewController::hide(bool delay)
{
    if (m_view)
        m_view->hide(delay);
}
