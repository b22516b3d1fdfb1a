/*
 * Builds the widgets that float over the image and keeps them fitted to the host. The constructor
 * creates and stacks them and then watches the host, whose resizes run layout. NavOverlayGeometry
 * computes the places; here they are rounded to whole pixels. install hands the same widgets to
 * the controller, which fills, shows and hides them. They belong to their Qt parents, not to this
 * object.
 */
#include "platform/Resources.h"
#include "viewer/navigate/NavViewerOverlays.h"

#include "kit/ZBButton.h"
#include "viewer/navigate/NavOverlayGeometry.h"
#include "viewer/navigate/NavStatusView.h"
#include "viewer/navigate/NavigateController.h"

#include <QEvent>
#include <QLabel>
#include <QRegion>

namespace {

// Mouse events go past such a widget and its children to what lies behind. The controller finds
// out about hovering from the widget's geometry instead.
QWidget *passThrough(QWidget *parent, const char *name)
{
    auto *w = new QWidget(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setAttribute(Qt::WA_TransparentForMouseEvents);
    return w;
}

}

NavViewerOverlays::NavViewerOverlays(QWidget *host) : QObject(host), m_host(host)
{
    // The hover strips only answer hit tests; they never take the pointer.
    m_prevHover = passThrough(host, "viewPrevHitest");
    m_nextHover = passThrough(host, "viewNextHitest");
    m_hitTestNavToolbar = passThrough(host, "viewHitTestNavToolbar");

    m_navInfoContainer = passThrough(host, "viewNavInfoContainer");
    m_statusContainer = new QWidget(m_navInfoContainer);
    m_statusContainer->setObjectName(QStringLiteral("viewNavStatusContainer"));
    m_statusView = new NavStatusView(m_statusContainer);
    m_statusView->setObjectName(QStringLiteral("viewNavStatus"));
    auto *label = new QLabel;
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, QColor(235, 235, 235));
    label->setPalette(palette);
    m_statusView->setTextField(label);
    m_statusContainer->hide();

    // The arrows' container takes the pointer only over the arrows.
    m_nextPrevContainer = new QWidget(host);
    m_nextPrevContainer->setObjectName(QStringLiteral("viewNextPrevContainer"));
    m_prev = new ZBButton(m_nextPrevContainer);
    m_prev->setObjectName(QStringLiteral("btnPrev"));
    m_next = new ZBButton(m_nextPrevContainer);
    m_next->setObjectName(QStringLiteral("btnNext"));
    m_prev->setAccessibleName(Resources::string(QStringLiteral("IDS_Previous")));
    m_next->setAccessibleName(Resources::string(QStringLiteral("IDS_Next")));
    // Pressed and held, an arrow repeats.
    m_prev->setContinuous(true);
    m_next->setContinuous(true);

    // Raised in this order, the arrows end up in front of the other overlays.
    for (QWidget *w : {m_prevHover, m_nextHover, m_hitTestNavToolbar, m_navInfoContainer, m_nextPrevContainer})
        w->raise();
    host->installEventFilter(this);
    layout();
}

void NavViewerOverlays::install(NavigateController *controller)
{
    // A null controller only detaches: later layouts then no longer refresh the status.
    m_controller = controller;
    if (!controller)
        return;
    controller->setNavInfoContainer(m_navInfoContainer);
    controller->setStatusView(m_statusView, m_statusContainer);
    controller->setNextPrevButtons(m_prev, m_next, m_prevHover, m_nextHover, m_nextPrevContainer);
    controller->setToolbarPlaces(m_host, nullptr, nullptr, nullptr, m_hitTestNavToolbar);
}

void NavViewerOverlays::layout()
{
    if (!m_host)
        return;
    const QRect bounds = m_host->rect();
    const NavOverlayGeometry::Layout l = NavOverlayGeometry::layoutForBounds(QSizeF(bounds.size()));
    m_prevHover->setGeometry(l.prevHover.toRect());
    m_nextHover->setGeometry(l.nextHover.toRect());
    m_hitTestNavToolbar->setGeometry(l.toolbarHitTest.toRect());
    m_navInfoContainer->setGeometry(bounds);
    m_statusContainer->resize(l.statusContainerSize.toSize());
    // The container spans only the band of the arrows: its fade repaints
    // that band, not the whole window above the image.
    const QRect prev = l.prevButton.toRect(), next = l.nextButton.toRect();
    // The smallest rectangle around both arrows. Children are placed relative to its corner:
    // arrows at x 20 and 900 give a band starting at 20, in which they sit at 0 and 880.
    const QRect band = prev.united(next);
    m_nextPrevContainer->setGeometry(band);
    m_prev->setGeometry(prev.translated(-band.topLeft()));
    m_next->setGeometry(next.translated(-band.topLeft()));
    // Without the mask the stretch between the arrows would swallow clicks meant for the image.
    m_nextPrevContainer->setMask(QRegion(prev.translated(-band.topLeft())) + QRegion(next.translated(-band.topLeft())));
    // The bubble's place depends on the rectangles just changed. Sending the unchanged status
    // through updateStatusInfo again places it anew.
    if (m_controller)
        m_controller->updateStatusInfo(m_controller->statusText(), m_controller->statusShowWaiting(),
                                       m_controller->statusLoadingPlacement());
}

bool NavViewerOverlays::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_host && event->type() == QEvent::Resize)
        layout();
    return QObject::eventFilter(watched, event);
}
