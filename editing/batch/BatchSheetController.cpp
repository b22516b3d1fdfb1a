/*
 * Builds the common sheet and drives one batch run through it. beginSheet shows the window,
 * startRun puts the subclass's work on a queue with one slot, and the result travels back to the
 * main thread, where it ends the sheet and leads to sheetDidEnd. That reports the failures and
 * calls the completion. Blocks that may run late hold a weak reference to m_alive and do nothing
 * once the controller is gone. The failure lists and the running flag are written on the main
 * thread only.
 */
#include "editing/batch/BatchSheetController.h"
#include "kit/BatchOutput.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBPathTools.h"

#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBEventMonitorCenter.h"
#include "foundation/ZBPerformSelectorWrapper.h"
#include "kit/ZBDarkPalette.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBButton.h"
#include "kit/ZBCustomWindow.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBProgressBar.h"
#include "platform/Event.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "kit/ZBOpenPanelWrapper.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStandardPaths>
#include <QThread>
#include <QVBoxLayout>

#include <unistd.h>

namespace {

using Resources::text;

// Creating files in a folder takes both write and search permission, hence W_OK together with
// X_OK.
bool writableFolder(const QString &path)
{
    return ZBPathTools::isDirectory(path) && ::access(ZBPathString::fileSystemRepresentation(path).constData(), W_OK | X_OK) == 0;
}

} // namespace

int BatchSheetController::runWidth(bool fullSizeFrames)
{
    const int cores = std::max(1, QThread::idealThreadCount());
    return fullSizeFrames ? std::min(cores, 4) : cores;
}

QString BatchSheetController::picturesFolder()
{
    // With several candidate folders there is no clear choice, so that case gives an empty path
    // just as having none does.
    const QStringList found = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation);
    if (found.size() != 1)
        return QString();
    // canonicalFilePath is empty for a folder that does not exist; the unresolved path is returned
    // then.
    const QString resolved = QFileInfo(found.first()).canonicalFilePath();
    return resolved.isEmpty() ? found.first() : resolved;
}

BatchSheetController::BatchSheetController(const QString &title, const QString &startTitle, bool withDestination)
{
    m_window = new ZBCustomWindow(nullptr, Qt::Dialog);
    m_window->setWindowTitle(title);
    m_window->setPalette(ZBDarkPalette::panelPalette(m_window->palette()));
    m_window->setAutoFillBackground(true);
    m_window->setMinimumWidth(460);

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(20, 16, 20, 14);
    layout->setSpacing(10);
    auto *titleLabel = new QLabel(title, m_window);
    titleLabel->setTextFormat(Qt::PlainText);
    QFont f = titleLabel->font();
    f.setBold(true);
    titleLabel->setFont(f);
    layout->addWidget(titleLabel);
    // Subclasses add their controls to this inner layout after the constructor has run. Adding it
    // here fixes its place above the folder and progress rows, whatever is added later.
    m_contentLayout = new QVBoxLayout;
    m_contentLayout->setSpacing(8);
    layout->addLayout(m_contentLayout);

    // Without this row m_edtDestFolder and m_btnBrowseFolder stay null, which is why later code
    // tests the field before reading it.
    if (withDestination) {
        m_viewDestFolderContainer = new QWidget(m_window);
        auto *row = new QHBoxLayout(m_viewDestFolderContainer);
        row->setContentsMargins(0, 0, 0, 0);
        auto *label = new QLabel(text("IDS_DestinationFolder"), m_viewDestFolderContainer);
        label->setTextFormat(Qt::PlainText);
        row->addWidget(label);
        m_edtDestFolder = new QLineEdit(m_viewDestFolderContainer);
        row->addWidget(m_edtDestFolder, 1);
        m_btnBrowseFolder = new ZBButton(m_viewDestFolderContainer);
        m_btnBrowseFolder->setImageName(QStringLiteral("icon_browse"));
        m_btnBrowseFolder->setToolTip(text("IDS_Tips_Browser"));
        m_btnBrowseFolder->setFixedSize(24, 24);
        connect(m_btnBrowseFolder, &QAbstractButton::clicked, this, &BatchSheetController::browserButtonClicked);
        row->addWidget(m_btnBrowseFolder);
        layout->addWidget(m_viewDestFolderContainer);
        // In the sandbox the folder is chosen at every start instead.
        if (ZBBookmarkCache::defaultCache().isSandBoxed())
            m_viewDestFolderContainer->hide();
    }

    auto *progressRow = new QHBoxLayout;
    m_indicatorProgress = new ZBProgressBar(m_window);
    m_indicatorProgress->setProgessImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("BT_Process")), 2, 2,
                                         ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
                                             QStringLiteral("BG_Process"), QPointF(8, 4), QPointF(8, 4)));
    m_indicatorProgress->setMinimumHeight(12);
    m_indicatorProgress->hide();
    progressRow->addWidget(m_indicatorProgress, 1);
    m_txtProgress = new QLabel(m_window);
    m_txtProgress->setTextFormat(Qt::PlainText);
    m_txtProgress->setMinimumWidth(70);
    m_txtProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    progressRow->addWidget(m_txtProgress);
    layout->addLayout(progressRow);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnCancel = new QPushButton(text("IDS_Cancel"), m_window);
    m_btnStart = new QPushButton(startTitle, m_window);
    m_btnStart->setDefault(true);
    connect(m_btnCancel, &QPushButton::clicked, this, &BatchSheetController::closeWindow);
    // The lambda makes the virtual call at click time, when the subclass is fully built, so its
    // own startButtonClicked runs.
    connect(m_btnStart, &QPushButton::clicked, this, [this] { startButtonClicked(); });
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnStart);
    layout->addLayout(buttons);

    // A quit during a run cancels it and waits for the file being written.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (m_queue) {
            m_queue->cancelAllOperations();
            m_queue->waitUntilAllOperationsAreFinished();
        }
    });
}

