#include "viewer/navigate/NavOutputCommands.h"

#include "foundation/MainConfig.h"
#include "foundation/PublicObject.h"
#include "foundation/ZBImageTools.h"
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "foundation/ZBPhotoLoader.h"
#include "foundation/ZBOrientationTransform.h"
#include "platform/DesktopPicture.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "shell/AppDelegate.h"
#include "shell/MainWndController.h"
#include "shell/OutputJobs.h"
#include "shell/PrintView.h"
#include "shell/SharingService.h"
#include "viewer/navigate/NavigateController.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <sys/stat.h>

namespace {

ZBImagePtr fullSizeImage(const ZBNavFileInfoPtr &info, const ZBFileImgBaseInfoPtr &header)
{
    if (ZBImagePtr cached = info->imageByType(ImageScaleType(1)))
        return cached;
    PublicObject *shared = PublicObject::getPublicObject();
    ZBPhotoLoader *loader = shared ? shared->photoLoader() : nullptr;
    return loader && header ? loader->loadImage(info->filePath(), ImageScaleType(1), header, nullptr, nullptr) : nullptr;
}

void later(std::function<void()> block) { std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(std::move(block), 0); }

}

QImage NavOutputCommands::renderedImage(const ZBImagePtr &image, const ZBFileImgBaseInfoPtr &header,
                                        const ZBImageRotateAngle &pendingTurn)
{
    if (!image)
        return QImage();
    QImage shown = image->convertToImage();
    if (shown.isNull())
        return shown;
    return ZBImageTools::imageRotatedByAngle(shown, ZBOrientationTransform::ofHeader(header).composedWith(pendingTurn))
        .copy();
}

QString NavOutputCommands::desktopCacheFileName(const QDateTime &now)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return QStringLiteral("%1.jpg").arg(quint64(std::max<qint64>(0, reference.msecsTo(now))));
}

void NavOutputCommands::removeEarlierDesktopPictures(const QString &folder, const QString &keepPath)
{
    static const QRegularExpression ours(QStringLiteral("^[0-9]+(_[0-9]+)?\\.jpg$"));
    const QString keep = QFileInfo(keepPath).absoluteFilePath();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString path = QDir(folder).absoluteFilePath(name);
        if (path == keep)
            continue;
        struct stat st;
        if (lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(path);
    }
}

void NavOutputCommands::printCurFile()
{
    NavigateController *c = m_controller;
    if (!c->canDoAction(5))
        return;
    c->abortScrollSession();
    if (NavImageView *view = c->openGLView())
        view->endRotate();
    const ZBNavFileInfoPtr info = c->curFileInfo();
    if (!info)
        return;
    const ZBFileImgBaseInfoPtr header = info->imgBaseInfo();
    const ZBImageRotateAngle turn = c->openGLView() ? c->openGLView()->angleRotate() : ZBImageRotateAngle();
    c->updateStatusInfo(Resources::string(QStringLiteral("IDS_PreparingData")), true, false);
    std::function<void(const QImage &)> print = printImage;
    if (!print)
        print = [c](const QImage &image) {
            QWidget *view = c->openGLView() ? c->openGLView()->widget() : nullptr;
            PrintView::runPrintDialog(view ? view->window() : nullptr, {image});
        };
    QPointer<NavigateController> guard(c);
    OutputJobs::queue().addOperation([info, header, turn, guard, print](Operation &) {
        const QImage image = renderedImage(fullSizeImage(info, header), header, turn);
        performOnMainThread([guard, image, print] {
            if (!guard)
                return;
            guard->updateStatusInfo(QString(), false, false);
            if (!image.isNull())
                later([image, print] { print(image); });
        });
    });
}

