/*
 * Copies a list of files one by one on a background queue while a sheet shows the progress.
 * beginCopyFiles opens the sheet and queues one operation for each file; an operation runs
 * copyFile and posts its result to the main thread, where didCopyOneFile counts it. The last
 * result or the Cancel button ends the sheet, and sheetDidEnd then stops the queue and reports
 * failures. Posted calls can arrive late, so they check m_alive for a destroyed controller and
 * m_runId for an earlier export.
 */
#include "browser/favorites/FavFileCopyProcessController.h"

#include "kit/BatchOutput.h"
#include "foundation/ZBBlockOperation.h"
#include "foundation/ZBPathString.h"
#include "foundation/ZBPathTools.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBProgressBar.h"
#include "platform/MainThread.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include <sys/stat.h>

namespace {

using Resources::text;

}

FavFileCopyProcessController::FavFileCopyProcessController(Observer observer) : m_observer(std::move(observer))
{
    m_window = new ZBCustomWindow(nullptr, Qt::Dialog);
    m_window->setObjectName(QStringLiteral("FavFileCopyProcessPanel"));
    QPalette dark = m_window->palette();
    dark.setColor(QPalette::Window, QColor(43, 43, 47));
    dark.setColor(QPalette::WindowText, QColor(235, 235, 235));
    dark.setColor(QPalette::Button, QColor(58, 58, 62));
    dark.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    m_window->setPalette(dark);
    m_window->setAutoFillBackground(true);
    m_window->setMinimumWidth(380);

    auto *layout = new QVBoxLayout(m_window);
    layout->setContentsMargins(20, 16, 20, 14);
    m_txtProgressTitle = new QLabel(text("IDS_SAVEAS"), m_window);
    m_txtProgressTitle->setTextFormat(Qt::PlainText);
    QFont f = m_txtProgressTitle->font();
    f.setBold(true);
    m_txtProgressTitle->setFont(f);
    m_window->setWindowTitle(m_txtProgressTitle->text());
    layout->addWidget(m_txtProgressTitle);

    auto *row = new QHBoxLayout;
    m_indicatorProgress = new ZBProgressBar(m_window);
    m_indicatorProgress->setProgessImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("BT_Process")), 2,
                                         2,
                                         ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
                                             QStringLiteral("BG_Process"), QPointF(8, 4), QPointF(8, 4)));
    m_indicatorProgress->setMinimumHeight(12);
    row->addWidget(m_indicatorProgress, 1);
    m_txtProgress = new QLabel(m_window);
    m_txtProgress->setTextFormat(Qt::PlainText);
    // Reserves room for the count, so the bar beside it keeps its width while short texts such as
    // 9/10 grow to 10/10.
    m_txtProgress->setMinimumWidth(70);
    m_txtProgress->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row->addWidget(m_txtProgress);
    layout->addLayout(row);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_btnCancel = new QPushButton(text("IDS_Cancel"), m_window);
    connect(m_btnCancel, &QPushButton::clicked, this, &FavFileCopyProcessController::cancelButtonClicked);
    buttons->addWidget(m_btnCancel);
    layout->addLayout(buttons);
}

FavFileCopyProcessController::~FavFileCopyProcessController()
{
    *m_alive = false;
    // Operations capture this, so the running one must finish before the members go away. Reports
    // it has already posted find the weak pointer expired and do nothing.
    if (m_operationQueue) {
        m_operationQueue->cancelAllOperations();
        m_operationQueue->waitUntilAllOperationsAreFinished();
    }
    // The window was created without a parent and belongs to this object. The QPointer is null if
    // the window has already been destroyed, and deleting null does nothing.
    delete m_window.data();
}

// Static and free of member access, so it can run on the copy thread without sharing state with
// the controller.
int FavFileCopyProcessController::copyFile(const ZBPathString &file, const QString &directory,
                                           const std::function<bool()> &cancelled, QString *destination)
{
    const QString name = QFileInfo(file.path()).fileName();
    if (name.isEmpty() || !ZBPathTools::isRegularFile(file.path()))
        return BatchResultFailed;
    // Written with no name in the folder; a cancel or failure leaves nothing.
    BatchOutput::PendingOutput output(directory, name);
    if (!output.isOpen())
        return BatchResultFailed;
    // A nonzero result, failure or cancel, is passed on unchanged; the file has no real name at
    // this point.
    const int copied = output.copyFrom(file.path(), cancelled);
    if (copied != 0)
        return copied;
    // Catches a cancel that arrives after the last chunk. Once the file is placed below it counts
    // as copied, even if a cancel follows.
    if (cancelled && cancelled())
        return BatchResultCancelled;
    const QString placed = output.placeOnFreeName(name);
    if (placed.isEmpty())
        return BatchResultFailed;
    if (destination)
        *destination = placed;
    return 0;
}

