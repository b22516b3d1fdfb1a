/*
 * Converts a list of image files to one file type, driven by a sheet with save options and a
 * destination folder. Stored settings are loaded once, corrected and put into the controls; the
 * start button reads the controls back, stores them and hands copies to a background run. That run
 * claims the output names, converts the files side by side, and collects the failures and their
 * reasons. The controls follow two things, the folder text and whether a run is going on.
 */
#include "editing/batch/BatchConvertWindowController.h"

#include "editing/batch/BatchFileSteps.h"
#include "editing/batch/BatchRunLoop.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBFileInfo.h"
#include "kit/ZBButton.h"
#include "kit/ZBProgressBar.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "platform/UniformTypes.h"
#include "foundation/AppServices.h"
#include "viewer/save/ZBImageSaveParamView.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QVBoxLayout>

#include <algorithm>

using namespace BatchConvertKeys;

namespace {

using Resources::text;

} // namespace

// Works on a copy, so entries it does not check pass through unchanged.
QVariantMap BatchConvertWindowController::settingsWithDefaults(const QVariantMap &stored, const QString &pictures)
{
    QVariantMap s = stored;
    QString type = UniformTypes::mimeForIdentifier(stored.value(FileTypeUTI).toString());
    // A type the save options know no extension for falls back to JPEG.
    if (ZBImageSaveParamController::extensionForType(type).isEmpty())
        type = QStringLiteral("image/jpeg");
    s[FileTypeUTI] = type;
    bool ok = false;
    const double q = stored.value(CompressionQuality).toDouble(&ok);
    // Both ends of the range count, so 0 and 1 are kept, while 1.5, a missing entry or text that
    // is no number becomes 0.9.
    s[CompressionQuality] = ok && q >= 0 && q <= 1 ? q : 0.9;
    const int c = stored.value(TIFFCompression).toInt();
    // A missing entry reads as 0 and so becomes 1, as does any value other than the two kept here.
    s[TIFFCompression] = (c == 5 || c == 32773) ? c : 1;
    // Only a missing or non-text entry is replaced; a stored empty path stays empty.
    if (stored.isEmpty() || !stored.value(DestFolderPath).canConvert<QString>())
        s[DestFolderPath] = pictures;
    return s;
}

BatchConvertWindowController::BatchConvertWindowController()
    : BatchSheetController(text("IDS_BatchConvert"), text("IDS_Convert"), true)
{
    const QVariantMap &s = dictConfigInfos();
    m_imageSaveParamController.setSaveType(s.value(FileTypeUTI).toString());
    m_imageSaveParamController.setSaveCompression(s.value(TIFFCompression).toInt());
    m_imageSaveParamController.setSaveQuality(s.value(CompressionQuality).toDouble());
    contentLayout()->addWidget(ZBImageSaveParamView::make(m_imageSaveParamController, window()));
    if (edtDestFolder()) {
        edtDestFolder()->setText(s.value(DestFolderPath).toString());
        // Connected after the text is set, so filling the field does not call back into the
        // half-built sheet.
        connect(edtDestFolder(), &QLineEdit::textChanged, this, [this] { updateUIByMaske(0x01); });
    }
}

// Returns a reference to the controller's own map, so edits by the caller last as long as the
// sheet. The flag makes the stored settings load on first use only; without a main config the
// defaults are used.
QVariantMap &BatchConvertWindowController::dictConfigInfos()
{
    if (!m_configLoaded) {
        m_dictConfigInfos = settingsWithDefaults(mainConfig() ? mainConfig()->batchConvertConfigInfo() : QVariantMap(),
                                                 picturesFolder());
        m_configLoaded = true;
    }
    return m_dictConfigInfos;
}

BatchConvertWindowController *BatchConvertWindowController::beginSheetOnParentWindow(
    QWidget *parentWindow, const QList<std::shared_ptr<ZBFileInfo>> &files, std::function<void()> completeBlock)
{
    return beginForOneRun<BatchConvertWindowController>(parentWindow, files, &BatchConvertWindowController::m_srcFileInfos, [completeBlock](BatchConvertWindowController *) {
        if (completeBlock)
            completeBlock();
    });
}