BatchSheetController::~BatchSheetController()
{
    *m_alive = false;
    // The work may still call into this object, for example updateProgressOnThread, so the thread
    // has to be finished before the window and the members go. A result it posted meanwhile
    // arrives later and is dropped, because m_alive has expired by then.
    if (m_queue) {
        m_queue->cancelAllOperations();
        m_queue->waitUntilAllOperationsAreFinished();
    }
    if (m_escMonitor)
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_escMonitor);
    delete m_window;
}

// Prepares the state for a new sheet and shows it. With a count of zero or less it returns false
// before storing anything, so the completion is not called in that case.
bool BatchSheetController::beginSheet(QWidget *parentWindow, qsizetype count, std::function<void()> complete)
{
    if (count <= 0)
        return false;
    m_parentWindow = parentWindow;
    m_count = count;
    m_complete = std::move(complete);
    // sheetDidEnd decides by these lists whether to show an alert, so results of an earlier run
    // must not remain.
    m_failed.clear();
    m_failureReasons.clear();
    m_indicatorProgress->setMinValue(0);
    m_indicatorProgress->setMaxValue(double(count));
    updateProgress(0);
    updateUIByMaske(0xffff);

    std::weak_ptr<bool> alive = m_alive;
    // The monitor gets every kind of event, so the block answers true only for an Esc pressed
    // while this sheet is the active window. Esc then takes the same path as the Cancel button.
    m_escMonitor = ZBEventMonitorCenter::eventMonitorCenter().addLocalMonitorForEventsMatchingMask(
        Event::AnyEventMask, [this, alive](const Event &e) {
            if (alive.expired() || !m_window)
                return false;
            if (e.type() == Event::KeyDown && e.keyCode() == Event::KeyEscape &&
                QApplication::activeWindow() == m_window) {
                closeWindow();
                return true;
            }
            return false;
        });
    m_begun = true;
    // The window can report its end after the controller was destroyed, so the weak reference is
    // tested before this is used.
    m_window->beginSheet(parentWindow, [this, alive](int code) {
        if (!alive.expired())
            sheetDidEnd(code);
    });
    return true;
}

