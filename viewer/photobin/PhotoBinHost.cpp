/*
 * Ties the photo bin to the viewer: the constructor builds the controller and a hidden container,
 * hooks into the content view, image view and navigate controller, then lays out and sets the
 * first visibility. Later changes arrive as resize events, show-mode notifications or the
 * showPhotoBin callback, and end in layoutContainer or updateVisibility. m_shown holds the last
 * applied state, against which updateVisibility compares. The navigate controller is held as a
 * plain pointer and used in the destructor, so it must outlive this object.
 */
#include "viewer/photobin/PhotoBinHost.h"

#include "foundation/MainConfig.h"
#include "platform/NotificationCenter.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/photobin/PhotoBinGeometry.h"
#include "viewer/photobin/PhotoBinScrollView.h"
#include "viewer/photobin/PhotoBinViewController.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace {
constexpr int kContainerHeight = PhotoBinViewController::kViewHeight;

MainConfig *mainConfig()
{
    AppDelegate *app = AppDelegate::sharedDelegate();
    return app ? app->mainConfig() : nullptr;
}
} // namespace

PhotoBinHost::PhotoBinHost(NavigateController *navigateController, ZBOpenGLView *openGLView, QWidget *contentView)
    : m_navigate(navigateController),
      m_glView(openGLView),
      m_contentView(contentView),
      m_bin(std::make_unique<PhotoBinViewController>(navigateController))
{
    // Comes first because the later steps and callbacks work with the controller's view.
    m_bin->loadView();
    if (m_contentView) {
        m_container = new QWidget(m_contentView);
        m_container->setObjectName(QStringLiteral("photoBinContainer"));
        m_container->hide();
        m_contentView->installEventFilter(this);
    }
    if (m_glView)
        m_glView->setDelegate(this);
    // These callbacks capture this, so the destructor has to replace them before the object goes.
    NavPendingParts &pending = m_navigate->pendingParts();
    pending.photoBinMaxVisibleItemCount = [this] { return maxVisibleItemCount(); };
    // The strip keeps its clip area while the bin is hidden: page steps keep their size.
    pending.photoBinWholeVisibleItemCountOfCurPage = [this] { return qsizetype(m_bin->wholeVisibleItemCountOfCurPage()); };
    // The flag is ignored: visibility is worked out afresh from the setting and the show mode.
    pending.showPhotoBin = [this](bool) { updateVisibility(); };
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                                                    [this](const Notification &) { updateVisibility(); });
    layoutContainer();
    updateVisibility();
}

PhotoBinHost::~PhotoBinHost()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    // Cleared only if still ours, so a delegate set by someone else since then stays in place.
    if (m_glView && m_glView->delegate() == this)
        m_glView->setDelegate(nullptr);
    NavPendingParts &pending = m_navigate->pendingParts();
    pending.photoBinMaxVisibleItemCount = [] { return qsizetype(40); };
    pending.photoBinWholeVisibleItemCountOfCurPage = [] { return qsizetype(0); };
    pending.showPhotoBin = [](bool) {};
    // The controller goes before the container its view is shown in. The container may already
    // have been deleted with the content view; its QPointer is then null and the delete does
    // nothing.
    m_bin.reset();
    delete m_container.data();
}

bool PhotoBinHost::binShown() const
{
    MainConfig *config = mainConfig();
    AppDelegate *app = AppDelegate::sharedDelegate();
    MainWndController *main = app ? app->mainWndController() : nullptr;
    const bool viewer = main && main->showMode() == ShowModeViewer;
    return viewer && config && config->photoBinVisible() && m_container;
}

void PhotoBinHost::updateVisibility()
{
    const bool show = binShown();
    // An unchanged state is skipped, except when the bin should be shown but its view has been
    // moved to another parent; then it is put back.
    if (show == m_shown && (!show || m_bin->view()->parentWidget() == m_container))
        return;
    // Set before layoutContainer, which reads it to decide whether to hand the bin its container.
    m_shown = show;
    if (show) {
        layoutContainer();
        m_container->show();
        m_container->raise();
        m_bin->show(true, m_container);
    } else {
        m_bin->show(false, nullptr);
        if (m_container)
            m_container->hide();
    }
    // The fitted image keeps clear of the bin.
    if (NavImageView *view = m_navigate->openGLView())
        view->setFitinMargins(0, 0, 0, show ? kContainerHeight : 1.0);
}

void PhotoBinHost::layoutContainer()
{
    if (!m_container || !m_contentView)
        return;
    const QRect bounds = m_contentView->rect();
    // Full width along the bottom edge; y is down, so the top is the content height less the
    // bin's.
    m_container->setGeometry(0, bounds.height() - kContainerHeight, bounds.width(), kContainerHeight);
    if (m_shown)
        m_bin->show(true, m_container);
}

qsizetype PhotoBinHost::maxVisibleItemCount() const
{
    // The bin's own width: a wider window on a wider screen keeps more files.
    double binWidth = 0;
    // While the bin is hidden the width stays 0, which makes the capacity fall back to the widest
    // screen.
    if (m_shown && m_bin->view())
        binWidth = m_bin->view()->width();
    double widest = 0;
    for (QScreen *screen : QGuiApplication::screens())
        widest = std::max(widest, double(screen->geometry().width()));
    return qsizetype(PhotoBinCapacity::maxVisibleItemCount(m_bin->photoBinItemWidth(), binWidth, widest));
}

bool PhotoBinHost::openGLView(ZBOpenGLView *view, QMouseEvent *event)
{
    return m_navigate->beginDraggingSessionInView(view, event, m_navigate->curFileIndex());
}

bool PhotoBinHost::eventFilter(QObject *watched, QEvent *event)
{
    // Qt sends Resize after the new size is set, so rect() is already current. The event is passed
    // on, not consumed.
    if (watched == m_contentView && event->type() == QEvent::Resize)
        layoutContainer();
    return QObject::eventFilter(watched, event);
}