// Bit 0x01 stands for a changed folder text and 0x02 for a run starting or ending. The start
// button depends on both, so either bit refreshes it.
void BatchConvertWindowController::updateUIByMaske(int mask)
{
    if (mask & (0x01 | 0x02)) {
        // In the sandbox the start button does not wait for a folder text. Elsewhere a text of
        // blanks counts as empty.
        const bool folder = ZBBookmarkCache::defaultCache().isSandBoxed() ||
                            (edtDestFolder() && !edtDestFolder()->text().trimmed().isEmpty());
        btnStart()->setEnabled(folder && !running());
    }
    if (mask & 0x02) {
        if (btnBrowseFolder())
            btnBrowseFolder()->setEnabled(!running());
        indicatorProgress()->setVisible(running());
    }
}

int BatchConvertWindowController::convertFilesOnThread(const QList<std::shared_ptr<ZBFileInfo>> &files,
                                                       const QString &dst, const QString &type,
                                                       const QVariantMap &saveParameters, QList<QString> *failed,
                                                       const Operation *op, const std::function<void(qsizetype)> &progress,
                                                       double closeDelaySeconds, QStringList *reasons)
{
    QList<qsizetype> failedIndexes;
    // One slot per file, sized before the run, lets each conversion write its own reason without a
    // lock.
    std::vector<QString> why(size_t(files.size()));
    // Names are claimed in list order before the files run side by side, so
    // two sources of one name get theirs in list order whatever finishes first.
    const std::vector<BatchOutput::Claim> claims = BatchOutput::claimNames(
        files.size(), dst, [&](qsizetype i) { return BatchFileSteps::convertOutputName(*files.at(i), type); }, op);
    const int result = BatchRunLoop::runParallel(
        files.size(), runWidth(true),
        [&](qsizetype i) {
            // An empty path means no name was claimed for this file, which the conversion is told
            // by a null claim.
            const BatchOutput::Claim *claim = claims[size_t(i)].path.isEmpty() ? nullptr : &claims[size_t(i)];
            return BatchFileSteps::convertOneFile(*files.at(i), dst, type, saveParameters, op, &why[size_t(i)], claim);
        },
        progress, op, &failedIndexes);
    // Names no output took (failed, cancelled or skipped files) go.
    for (const BatchOutput::Claim &claim : claims)
        BatchOutput::releaseClaim(claim);
    for (qsizetype i : failedIndexes) {
        if (failed)
            failed->append(files.at(i)->filePath().path());
        // Failures without a reason add nothing here, so reasons can be shorter than failed and
        // the two must not be paired by index.
        if (reasons && !why[size_t(i)].isEmpty())
            reasons->append(why[size_t(i)]);
    }
    // Without failures the sheet closes a second after the last file.
    if (result == BatchResultDone && failedIndexes.isEmpty())
        for (double waited = 0; waited < closeDelaySeconds && !(op && op->isCancelled()); waited += 0.05)
            QThread::msleep(50);
    // Asked again because a cancel can also arrive during the closing wait; it then counts as
    // cancelled although every file was done.
    return op && op->isCancelled() ? BatchResultCancelled : result;
}

void BatchConvertWindowController::startButtonClicked()
{
    if (running())
        return;
    // An empty answer ends the start before any setting is changed or stored.
    const QString folder = destinationFolderForStart(dictConfigInfos().value(DestFolderPath).toString());
    if (folder.isEmpty())
        return;
    QVariantMap &s = dictConfigInfos();
    s[FileTypeUTI] = m_imageSaveParamController.saveType();
    s[CompressionQuality] = m_imageSaveParamController.saveQuality();
    s[TIFFCompression] = m_imageSaveParamController.saveCompression();
    s[DestFolderPath] = folder;
    if (MainConfig *c = mainConfig()) {
        c->setBatchConvertConfigInfo(s);
        c->saveForKey();
    }
    // The run's own copies: changes on the sheet during the run do not reach it.
    const QString type = m_imageSaveParamController.saveType();
    const QVariantMap parameters = m_imageSaveParamController.saveParameters();
    // The list is copied but its file infos are shared; the copied pointers keep them alive until
    // the run lets go of them.
    const QList<std::shared_ptr<ZBFileInfo>> files = m_srcFileInfos;
    startRun([this, files, folder, type, parameters](const Operation *op, QList<QString> *failed, QStringList *reasons) {
        // The 1.0 is the closing delay in seconds, waited in steps of 50 ms so that a cancel is
        // noticed quickly. The progress callback uses this controller, so it has to outlive the
        // run.
        return convertFilesOnThread(files, folder, type, parameters, failed, op,
                                    [this](qsizetype done) { updateProgressOnThread(done); }, 1.0, reasons);
    });
}
