/*
 * Joins the toolbar, the photo bin and the file-information line to the viewer. The constructor
 * builds the three, then fills the viewer's hook tables with callbacks into them, so the viewer
 * reaches the toolbar through those hooks. In the other direction, the toolbar reads favorites and
 * share targets through functions set here. The information line is refreshed from notifications.
 * The destructor undoes the hooks before it frees the parts, because most callbacks hold a plain
 * toolbar pointer.
 */
#include "viewer/toolbar/NavViewerToolbar.h"

#include "foundation/MainConfig.h"
#include "platform/NotificationCenter.h"
#include "foundation/AppServices.h"
#include "output/SharingService.h"
#include "viewer/navigate/NavFavoriteFiles.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/navigate/NavigateView.h"
#include "viewer/photobin/PhotoBinScrollView.h"
#include "viewer/photobin/PhotoBinViewController.h"
#include "viewer/toolbar/FavBinButton.h"
#include "viewer/toolbar/NavToolbarController.h"

#include <QEvent>

// The photo bin controller with the holder view it is shown in.
class NavViewerToolbar::PhotoBin : public QObject, public NavToolbarPhotoBin {
public:
    explicit PhotoBin(NavigateController *navigate) : m_bin(std::make_unique<PhotoBinViewController>(navigate))
    {
        m_bin->loadView();
        m_holder = new QWidget;
        m_holder->setObjectName(QStringLiteral("photoBinContainer"));
        m_holder->setFixedHeight(PhotoBinViewController::kViewHeight);
        m_holder->installEventFilter(this);
    }
    // The controller goes first, while the holder it was shown in still exists. The holder pointer
    // is null if a parent widget has already deleted it, and deleting null does nothing.
    ~PhotoBin() override
    {
        m_bin.reset();
        delete m_holder.data();
    }
    QWidget *view() const override { return m_holder; }
    void show(bool show) override
    {
        // Recorded before the controller is called, so a resize of the holder raised during that
        // call sees the new state and cannot bring back a bin that is being hidden.
        m_shown = show;
        m_bin->show(show, show ? m_holder.data() : nullptr);
    }
    double photoBinItemWidth() const override { return m_bin->photoBinItemWidth(); }
    qsizetype wholeVisibleItemCountOfCurPage() const override { return qsizetype(m_bin->wholeVisibleItemCountOfCurPage()); }
    void resetAllFiles() override { m_bin->resetAllFiles(); }
    PhotoBinViewController *controller() const { return m_bin.get(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The holder's height is fixed, so a later resize is a change of width; showing the bin
        // again in the same holder passes it on. A hidden bin is skipped, since this call would
        // make it appear.
        if (watched == m_holder && event->type() == QEvent::Resize && m_shown)
            m_bin->show(true, m_holder);
        // The event is only watched, so the holder still handles its own resize.
        return false;
    }

private:
    std::unique_ptr<PhotoBinViewController> m_bin;
    QPointer<QWidget> m_holder;
    bool m_shown = false;
};

NavViewerToolbar::NavViewerToolbar(NavigateController *navigate, QWidget *contentView, ZBOpenGLView *openGLView)
    : m_navigate(navigate), m_glView(openGLView)
{
    // Made before the toolbar, which takes it as a constructor argument.
    m_fileInfoView = new NavFileInfoView(contentView);
    m_toolbar = std::make_unique<NavToolbarController>(navigate, contentView, openGLView, m_fileInfoView);
    m_toolbar->awakeFromNib();
    m_photoBin = std::make_unique<PhotoBin>(navigate);
    // The toolbar keeps a bare pointer; the bin stays owned here and has to be taken back from the
    // toolbar before it is freed.
    m_toolbar->setPhotoBin(m_photoBin.get());
    if (m_glView)
        m_glView->setDelegate(this);
    // The navigator is a floating panel: it stays above the toolbar.
    if (QWidget *navigator = navigate->navigateView())
        navigator->raise();

    // Asked anew at each call, so the toolbar and its menu work from the current list of targets.
    m_toolbar->setAvailableShareTypes([] { return SharingService::defaultSharingService().availableShareTypes(); });
    NavToolbarFavorites &favorites = m_toolbar->favorites();
    favorites.favoriteFileCount = [navigate] {
        // The favorites are looked up at each call instead of being captured, so a viewer without
        // them simply reads as 0 favorites here and as false in the two functions below.
        NavFavoriteFiles *f = navigate->favoriteFiles();
        return f ? f->favoriteFileCount() : qsizetype(0);
    };
    favorites.isFavoriteFile = [navigate](const ZBPathString &path) {
        NavFavoriteFiles *f = navigate->favoriteFiles();
        return f && f->isFavoriteFile(path);
    };
    favorites.lastFavoriteThumb = [navigate](QImage *thumb, qint64 *angle) {
        NavFavoriteFiles *f = navigate->favoriteFiles();
        const std::optional<ZBPathString> last = f ? f->getLastFavoriteFile() : std::nullopt;
        // A value in last implies that f is not null, because a null f gives nullopt above; the
        // test on last therefore guards both.
        return last && f->favoriteThumb(*last, thumb, angle);
    };
    navigate->setFavoriteBinButton(m_toolbar->btnFavoriteBin());

    NavToolbarHooks &parts = navigate->toolbarHooks();
    // Held weakly, because the line is a child of the content view and may be deleted with it; the
    // callbacks then do nothing.
    QPointer<NavFileInfoView> line = m_fileInfoView;
    parts.setFileImgBaseInfo = [line](const ZBFileImgBaseInfoPtr &info, qint64 mask) {
        if (line)
            line->setFileImgBaseInfo(info, mask);
    };
    // A plain pointer, unlike the line above: each hook that captures it must be replaced before
    // the toolbar is destroyed.
    NavToolbarController *toolbar = m_toolbar.get();
    parts.showSandboxAccessTips = [toolbar] { toolbar->showSandboxAccessTips(); };
    parts.hideSandboxAccessTips = [toolbar](bool showToolbar) { toolbar->hideSandboxAccessTips(showToolbar); };
    parts.photoBinMaxVisibleItemCount = [toolbar] { return toolbar->photoBinMaxVisibleItemCount(); };
    parts.photoBinWholeVisibleItemCountOfCurPage = [toolbar] { return toolbar->photoBinWholeVisibleItemCountOfCurPage(); };
    parts.switchPhotoBin = [toolbar] { toolbar->switchPhotoBin(); };
    parts.updateFavPhotoBoxUI = [toolbar] { toolbar->updateFavPhotoBoxUI(); };
    parts.beginAniFavorFile = [toolbar](bool adding) { toolbar->beginAniFavorFile(adding); };
    parts.endAniFavorFile = [toolbar](bool adding) { toolbar->endAniFavorFile(adding); };

    // The heart tip and the line's margins, as the viewer asks for them.
    NavPanelHooks &panels = navigate->panelHooks();
    panels.hideLoveIntroTips = [toolbar](bool animated) { toolbar->hideLoveIntroTips(animated); };
    panels.curLoveIntroTipsShowStatus = [toolbar] { return toolbar->curLoveIntroTipsShowStatus(); };
    panels.setFileInfoMargins = [line](double left, double right) {
        if (line)
            line->setMargins(left, right);
    };
    // One hover strip for the toolbar: the window's, when it has one.
    toolbar->setHitTestView(navigate->viewHitTestNavToolbar());
    // The floating navigator keeps clear of the toolbar, whose right end
    // holds the favorites box, the heart and the edit button.
    if (NavigateView *navigator = navigate->navigateView())
        navigator->setToolbarParts({toolbar->viewNavToolbarContainer(), toolbar->viewHitTestNavToolbar(),
                                    toolbar->viewFavoriteBin()});
    // The loading bubble sits above the strip while the bin shows, else above the hover strip.
    navigate->setToolbarPlaces(contentView, toolbar->viewNavToolbarContainer(), toolbar->viewNavToolbarContainer(),
                               toolbar->viewFavoriteBin(), toolbar->viewHitTestNavToolbar());

    // Each of these can change what the line shows: the current file, its header or name, or, for
    // didChangeOptionSetting, the choice of properties. They share one handler that reads
    // everything again, so their order does not matter.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : {"didChangeCurFile", "didChangeFileList", "didLoadCurrentFileInfo", "didRenameCurrentFile",
                             "fileModified", "filesDeleted", "didChangeOptionSetting"})
        center.addObserver(this, QString::fromLatin1(name), nullptr, [this](const Notification &) { updateFileInfoLine(); });
    // Notifications tell only of later changes, so the line and the buttons take their first state
    // here, after the favorites and share functions are in place.
    updateFileInfoLine();
    m_toolbar->updateUI(ToolbarUpdateAll);
}

