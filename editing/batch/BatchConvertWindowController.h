#pragma once
// The batch convert sheet: an output format with its quality or TIFF
// compression (the Save As panel's own controls and model), and the run that
// writes every file upright, at full size, into the destination folder.
#include "editing/batch/BatchSheetController.h"
#include "viewer/save/ZBImageSaveParamController.h"

#include <QList>
#include <QVariantMap>

#include <memory>

class ZBFileInfo;

namespace BatchConvertKeys {
inline const QString FileTypeUTI = QStringLiteral("FileTypeUTI");
inline const QString CompressionQuality = QStringLiteral("CompressionQuality");
inline const QString TIFFCompression = QStringLiteral("TIFFCompression");
inline const QString DestFolderPath = QStringLiteral("DestFolderPath");
} // namespace BatchConvertKeys

class BatchConvertWindowController : public BatchSheetController {
    Q_OBJECT
public:
    BatchConvertWindowController();

    // Begins the sheet; the block runs once after it ended (after the failure
    // alert, when there is one); an empty list shows nothing. The controller
    // deletes itself after the block ran.
    static BatchConvertWindowController *beginSheetOnParentWindow(QWidget *parentWindow,
                                                                  const QList<std::shared_ptr<ZBFileInfo>> &files,
                                                                  std::function<void()> completeBlock);

    // The settings with defaults for an empty store; numbers kept in range.
    static QVariantMap settingsWithDefaults(const QVariantMap &stored, const QString &picturesFolder);
    QVariantMap &dictConfigInfos();
    ZBImageSaveParamController &imageSaveParamController() { return m_imageSaveParamController; }
    void convertButtonClicked() { startButtonClicked(); }

    // The loop: every file through the per-file step; when none failed, a
    // second's pause after the last so the sheet closes just after it.
    static int convertFilesOnThread(const QList<std::shared_ptr<ZBFileInfo>> &files, const QString &dstFolderPath,
                                    const QString &fileTypeUti, const QVariantMap &saveParameters,
                                    QList<QString> *outFailedFilePaths, const Operation *operation,
                                    const std::function<void(qsizetype)> &progress, double closeDelaySeconds = 1.0,
                                    QStringList *outFailureReasons = nullptr);

protected:
    void updateUIByMaske(int mask) override;
    void startButtonClicked() override;
    QString failedFormatKey() const override { return QStringLiteral("IDS_FailedConvert_Fmt"); }
    int runningBit() const override { return 0x02; }
    int destinationBit() const override { return 0x01; }

private:
    ZBImageSaveParamController m_imageSaveParamController;
    QVariantMap m_dictConfigInfos;
    bool m_configLoaded = false;
    QList<std::shared_ptr<ZBFileInfo>> m_srcFileInfos;
};
