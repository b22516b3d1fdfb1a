/*
 * Paints what lies behind the show modes and turns clicks and drops into controller calls. The
 * tile is a child widget at the bottom of the stack; taking its image away lets the black of
 * paintEvent show in full screen. Mode notifications and the full screen hooks both end in
 * updateBackgroundImage, which decides between the two. A drag is reduced to a DraggingInfo,
 * judged once on entering and again when dropped.
 */
#include "shell/ZBMainWndContentView.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "kit/ZBNineSliceImageView.h"
#include "platform/NotificationCenter.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavigateController.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QUrl>

ZBMainWndContentView::ZBMainWndContentView(QWidget *parent) : QWidget(parent)
{
    m_background = new ZBNineSliceImageView(this);
    m_background->setObjectName(QStringLiteral("nineSliceImageViewBkgrd"));
    // Kept below its siblings, so that it never covers the view of a mode.
    m_background->lower();
}

ZBMainWndContentView::~ZBMainWndContentView() { registNotifications(false); }

void ZBMainWndContentView::awakeFromNib()
{
    m_bkgrdImageRep = ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("bg_maintile"), QPointF(5, 5), QPointF(5, 5));
    m_background->setBackgroundImageRep(m_bkgrdImageRep);
    setAcceptDrops(true);
    registNotifications(true);
}

void ZBMainWndContentView::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Both awakeFromNib and the destructor come through here; the observer is added only when
    // setObserving returns true.
    if (!center.setObserving(this, m_registered, regist))
        return;
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                       [this](const Notification &n) { didChangeMainShowMode(n); });
}

bool ZBMainWndContentView::windowIsFullScreen() const
{
    return window() && (window()->windowState() & Qt::WindowFullScreen);
}

void ZBMainWndContentView::didChangeMainShowMode(const Notification &n)
{
    const qint64 oldMode = n.userInfo.value(QStringLiteral("old")).toLongLong();
    const qint64 newMode = n.userInfo.value(QStringLiteral("new")).toLongLong();
    // In full screen the tile depends only on whether this is the start screen, so other changes
    // cannot alter it. Going from the start screen to the viewer removes the tile there; going
    // from the viewer to crop is skipped.
    if (oldMode == ShowModeStartBrowser || newMode == ShowModeStartBrowser)
        updateBackgroundImage(windowIsFullScreen());
}

void ZBMainWndContentView::updateBackgroundImage(bool fullScreen)
{
    // The state comes from the caller, because willEnterFullScreen passes true whatever the window
    // reports at that moment. Without a controller the mode counts as ShowModeNone: tile in a
    // window, none in full screen.
    const qint64 mode = m_controller ? m_controller->showMode() : ShowModeNone;
    const bool showTile = !fullScreen || mode == ShowModeStartBrowser;
    m_background->setBackgroundImageRep(showTile ? m_bkgrdImageRep : ZBNineSliceImageRepPtr());
    update();
}

void ZBMainWndContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // No layout manages the tile, so it has to follow each resize by hand.
    m_background->setGeometry(rect());
    // The views of the modes fill the content view.
    for (QObject *child : children()) {
        // The children can include plain objects and separate windows such as dialogs; both are
        // passed over. A view opts in through the property, and one that gets it later is first
        // sized here at the next resize.
        auto *w = qobject_cast<QWidget *>(child);
        if (w && !w->isWindow() && w->property("fillsContentView").toBool())
            w->setGeometry(rect());
    }
}

void ZBMainWndContentView::paintEvent(QPaintEvent *event)
{
    if (windowIsFullScreen()) {
        QPainter painter(this);
        // Only the exposed part is filled; the tile, being a child, is drawn over this when it has
        // an image.
        painter.fillRect(event->rect(), Qt::black);
        return;
    }
    QWidget::paintEvent(event);
}

