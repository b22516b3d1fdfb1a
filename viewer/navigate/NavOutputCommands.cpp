/*
 * Carries out print, share and set-desktop for the current file. Each of the three passes
 * beginCommand() first, reads the file and the pending turn from the controller, and leaves the
 * slow part to a save job, the save gate or the output queue. The rest runs in callbacks that hold
 * a QPointer to the controller and stop when it is gone; the raw self pointer is used only after
 * that test. Both desktop routes end in setDesktopImageForFile(), which also clears older copies
 * from the cache folder.
 */
#include "viewer/navigate/NavOutputCommands.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "kit/ZBAlertSheet.h"
#include "foundation/ZBPathTools.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "platform/DesktopPicture.h"
#include "platform/MainThread.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "viewer/navigate/NavHost.h"
#include "output/OutputJobs.h"
#include "output/PrintView.h"
#include "output/SharingService.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/save/NavigateSaveFileSession.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

#include <sys/stat.h>

namespace {

void later(std::function<void()> block) { std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(std::move(block), 0); }

}

QString NavOutputCommands::desktopCacheFileName(const QDateTime &now)
{
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    // A clock set before 2001 gives a negative difference, which is held at 0 so that the cast
    // cannot turn it into a huge number. One second after the reference gives "1000.jpg".
    return QStringLiteral("%1.jpg").arg(quint64(std::max<qint64>(0, reference.msecsTo(now))));
}

void NavOutputCommands::removeEarlierDesktopPictures(const QString &folder, const QString &keepPath)
{
    // Matches "1000.jpg" and the suffixed "1000_2.jpg", but not "photo.jpg". A change to
    // desktopCacheFileName() must keep to this pattern, or the old copies are no longer found.
    static const QRegularExpression ours(QStringLiteral("^[0-9]+(_[0-9]+)?\\.jpg$"));
    // Made absolute because the loop compares it as text with absolute paths; a relative keepPath
    // would not match and its file would be deleted.
    const QString keep = QFileInfo(keepPath).absoluteFilePath();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &name : names) {
        if (!ours.match(name).hasMatch())
            continue;
        const QString path = QDir(folder).absoluteFilePath(name);
        if (path == keep)
            continue;
        struct stat st;
        // lstat examines the entry itself, so a symbolic link with a matching name is not S_ISREG
        // and stays. An entry that vanished since the listing fails the call and is skipped.
        if (lstat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0 && S_ISREG(st.st_mode))
            QFile::remove(path);
    }
}

bool NavOutputCommands::beginCommand(MainActionType action)
{
    NavigateController *c = m_controller;
    // Asked before anything is touched, so a refused command leaves a running swipe or turn
    // animation alone.
    if (!c->canDoAction(action))
        return false;
    c->abortScrollSession();
    // The turn animation ends here, before print and set-desktop read angleRotate().
    if (NavImageView *view = c->openGLView())
        view->endRotate();
    return true;
}

void NavOutputCommands::printCurFile()
{
    NavigateController *c = m_controller;
    if (!beginCommand(MainActionTypePrint))
        return;
    const ZBNavFileInfoPtr info = c->curFileInfo();
    if (!info)
        return;
    // A copy is taken, so replacing printImage during the render does not change how this job
    // prints.
    std::function<void(const QImage &)> print = printImage;
    if (!print)
        print = [c](const QImage &image) {
            QWidget *view = c->openGLView() ? c->openGLView()->widget() : nullptr;
            PrintView::runPrintDialog(view ? view->window() : nullptr, {image});
        };
    // A render-only job of the save session: the file stays as it is and the
    // turn stays pending; input is held and Esc cancels while it renders.
    NavigateSaveFileSession::Job job;
    job.file = info;
    // Without a view there is no turn to read, and the default angle is used.
    job.angle = c->openGLView() ? c->openGLView()->angleRotate() : ZBImageRotateAngle();
    job.convert = true;
    QPointer<NavigateController> guard(c);
    c->navigateSaveFileSession().beginSaveJob(
        job,
        [guard] {
            if (!guard)
                return;
            guard->showJobStatus(Resources::string(QStringLiteral("IDS_PreparingData")), true);
        },
        [guard, print](int result, const QImage &image, const QString &) {
            if (!guard)
                return;
            // Hidden before the result is looked at, so a failed or cancelled render does not
            // leave the message on screen.
            guard->hideJobStatus();
            if (result == SaveResultDone && !image.isNull())
                later([image, print] { print(image); });
        });
}

bool NavOutputCommands::doShareForType(qint64 shareType)
{
    NavigateController *c = m_controller;
    // Availability is tested first: for a disabled share type the || stops before beginCommand(),
    // and no swipe is aborted.
    if (!SharingService::defaultSharingService().isSharingServiceEnable(shareType)
        || !beginCommand(MainActionTable::mainActionTypeForShareType(shareType)))
        return false;
    // Remembered before the save gate runs, so the chosen type is kept even when the user cancels
    // there.
    if (AppServices *delegate = AppServices::shared())
        if (MainConfig *config = delegate->mainConfig())
            config->setCurShareType(int(shareType));
    QPointer<NavigateController> guard(c);
    c->checkAndSaveCurFile(true, false, [guard, shareType](int result) {
        if (!guard)
            return;
        // Results 2 and 4 drop the pending turn from the view and go on to share. Results 0, 1 and
        // 5 go on without a reset. Results 3, 6 and 7, a cancel or a failed Save As, end the share
        // here.
        if (result == CheckAndSaveInPlaceFailed || result == CheckAndSaveAlternate) {
            if (NavImageView *view = guard->openGLView())
                view->resetRotateAngle();
        } else if (result != CheckAndSaveNothingPending && result != CheckAndSaveSavedInPlace
                   && result != CheckAndSaveSavedAs) {
            return;
        }
        // The controller can go away before the deferred block runs, so the guard is tested a
        // second time inside it.
        later([guard, shareType] {
            if (!guard)
                return;
            // Read after the gate rather than before it, so the share takes the file that is
            // current once saving is over.
            const ZBNavFileInfoPtr info = guard->curFileInfo();
            if (!info)
                return;
            auto record = std::make_shared<ShareFileInfo>(info->filePath());
            record->setImgBaseInfo(info->imgBaseInfo());
            // The thumbnail may be missing; rawThumb is then left unset and the share still goes
            // ahead.
            if (ZBImagePtr thumb = info->imageByType(ImageScaleType(8)))
                record->rawThumb = thumb->convertToImage();
            record->originalImage = info->imageByType(ImageScaleType(1));
            // Of the targets only e-mail exists here, so no web-upload warning is needed.
            guard->shareFiles({record}, shareType);
        });
    });
    // True means that the command was started. The gate may answer later and still end it without
    // sharing.
    return true;
}

