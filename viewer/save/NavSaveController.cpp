/*
 * Decides what happens to a pending turn or flip before the viewer moves on, and carries out the
 * save. checkAndSaveCurFile() offers Save As, saves in place or reports that nothing is pending.
 * Both kinds of save meet in beginSaveCurFileToPath(), which hands a job to the session and deals
 * with its result; Save As then goes on to endSaveCurFileToPath(), which updates the file list.
 * The callbacks can arrive after this object is gone, so they test a weak reference to m_alive
 * before they touch it.
 */
#include "viewer/save/NavSaveController.h"
#include "foundation/ZBPathString.h"

#include "foundation/MainConfig.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBAlertSheet.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"
#include "kit/MainActionType.h"
#include "viewer/navigate/NavigateController.h"
#include "viewer/save/NavOverwriteCheck.h"
#include "viewer/save/ZBMultiFileTypeSavePanelController.h"

#include <QFile>
#include <QFileInfo>
#include <sys/stat.h>

namespace {

using Resources::text;

// lstat() does not follow links, so a dangling link counts as something being there.
bool somethingAt(const QString &path)
{
    struct stat st;
    return ::lstat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0;
}

// stat() follows links, so a link to a regular file counts and a folder or dangling link does not.
bool regularFileAt(const QString &path)
{
    struct stat st;
    return ::stat(ZBPathString::fileSystemRepresentation(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

} // namespace

NavSaveController::NavSaveController(NavigateController &controller) : m_nav(controller) {}

// Callbacks test expired(), which turns true once m_alive is released with this object. They must
// hold weak references only: a shared copy would keep the flag alive and defeat the test.
NavSaveController::~NavSaveController() { *m_alive = false; }

NavigateSaveFileSession &NavSaveController::navigateSaveFileSession()
{
    if (!m_session)
        m_session = std::make_unique<NavigateSaveFileSession>();
    return *m_session;
}

bool NavSaveController::isCurFileModifiedAndCannotOverwriteable() const
{
    if (!m_nav.m_curFilePath || !m_nav.m_view || !m_nav.m_view->angleRotate().isRotatedOrFlipped())
        return false;
    // The file info may be missing; the check then gets a null header and looks at the file alone.
    const ZBNavFileInfoPtr info = m_nav.curFileInfo();
    const NavOverwriteCheck::Reason reason =
        NavOverwriteCheck::reasonForPath(m_nav.m_curFilePath->path(), info ? info->imgBaseInfo() : nullptr);
    // A file that is gone is not offered Save As: the save over it fails
    // with a message and the list lets it go.
    return reason != NavOverwriteCheck::CanOverwrite && reason != NavOverwriteCheck::NotARegularFile;
}

// Takes one of three ways: a turn that cannot be saved in place leads to an alert, one that can is
// saved over the file, and without a turn the block is called before this returns. In the first
// two cases the block is called later, and not at all if this object has gone by then.
void NavSaveController::checkAndSaveCurFile(bool navToSavedFile, bool cancelAlternateButton, ResultBlock block)
{
    std::weak_ptr<bool> alive = m_alive;
    if (isCurFileModifiedAndCannotOverwriteable()) {
        QWidget *window = m_nav.m_view ? m_nav.m_view->widget() : nullptr;
        (new ZBAlertSheet())->beginAlertSheet(
            text("IDS_SAVE_PHOTOTIP"), text("IDS_SAVEAS"), text(cancelAlternateButton ? "IDS_Cancel" : "IDS_Continue"),
            QString(), window,
            [this, alive, navToSavedFile, block](int returnCode) {
                if (alive.expired())
                    return;
                // Any answer but the default button leaves the turn unsaved and lets the caller
                // decide how to go on.
                if (returnCode != ZBAlertSheet::DefaultReturn) {
                    if (block)
                        block(CheckAndSaveAlternate);
                    return;
                }
                std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
                    [this, alive, navToSavedFile, block] {
                        // Tested again because this inner block runs separately from the alert's
                        // callback, and the object may have gone in between.
                        if (alive.expired())
                            return;
                        // If Save As is not allowed or there is no current file, saveAsCurFile()
                        // returns without calling its block, so the caller's block is not called
                        // either.
                        saveAsCurFile(navToSavedFile, [block](int result) {
                            if (block)
                                block(SaveResults::forSaveAs(result));
                        });
                    },
                    0);
            },
            QString());
        return;
    }
    if (m_nav.m_curFilePath && m_nav.m_view && m_nav.m_view->angleRotate().isRotatedOrFlipped()) {
        // Passing no save parameters is what lets the session turn a JPEG without re-encoding it.
        beginSaveCurFileToPath(m_nav.m_curFilePath->path(), std::nullopt, [block](int result) {
            if (block)
                block(SaveResults::forSaveInPlace(result));
        });
        return;
    }
    if (block)
        block(CheckAndSaveNothingPending);
}

void NavSaveController::beginSaveCurFileToPath(const QString &path, const std::optional<SaveParameters> &saveParameters,
                                               ResultBlock block)
{
    // The job takes its own copy of the file info and the angle, so a later turn in the view does
    // not change a save already under way.
    NavigateSaveFileSession::Job job;
    job.file = m_nav.curFileInfo();
    job.angle = m_nav.m_view ? m_nav.m_view->angleRotate() : ZBImageRotateAngle();
    job.path = path;
    job.saveParameters = saveParameters;
    job.convert = false;
    // Over the file itself: never bring back a file that went away meanwhile.
    job.replaceExistingOnly = m_nav.m_curFilePath && m_nav.m_curFilePath->path() == path;
    // Has to be asked before the job starts, since after a successful write something is at the
    // path in either case.
    const bool existed = somethingAt(path);

    std::weak_ptr<bool> alive = m_alive;
    NavigateController *nav = &m_nav;
    navigateSaveFileSession().beginSaveJob(
        job,
        [alive, nav] {
            if (alive.expired())
                return;
            nav->showJobStatus(text("IDS_Saving"), false);
        },
        [alive, nav, path, existed, replaceExisting = job.replaceExistingOnly, block](int result, const QImage &,
                                                                                   const QString &failure) {
            if (alive.expired())
                return;
            nav->hideJobStatus();
            // A file created by this save is not announced as modified; only one that replaced
            // something is.
            if (result == SaveResultDone && existed) {
                NotificationCenter::defaultCenter().postNotification(
                    QStringLiteral("fileModified"), nav,
                    {{QStringLiteral("filePath"), QVariant::fromValue(ZBPathString(path))}});
            }
            if (block)
                block(result);
            // The block has just run and may have led to the end of this object, hence the second
            // test. Only a failed save goes on to the alert; a cancelled one ends quietly.
            if (result != SaveResultFailed || alive.expired())
                return;
            // The file went away or became a folder: the list lets it go.
            if (replaceExisting && !regularFileAt(path))
                nav->postNotificationForDeletedFiles({ZBPathString(path)});
            QWidget *window = nav->openGLView() ? nav->openGLView()->widget() : nullptr;
            // The alert shows the file name and, when the session gave a reason, that reason on a
            // second line.
            const QString name = QFileInfo(path).fileName();
            (new ZBAlertSheet())->beginAlertSheet(text("IDS_FailedSaveFile"), text("IDS_OK"), QString(), QString(),
                                                  window, nullptr,
                                                  failure.isEmpty() ? name : name + QLatin1Char('\n') + failure);
        });
}

void NavSaveController::saveAsCurFile(bool navToSavedFile, ResultBlock block)
{
    const ZBNavFileInfoPtr info = m_nav.curFileInfo();
    if (!m_nav.canDoAction(MainActionTypeSaveAs) || !info)
        return;
    std::unique_ptr<ZBMultiFileTypeSavePanelController> panel = ZBMultiFileTypeSavePanelController::multiFileTypeSavePanelController();
    MainConfig *config = mainConfig();
    QWidget *window = m_nav.m_view ? m_nav.m_view->widget() : nullptr;
    std::weak_ptr<bool> alive = m_alive;
    panel->beginSheetModalForWindow(
        window, info->filePath().filePathURL(), config ? config->lastSaveAsDirUrl() : QUrl(),
        [this, alive, navToSavedFile, block](bool ok, const QUrl &url, const SaveParameters &parameters) {
            if (alive.expired())
                return;
            // Cancelling the panel saves nothing and leaves the remembered folder as it was.
            if (!ok) {
                if (block)
                    block(SaveResultCancelled);
                return;
            }
            // Remembers the chosen file's folder (/a/b for /a/b/c.jpg) before the save starts, so
            // it is kept even if the save fails.
            if (MainConfig *c = mainConfig())
                c->setLastSaveAsDirUrl(ZBPathString::fileURLWithPath(QFileInfo(ZBPathString::pathWithFileURL(url)).absolutePath()));
            // If the user picks the current file's own path, the path comparison in
            // beginSaveCurFileToPath() makes this a save that only replaces an existing file.
            beginSaveCurFileToPath(ZBPathString::pathWithFileURL(url), parameters, [this, alive, url, navToSavedFile, block](int result) {
                if (!alive.expired())
                    endSaveCurFileToPath(url, result, navToSavedFile, block);
            });
        });
}

void NavSaveController::endSaveCurFileToPath(const QUrl &fileUrl, int saveResult, bool navToSavedFile,
                                             ResultBlock block)
{
    // Only a finished save changes the list; a failed or cancelled one goes straight to the block.
    if (saveResult == SaveResultDone && m_nav.m_list && m_nav.m_curFilePath) {
        const ZBPathString saved(ZBPathString::pathWithFileURL(fileUrl));
        const ZBPathString after = *m_nav.m_curFilePath;
        // The saved file is inserted relative to the current one, and likewise into the search
        // results if there is a search handler, so that both lists know it.
        const qsizetype index = m_nav.m_list->insertToFiles(saved, after);
        if (m_nav.m_photoSearchHandler)
            m_nav.m_photoSearchHandler->insertToSearchedFiles(saved, after);
        // A negative index cannot be navigated to, so that case is handled like a save without
        // navigation: the list change is announced and the title refreshed.
        if (navToSavedFile && index >= 0) {
            m_nav.navCurFileToIndexByFileListChanged(quint64(index));
        } else {
            NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("didChangeFileList"), &m_nav,
                {{QStringLiteral("filePathList"), QVariant::fromValue(m_nav.filePaths())}});
            m_nav.updateWindowTitle();
        }
    }
    // Called last and for each result, so the caller finds the list already up to date.
    if (block)
        block(saveResult);
}