// Ends the sheet's life on the main thread. Code 0 with failed files leads to the alert first and
// the completion after it; a cancelled or closed sheet, or a run without failures, goes straight
// to the completion.
void BatchSheetController::sheetDidEnd(int returnCode)
{
    // Removed first, so that Esc no longer reaches closeWindow while the alert or the completion
    // runs.
    if (m_escMonitor) {
        ZBEventMonitorCenter::eventMonitorCenter().removeMonitor(m_escMonitor);
        m_escMonitor.reset();
    }
    // The completion is taken out of the member before it is called, so a second end of the sheet
    // would find nothing to call.
    std::function<void()> complete = std::move(m_complete);
    m_complete = nullptr;
    if (returnCode != 0 || m_failed.isEmpty()) {
        if (complete)
            complete();
        return;
    }
    const QString title = Resources::string(failedFormatKey()).arg(QLocale().toString(qlonglong(m_failed.size())));
    // The block below works on copies and does not capture this. The guarded pointer becomes null
    // if the parent window is destroyed before the alert opens.
    QPointer<QWidget> parent = m_parentWindow;
    const QString reasons = m_failureReasons.join(QLatin1Char('\n'));
    std::make_shared<ZBPerformSelectorWrapper>()->performOnMainThreadWithBlock(
        [title, parent, complete, reasons] {
            auto *alert = new ZBAlertSheet;
            alert->beginAlertSheet(title, Resources::string(QStringLiteral("IDS_OK")), QString(), QString(), parent,
                                   [complete](int) {
                                       if (complete)
                                           complete();
                                   },
                                   reasons);
        },
        false);
}

// During a run this only asks for cancellation and leaves the sheet open; the sheet ends when the
// work has returned and its result reaches the main thread. An idle sheet ends with code 1, which
// keeps sheetDidEnd from showing an alert.
void BatchSheetController::closeWindow()
{
    if (m_running) {
        if (m_queue)
            m_queue->cancelAllOperations();
        return;
    }
    if (m_window && m_window->sheetRunning())
        m_window->endSheetWithReturnCode(1);
    else if (m_window)
        m_window->hide();
}

void BatchSheetController::updateProgress(qsizetype done)
{
    // Both numbers follow the user's locale, so a large count gets its digit grouping: 3 of 1200
    // can read 3/1,200.
    const QLocale locale;
    m_txtProgress->setText(QStringLiteral("%1/%2").arg(locale.toString(qlonglong(done)),
                                                       locale.toString(qlonglong(m_count))));
    m_indicatorProgress->setDoubleValue(double(done));
}

void BatchSheetController::updateProgressOnThread(qsizetype done)
{
    // The call is posted to qApp, not to this object, so Qt does not discard it when the
    // controller is destroyed. The weak reference takes over that job.
    std::weak_ptr<bool> alive = m_alive;
    QMetaObject::invokeMethod(qApp, [this, alive, done] {
        if (!alive.expired())
            updateProgress(done);
    }, Qt::QueuedConnection);
}

void BatchSheetController::alertForFolderNoPermission()
{
    auto *alert = new ZBAlertSheet;
    alert->beginAlertSheet(text("IDS_NoPermissionToSaveFiles"), text("IDS_OK"), QString(), QString(), m_window,
                           nullptr, QString());
}