void NavOutputCommands::shareFiles(const QList<std::shared_ptr<ShareFileInfo>> &files, qint64 shareType)
{
    SharingService::defaultSharingService().shareFiles(files, shareType, [](const ShareOutcome &outcome) {
        // Looked up when the outcome arrives, not when the share starts, so the alert attaches to
        // the window current at that time. Without a host it gets a null window.
        NavHost *host = NavHost::installed();
        QWidget *window = host ? host->getCurWindow() : nullptr;
        if (window) {
            window->raise();
            window->activateWindow();
        }
        // Only a complete success is silent. A hand-over that left out two files gets the title
        // with the count 2 and lists both; a refused one lists the reason first, then the files if
        // there are some.
        if (outcome.handedOver && outcome.failedFiles.isEmpty())
            return;
        QStringList lines;
        if (!outcome.handedOver && !outcome.reason.isEmpty())
            lines << outcome.reason;
        lines << outcome.failedFiles;
        const QString title = outcome.handedOver
                                  ? Resources::string(QStringLiteral("IDS_FailedShareFiles_Fmt")).arg(outcome.failedFiles.size())
                                  : Resources::string(QStringLiteral("IDS_FailedShare"));
        (new ZBAlertSheet())->beginAlertSheet(title, Resources::string(QStringLiteral("IDS_OK")), QString(), QString(),
                                              window, [](int) {}, lines.join(QLatin1Char('\n')));
    });
}

void NavOutputCommands::setCurFileToDesktop()
{
    NavigateController *c = m_controller;
    if (!beginCommand(MainActionTypeSetDesktop))
        return;
    const ZBNavFileInfoPtr info = c->curFileInfo();
    if (!info)
        return;
    QString folder = desktopCacheFolder;
    if (folder.isEmpty())
        if (AppServices *delegate = AppServices::shared())
            folder = delegate->temporaryDirectoryWithSubDir(QStringLiteral("DesktopCache"));
    if (folder.isEmpty())
        return;
    const QString name = desktopCacheFileName(QDateTime::currentDateTimeUtc());
    const ZBImageRotateAngle turn = c->openGLView() ? c->openGLView()->angleRotate() : ZBImageRotateAngle();
    const QString source = info->filePath().path();
    // An unturned local file is set directly and needs no copy. The turn is tested again below
    // because a turned file has to be rendered wherever it is stored.
    if (!turn.isRotatedOrFlipped() && ZBPathTools::isFileOnLocalDisk(ZBPathString::fileURLWithPath(source))) {
        setDesktopImageForFile(source);
        return;
    }
    NavOutputCommands *self = this;
    if (turn.isRotatedOrFlipped()) {
        // A name of our own, created exclusively (nothing is overwritten),
        // then the turned picture saved over it by the save session.
        const QString target = ZBPathTools::claimWritableFilePathInDirectory(ZBPathString::fileURLWithPath(folder), name);
        if (target.isEmpty())
            return;
        QPointer<NavigateController> guard(c);
        c->beginSaveCurFileToPath(target, [self, guard, target](int result) {
            if (!guard)
                return;
            // The claim has already created the target, so each result other than Done removes it;
            // otherwise an unusable file would stay in the cache folder.
            if (result == SaveResultDone)
                self->setDesktopImageForFile(target);
            else
                QFile::remove(target);
        });
        return;
    }
    // Not on a local disk: the bytes as they are, under the ".jpg" name.
    QPointer<NavigateController> guard(c);
    // The lambda takes its strings by value, since this method returns before the copy runs.
    OutputJobs::queue().addOperation([self, guard, source, folder, name](Operation &) {
        QString target = ZBPathTools::claimWritableFilePathInDirectory(ZBPathString::fileURLWithPath(folder), name);
        const bool ok = !target.isEmpty() && OutputJobs::copyFileInto(source, target);
        // Done on the queue without asking the guard, so a failed copy is removed even when the
        // viewer has closed.
        if (!ok && !target.isEmpty())
            QFile::remove(target);
        // The guard is tested on the main thread, right before self is used; a test on the queue
        // could be out of date by then.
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
    // Must resolve to the same folder as in setCurFileToDesktop(), or the copies made there would
    // not be found.
    QString folder = desktopCacheFolder;
    if (folder.isEmpty())
        if (AppServices *delegate = AppServices::shared())
            folder = delegate->temporaryDirectoryWithSubDir(QStringLiteral("DesktopCache"));
    // When path lies outside the folder, as for a file set directly, no copy is kept and all
    // matching ones go.
    if (!folder.isEmpty())
        removeEarlierDesktopPictures(folder, path);
    return true;
}