bool ZBMainWndContentView::doubleClicked()
{
    if (!m_controller)
        return false;
    const qint64 mode = m_controller->showMode();
    // In any other mode the false return hands the double click on to QWidget.
    if (mode != ShowModeStartBrowser && mode != ShowModeViewer && mode != ShowModeCrop)
        return false;
    // Through the viewer, which ends a running swipe first.
    if (NavigateController *nav = m_controller->navigateController())
        nav->toggleFullScreen();
    else
        m_controller->toggleFullScreen();
    return true;
}

void ZBMainWndContentView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The button is tested first, since doubleClicked already toggles full screen as it answers.
    if (event->button() == Qt::LeftButton && doubleClicked()) {
        event->accept();
        return;
    }
    QWidget::mouseDoubleClickEvent(event);
}

void ZBMainWndContentView::contextMenuEvent(QContextMenuEvent *event)
{
    // The menu is tried only in the viewer; when it reports false, the event goes on to the base
    // class.
    if (m_controller && m_controller->showMode() == ShowModeViewer
        && m_controller->popUpContextMenuWithEvent(event->globalPos(), this)) {
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

Qt::DropAction ZBMainWndContentView::draggingEntered(const DraggingInfo &info) const
{
    // These cheap tests come before the file search, which may have to look into subfolders.
    if (info.fromThisApplication || !info.hasFileNames || !info.sourceAllowsCopy)
        return Qt::IgnoreAction;
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    if (!delegate)
        return Qt::IgnoreAction;
    const bool sub = delegate->mainConfig() && delegate->mainConfig()->viewPhotosInSubfolder();
    return delegate->firstSupportedFileInPaths(info.fileNames, sub).isEmpty() ? Qt::IgnoreAction : Qt::CopyAction;
}

bool ZBMainWndContentView::performDragOperation(const DraggingInfo &info)
{
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    // A drag from inside is never accepted while dragging; refuse it here too.
    if (!delegate || !info.hasFileNames || info.fromThisApplication)
        return true;
    const bool sub = delegate->mainConfig() && delegate->mainConfig()->viewPhotosInSubfolder();
    // The search is repeated because the drop brings its own DraggingInfo. A drop of unsupported
    // files opens nothing, yet still returns true.
    const bool found = !delegate->firstSupportedFileInPaths(info.fileNames, sub).isEmpty();
    if (info.sourceAllowsCopy && found && m_controller)
        m_controller->openFiles(info.fileNames, sub);
    return true;
}

ZBMainWndContentView::DraggingInfo ZBMainWndContentView::infoFor(const QDropEvent *event)
{
    DraggingInfo info;
    // Qt gives a source object only for drags begun in this application; for others it is null.
    info.fromThisApplication = event->source() != nullptr;
    info.sourceAllowsCopy = event->possibleActions() & Qt::CopyAction;
    const QMimeData *mime = event->mimeData();
    if (mime && mime->hasUrls()) {
        for (const QUrl &url : mime->urls()) {
            // Web addresses and other remote URLs are left out. Two local files and one web link
            // give two names; a web link alone gives none, and the drag is then ignored.
            if (url.isLocalFile())
                info.fileNames.append(ZBPathString::pathWithFileURL(url));
        }
    }
    info.hasFileNames = !info.fileNames.isEmpty();
    return info;
}

void ZBMainWndContentView::dragEnterEvent(QDragEnterEvent *event)
{
    if (draggingEntered(infoFor(event)) == Qt::CopyAction) {
        // The copy is set explicitly, since the source may propose a move.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void ZBMainWndContentView::dragMoveEvent(QDragMoveEvent *event)
{
    // Accepted at the enter: keep offering the copy over the whole view.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}

void ZBMainWndContentView::dropEvent(QDropEvent *event)
{
    const DraggingInfo info = infoFor(event);
    performDragOperation(info);
    // Copy is reported even when nothing was opened, so a source offering a move is not told that
    // its files were moved.
    event->setDropAction(Qt::CopyAction);
    event->accept();
}