// Runs a modal folder dialog and returns a folder that can be written to. Both a dismissed dialog
// and a refused folder give an empty string, but only the refused one brings up an alert.
// isSaveTitle changes the wording and nothing else.
QString BatchSheetController::browseFolder(const QString &startPath, bool isSaveTitle)
{
    QString chosen;
    QFileDialog panel(m_window);
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly, true);
    panel.setOption(QFileDialog::DontUseNativeDialog, true);
    if (isSaveTitle) {
        panel.setWindowTitle(text("IDS_Save"));
        panel.setLabelText(QFileDialog::Accept, text("IDS_Save"));
    }
    if (!startPath.isEmpty())
        panel.setDirectory(startPath);
    ZBOpenPanelWrapper wrapper;
    if (wrapper.runModalForOpenPanel(panel) == 1 && !panel.selectedFiles().isEmpty())
        chosen = ZBPathString::pathWithQtPath(panel.selectedFiles().first());
    if (chosen.isEmpty())
        return QString();
    if (!writableFolder(chosen)) {
        // The alert is started from a block handed to the wrapper, which may run after the
        // controller is gone, so it checks m_alive as well.
        std::weak_ptr<bool> alive = m_alive;
        std::make_shared<ZBPerformSelectorWrapper>()->performWithBlock(
            [this, alive] {
                if (!alive.expired())
                    alertForFolderNoPermission();
            },
            0);
        return QString();
    }
    // Reached only by a folder that passed the write test, so a refused one is not cached.
    ZBBookmarkCache::defaultCache().cacheSecurityScopedURL(ZBPathString::fileURLWithPath(chosen));
    return chosen;
}

void BatchSheetController::browserButtonClicked()
{
    const QString path = browseFolder(m_edtDestFolder ? m_edtDestFolder->text() : QString(), false);
    // An empty result leaves the typed folder as it was.
    if (path.isEmpty() || !m_edtDestFolder)
        return;
    m_edtDestFolder->setText(path);
    updateUIByMaske(destinationBit());
}

// Settles the destination before a run. In the sandbox it asks through the dialog, starting at
// storedFolder; otherwise it takes the text field and ignores storedFolder. An empty field returns
// quietly, while a relative or unusable path shows the alert.
QString BatchSheetController::destinationFolderForStart(const QString &storedFolder)
{
    if (ZBBookmarkCache::defaultCache().isSandBoxed())
        return browseFolder(storedFolder, true);
    const QString typed = m_edtDestFolder ? m_edtDestFolder->text().trimmed() : QString();
    if (typed.isEmpty())
        return QString();
    // Only absolute folders: a relative path would depend on where the
    // program happened to start.
    if (!QDir::isAbsolutePath(typed)) {
        alertForFolderNoPermission();
        return QString();
    }
    const QFileInfo info(typed);
    bool usable = false;
    // exists() follows links, so a link with a missing target looks absent. The isSymLink test
    // sends it to the folder check and not to mkpath, which creates a new folder along with its
    // missing parents.
    if (!info.exists() && !info.isSymLink())
        usable = QDir().mkpath(typed);
    else
        usable = writableFolder(typed);
    if (!usable) {
        alertForFolderNoPermission();
        return QString();
    }
    // Removes redundant parts, so /a/b/../c/ becomes /a/c.
    return QDir::cleanPath(typed);
}

// Runs work on a queue thread and brings its outcome back to the main thread. Failures are
// gathered in locals and copied into the posted block, so the worker never writes the members the
// user interface reads.
void BatchSheetController::startRun(std::function<int(const Operation *op, QList<QString> *failed, QStringList *reasons)> work)
{
    // Set before the update, so that a subclass asking running() while it refreshes its controls
    // already sees the run.
    m_running = true;
    updateUIByMaske(runningBit());
    m_queue = std::make_unique<OperationQueue>(1);
    std::weak_ptr<bool> alive = m_alive;
    auto op = ZBBlockOperation::blockOperationWithBlock([this, alive, work](ZBBlockOperation *self) {
        QList<QString> failed;
        QStringList reasons;
        const int result = work ? work(self, &failed, &reasons) : BatchResultFailed;
        // Many files often fail for one reason; the alert names it once.
        reasons.removeDuplicates();
        QMetaObject::invokeMethod(qApp, [this, alive, failed, reasons, result] {
            if (alive.expired())
                return;
            // The lists and the flag must be in place before the sheet ends, because sheetDidEnd
            // reads the failures, and closeWindow would still take the controller for busy. A
            // cancelled run ends with code 1 and so shows no alert, even if some files had failed.
            m_failed = failed;
            m_failureReasons = reasons;
            m_running = false;
            if (m_window)
                m_window->endSheetWithReturnCode(result == BatchResultCancelled ? 1 : 0);
        }, Qt::QueuedConnection);
    });
    m_queue->addOperation(op);
}
