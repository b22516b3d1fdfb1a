#include "viewer/toolbar/NavViewerToolbar.h"

#include "foundation/MainConfig.h"
#include "platform/NotificationCenter.h"
#include "shell/AppDelegate.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/toolbar/NavFileInfoView.h"
#include "viewer/toolbar/NavToolbarController.h"

NavViewerToolbar::NavViewerToolbar(NavigateController *navigate, QWidget *contentView, QWidget *openGLView)
    : m_navigate(navigate)
{
    m_fileInfoView = new NavFileInfoView(contentView);
    m_toolbar = std::make_unique<NavToolbarController>(navigate, contentView, openGLView, m_fileInfoView);
    m_toolbar->awakeFromNib();

    NavPendingParts &parts = navigate->pendingParts();
    QPointer<NavFileInfoView> line = m_fileInfoView;
    parts.setFileImgBaseInfo = [line](const ZBFileImgBaseInfoPtr &info, qint64 mask) {
        if (line)
            line->setFileImgBaseInfo(info, mask);
    };
    NavToolbarController *toolbar = m_toolbar.get();
    parts.showSandboxAccessTips = [toolbar] { toolbar->showSandboxAccessTips(); };
    parts.hideSandboxAccessTips = [toolbar](bool showToolbar) { toolbar->hideSandboxAccessTips(showToolbar); };
    parts.photoBinMaxVisibleItemCount = [toolbar] { return toolbar->photoBinMaxVisibleItemCount(); };

    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : {"didChangeCurFile", "didChangeFileList", "didLoadCurrentFileInfo", "didRenameCurrentFile",
                             "fileModified", "filesDeleted", "didChangeOptionSetting"})
        center.addObserver(this, QString::fromLatin1(name), nullptr, [this](const Notification &) { updateFileInfoLine(); });
    updateFileInfoLine();
}

NavViewerToolbar::~NavViewerToolbar()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (m_navigate) {
        NavPendingParts &parts = m_navigate->pendingParts();
        NavPendingParts defaults;
        parts.setFileImgBaseInfo = defaults.setFileImgBaseInfo;
        parts.showSandboxAccessTips = defaults.showSandboxAccessTips;
        parts.hideSandboxAccessTips = defaults.hideSandboxAccessTips;
        parts.photoBinMaxVisibleItemCount = defaults.photoBinMaxVisibleItemCount;
    }
    m_toolbar.reset();
    delete m_fileInfoView;
}

void NavViewerToolbar::updateFileInfoLine()
{
    if (!m_fileInfoView || !m_navigate)
        return;
    const ZBNavFileInfoPtr cur = m_navigate->curFileInfo();
    const ZBFileImgBaseInfoPtr header = cur ? cur->imgBaseInfo() : nullptr;
    AppDelegate *d = AppDelegate::sharedDelegate();
    MainConfig *config = d ? d->mainConfig() : nullptr;
    const qint64 mask = header && config ? config->filePropertyMask() : 0;
    m_fileInfoView->setFileImgBaseInfo(header, mask);
}