NavViewerToolbar::~NavViewerToolbar()
{
    // Done first, so that no notification reaches updateFileInfoLine while the parts are being
    // taken down.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Cleared only while it is still this object; a delegate set by someone else in the meantime
    // is kept.
    if (m_glView && m_glView->delegate() == this)
        m_glView->setDelegate(nullptr);
    if (m_navigate) {
        NavToolbarHooks &parts = m_navigate->toolbarHooks();
        // A freshly built table supplies the default callbacks. They are copied back one by one,
        // so that hooks in the same table which were not set here survive. A hook added in the
        // constructor needs its line here too.
        const NavToolbarHooks defaults;
        parts.setFileImgBaseInfo = defaults.setFileImgBaseInfo;
        parts.showSandboxAccessTips = defaults.showSandboxAccessTips;
        parts.hideSandboxAccessTips = defaults.hideSandboxAccessTips;
        parts.photoBinMaxVisibleItemCount = defaults.photoBinMaxVisibleItemCount;
        parts.photoBinWholeVisibleItemCountOfCurPage = defaults.photoBinWholeVisibleItemCountOfCurPage;
        parts.switchPhotoBin = defaults.switchPhotoBin;
        parts.updateFavPhotoBoxUI = defaults.updateFavPhotoBoxUI;
        parts.beginAniFavorFile = defaults.beginAniFavorFile;
        parts.endAniFavorFile = defaults.endAniFavorFile;
        m_navigate->setFavoriteBinButton(nullptr);
        NavPanelHooks &panels = m_navigate->panelHooks();
        const NavPanelHooks panelDefaults;
        panels.hideLoveIntroTips = panelDefaults.hideLoveIntroTips;
        panels.curLoveIntroTipsShowStatus = panelDefaults.curLoveIntroTipsShowStatus;
        panels.setFileInfoMargins = panelDefaults.setFileInfoMargins;
    }
    // The toolbar lets go of the bin before the bin is freed, and is itself destroyed after it.
    m_toolbar->setPhotoBin(nullptr);
    m_photoBin.reset();
    m_toolbar.reset();
    delete m_fileInfoView;
}