void FavFileCopyProcessController::beginCopyFiles(const QList<ZBPathString> &filePaths, const QString &directory,
                                                  QWidget *parentWindow)
{
    // A second export cannot start while the sheet is up, because both would share the counters,
    // the file list and the queue.
    if (directory.isEmpty() || filePaths.isEmpty() || isCopyingFiles())
        return;
    struct stat st;
    // lstat does not follow links, so a dangling link counts as something present and goes to the
    // folder check instead of mkpath.
    if (::lstat(ZBPathString::fileSystemRepresentation(directory).constData(), &st) == 0) {
        if (!ZBPathTools::isDirectory(directory))
            return;
    } else if (!QDir().mkpath(directory)) {
        return;
    }

    m_parentWindow = parentWindow;
    m_finishCount = 0;
    m_failed.clear();
    m_cancelled = false;
    m_filePaths = filePaths;
    m_indicatorProgress->setMinValue(0);
    m_indicatorProgress->setMaxValue(double(filePaths.size()));
    updateProgressUI();

    // A weak pointer lets the callbacks notice that the controller is gone without keeping
    // anything of it alive.
    std::weak_ptr<bool> alive = m_alive;
    m_window->beginSheet(parentWindow, [this, alive](int) {
        if (!alive.expired())
            sheetDidEnd();
    });

    m_operationQueue = std::make_unique<OperationQueue>(1);
    // Each export gets its own number. A report posted by run 1 but delivered after run 2 has
    // begun carries 1 while m_runId is 2, so it is dropped.
    const quint64 run = ++m_runId;
    std::shared_ptr<Operation> previous;
    for (const ZBPathString &path : filePaths) {
        // copyStarted is copied into the block, so the copy thread does not read m_observer.
        auto op = ZBBlockOperation::blockOperationWithBlock([this, alive, run, path, directory,
                                                             started = m_observer.copyStarted](ZBBlockOperation *self) {
            // An operation cancelled before its turn sends no report, so its file enters neither
            // the count nor the failures.
            if (self->isCancelled())
                return;
            if (started)
                started(path.path());
            const int result = copyFile(path, directory, [self] { return self->isCancelled(); });
            // The result is handled on the main thread because it changes widgets and counters
            // that belong there.
            performOnMainThread([this, alive, run, result, path] {
                // A report of an earlier export changes nothing of this one.
                if (!alive.expired() && run == m_runId)
                    didCopyOneFile(result, path.path());
            });
        });
        // Each copy waits for the one before it, which keeps the order of the list. The dependency
        // is added before the operation is queued, since it may start as soon as it is in the
        // queue.
        if (previous)
            op->addDependency(previous);
        previous = op;
        m_operationQueue->addOperation(op);
    }
}

void FavFileCopyProcessController::didCopyOneFile(int result, const QString &filePath)
{
    if (result == BatchResultFailed)
        m_failed.append(filePath);
    if (result == BatchResultCancelled)
        return;   // called off by Cancel: not a finished file
    // Failed files count as finished too: with three files and one failure the count still reaches
    // 3 and the sheet closes.
    ++m_finishCount;
    updateProgressUI();
    // The sheet may already have been ended by Cancel while this report was on its way.
    if (m_finishCount == m_filePaths.size() && m_window && m_window->sheetRunning())
        m_window->endSheet();
}

void FavFileCopyProcessController::updateProgressUI()
{
    m_txtProgress->setText(QLocale().toString(m_finishCount) + QLatin1Char('/') + QLocale().toString(m_filePaths.size()));
    m_indicatorProgress->setDoubleValue(double(m_finishCount));
}

void FavFileCopyProcessController::cancelButtonClicked()
{
    // Set before the sheet ends, because sheetDidEnd reads it to decide whether failures are
    // reported.
    m_cancelled = true;
    if (m_window && m_window->sheetRunning())
        m_window->endSheet();
}

// Runs after both a completed and a cancelled export.
void FavFileCopyProcessController::sheetDidEnd()
{
    if (m_operationQueue) {
        // The copy under way stops at its next chunk and removes its partial file.
        m_operationQueue->cancelAllOperations();
        // Blocks until the current copy has stopped, so the queue is idle when it is destroyed.
        m_operationQueue->waitUntilAllOperationsAreFinished();
        m_operationQueue.reset();
    }
    // After a cancel nothing is reported, though m_failed keeps its paths until the next export
    // clears it.
    if (m_cancelled || m_failed.isEmpty())
        return;
    const int failed = int(m_failed.size());
    if (m_observer.reportFailures) {
        m_observer.reportFailures(failed);
        return;
    }
    auto *alert = new ZBAlertSheet;
    // m_parentWindow is a QPointer, so it is null here if the window was destroyed during the
    // copying.
    alert->beginAlertSheet(text("IDS_FavExportFailed_Fmt").arg(failed), text("IDS_OK"), QString(), QString(),
                           m_parentWindow, [](int) {}, QString());
}