bool NavOutputCommands::doShareForType(qint64 shareType)
{
    NavigateController *c = m_controller;
    SharingService &service = SharingService::defaultSharingService();
    if (!c->canDoAction(int(MainActionTable::mainActionTypeForShareType(shareType)))
        || !service.isSharingServiceEnable(shareType))
        return false;
    c->abortScrollSession();
    if (NavImageView *view = c->openGLView())
        view->endRotate();
    if (AppDelegate *delegate = AppDelegate::sharedDelegate())
        if (MainConfig *config = delegate->mainConfig())
            config->setCurShareType(int(shareType));
    QPointer<NavigateController> guard(c);
    c->checkAndSaveCurFile(true, false, [guard, shareType](int result) {
        if (!guard)
            return;
        if (result == CheckAndSaveInPlaceFailed || result == CheckAndSaveAlternate) {
            if (NavImageView *view = guard->openGLView())
                view->resetRotateAngle();
        } else if (result != CheckAndSaveNothingPending && result != CheckAndSaveSavedInPlace
                   && result != CheckAndSaveSavedAs) {
            return;
        }
        later([guard, shareType] {
            if (!guard)
                return;
            const ZBNavFileInfoPtr info = guard->curFileInfo();
            if (!info)
                return;
            auto record = std::make_shared<ShareFileInfo>(info->filePath());
            record->setImgBaseInfo(info->imgBaseInfo());
            if (ZBImagePtr thumb = info->imageByType(ImageScaleType(8)))
                record->rawThumb = thumb->convertToImage();
            record->originalImage = info->imageByType(ImageScaleType(1));
            // Of the targets only e-mail exists here, so no web-upload warning is needed.
            guard->shareFiles({record}, shareType);
        });
    });
    return true;
}

void NavOutputCommands::setCurFileToDesktop()
{
    NavigateController *c = m_controller;
    if (!c->canDoAction(30))
        return;
    c->abortScrollSession();
    if (NavImageView *view = c->openGLView())
        view->endRotate();
    const ZBNavFileInfoPtr info = c->curFileInfo();
    if (!info)
        return;
    QString folder = desktopCacheFolder;
    if (folder.isEmpty())
        if (AppDelegate *delegate = AppDelegate::sharedDelegate())
            folder = delegate->temporaryDirectoryWithSubDir(QStringLiteral("DesktopCache"));
    if (folder.isEmpty())
        return;
    const QString name = desktopCacheFileName(QDateTime::currentDateTimeUtc());
    const ZBFileImgBaseInfoPtr header = info->imgBaseInfo();
    const ZBImageRotateAngle turn = c->openGLView() ? c->openGLView()->angleRotate() : ZBImageRotateAngle();
    const QString source = info->filePath().path();
    if (!turn.isRotatedOrFlipped() && ZBPathTools::isFileOnLocalDisk(QUrl::fromLocalFile(source))) {
        setDesktopImageForFile(source);
        return;
    }
    QPointer<NavigateController> guard(c);
    NavOutputCommands *self = this;
    OutputJobs::queue().addOperation([self, guard, info, header, turn, source, folder, name](Operation &) {
        // A name of our own, created exclusively: nothing is overwritten.
        QString target = ZBPathTools::claimWritableFilePathInDirectory(QUrl::fromLocalFile(folder), name);
        bool ok = false;
        if (!target.isEmpty()) {
            if (turn.isRotatedOrFlipped()) {
                const QImage image = renderedImage(fullSizeImage(info, header), header, turn);
                ok = !image.isNull() && ZBImageTools::saveImage(image, target, std::nullopt);
            } else {
                ok = OutputJobs::copyFileInto(source, target);   // the bytes as they are, under the ".jpg" name
            }
            if (!ok)
                QFile::remove(target);
        }
        performOnMainThread([self, guard, target, ok] {
            if (guard && ok)
                self->setDesktopImageForFile(target);
        });
    });
}

bool NavOutputCommands::setDesktopImageForFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    const bool ok = setDesktopPicture ? setDesktopPicture(path) : DesktopPicture::system().setPicture(path);
    if (!ok)
        return false;   // the earlier picture stays, as the desktop may still show it
    QString folder = desktopCacheFolder;
    if (folder.isEmpty())
        if (AppDelegate *delegate = AppDelegate::sharedDelegate())
            folder = delegate->temporaryDirectoryWithSubDir(QStringLiteral("DesktopCache"));
    if (!folder.isEmpty())
        removeEarlierDesktopPictures(folder, path);
    return true;
}