PhotoBinViewController *NavViewerToolbar::photoBinViewController() const
{
    // Null once the destructor has released the bin.
    return m_photoBin ? m_photoBin->controller() : nullptr;
}

QWidget *NavViewerToolbar::photoBinContainer() const
{
    return m_photoBin ? m_photoBin->view() : nullptr;
}

void NavViewerToolbar::updateFileInfoLine()
{
    if (!m_fileInfoView || !m_navigate)
        return;
    const ZBNavFileInfoPtr cur = m_navigate->curFileInfo();
    const ZBFileImgBaseInfoPtr header = cur ? cur->imgBaseInfo() : nullptr;
    MainConfig *config = mainConfig();
    // Without a current file, its header or a configuration the mask is 0. The line is still
    // updated in that case: with no current file it receives a null header and 0, which replaces
    // the previous file's details.
    const qint64 mask = header && config ? config->filePropertyMask() : 0;
    m_fileInfoView->setFileImgBaseInfo(header, mask);
}

bool NavViewerToolbar::openGLView(ZBOpenGLView *view, QMouseEvent *event)
{
    // The image view calls this as its delegate. The drag is started for the file that is current
    // at that moment, and the viewer's answer goes back to the view unchanged.
    return m_navigate->beginDraggingSessionInView(view, event, m_navigate->curFileIndex());
}
