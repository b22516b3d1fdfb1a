#include "viewer/navigate/NavEditHandoff.h"

#include "foundation/PublicObject.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBPhotoLoader.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavEditTarget.h"
#include "viewer/navigate/NavImageView.h"
#include "viewer/navigate/NavigateController.h"

namespace {
MainWndController *mainWndController()
{
    AppDelegate *delegate = AppDelegate::sharedDelegate();
    return delegate ? delegate->mainWndController() : nullptr;
}
} // namespace

NavEditHandoff::NavEditHandoff(NavigateController *navigate) : m_navigate(navigate) {}

NavEditHandoff::~NavEditHandoff()
{
    *m_alive = false;
    m_queue.cancelAllOperations();
    m_queue.waitUntilAllOperationsAreFinished();
}

QImage NavEditHandoff::renderForEdit(const ZBNavFileInfoPtr &file, const ZBImageRotateAngle &pendingTurn,
                                     const Operation *operation)
{
    if (!file)
        return {};
    ZBImagePtr image = file->imageByType(ImageScaleTypeFullSize);
    if (!image) {
        PublicObject *shared = PublicObject::getPublicObject();
        ZBPhotoLoader *loader = shared ? shared->photoLoader() : nullptr;
        if (!loader)
            return {};
        ZBFileImgBaseInfoPtr header = file->imgBaseInfo();
        if (!header)
            header = loader->loadImgBaseInfo(file->filePath(), operation);
        if (!header || (operation && operation->isCancelled()))
            return {};
        image = loader->loadImage(file->filePath(), ImageScaleTypeFullSize, header, operation, nullptr);
    }
    if (!image || (operation && operation->isCancelled()))
        return {};
    QImage rendered = image->convertToImage();
    const ZBFileImgBaseInfoPtr header = image->originalImgBaseInfo() ? image->originalImgBaseInfo() : file->imgBaseInfo();
    const double orientation = header ? double(header->orientationAngle()) : 0.0;
    const ZBImageRotateAngle total = pendingTurn.angleByIncreaseAngle(orientation).normalizeAngle();
    if (total.isRotatedOrFlipped())
        rendered = ZBImageTools::imageRotatedByAngle(rendered, total);
    return rendered;
}

void NavEditHandoff::editCurFile(NavEditTarget *target)
{
    if (!m_navigate || !target || !m_navigate->canDoAction(MainActionTypeEditCurFile))
        return;
    m_navigate->abortScrollSession();
    if (NavImageView *view = m_navigate->openGLView())
        view->endRotate();
    const ZBNavFileInfoPtr file = m_navigate->curFileInfo();
    if (!file)
        return;
    const ZBImageRotateAngle turn = m_navigate->openGLView() ? m_navigate->openGLView()->angleRotate()
                                                             : ZBImageRotateAngle::zeroAngle();
    m_navigate->updateStatusInfo(Resources::string(QStringLiteral("IDS_PreparingData")), true, false);
    std::weak_ptr<bool> alive = m_alive;
    m_queue.addOperation(ZBBlockOperation::blockOperationWithBlock([this, alive, file, turn, target](
                                                                       ZBBlockOperation *operation) {
        const QImage image = renderForEdit(file, turn, operation);
        const bool cancelled = operation->isCancelled();
        std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock(
            [this, alive, image, cancelled, target] {
                if (alive.expired())
                    return;
                m_navigate->updateStatusInfo(QString(), false, false);
                if (cancelled || image.isNull())
                    return;
                // On the next turn of the main loop, as the bubble goes.
                std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                    [this, alive, image, target] {
                        if (!alive.expired())
                            editCurFile(image, target);
                    },
                    0);
            },
            false);
    }));
}

void NavEditHandoff::editCurFile(const QImage &image, NavEditTarget *target)
{
    if (!m_navigate || !m_navigate->canDoAction(MainActionTypeEditCurFile))
        return;
    m_navigate->abortScrollSession();
    if (NavImageView *view = m_navigate->openGLView())
        view->endRotate();
    if (image.isNull() || !target)
        return;
    QImage copy = image.copy();   // edit mode's own pixels
    target->setEditImage(copy);
    if (MainWndController *main = mainWndController())
        main->setShowMode(ShowModeEdit);
}

void NavEditHandoff::switchToEdit()
{
    if (!m_navigate || !m_navigate->canDoAction(MainActionTypeSwitchToEdit))
        return;
    m_navigate->abortScrollSession();
    if (MainWndController *main = mainWndController())
        main->setShowMode(ShowModeEdit);
}
