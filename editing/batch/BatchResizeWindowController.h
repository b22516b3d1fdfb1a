#pragma once
// The batch resize sheet: a classic or custom size (pixels or percent), do
// not enlarge, a resolution, keep alpha, a new name base, and the run that
// writes a resized copy of every file into the destination folder.
#include "editing/batch/BatchSheetController.h"

#include <QList>
#include <QSizeF>
#include <QVariantMap>

#include <memory>

class QComboBox;
class QLabel;
class ZBFileInfo;
class ZBNormalCheckButton;
class ZBNumericTextField;
class ZBPathNameTextField;

class BatchResizeWindowController : public BatchSheetController {
    Q_OBJECT
public:
    BatchResizeWindowController();

    // Begins the sheet; the block runs once after it ended (after the failure
    // alert, when there is one); an empty list shows nothing. The controller
    // deletes itself after the block ran.
    static BatchResizeWindowController *beginSheetOnParentWindow(QWidget *parentWindow,
                                                                 const QList<std::shared_ptr<ZBFileInfo>> &files,
                                                                 std::function<void()> completeBlock);

    QVariantMap &dictConfigInfos();
    bool curCustomSize() const;
    qint64 curCustomSizeUnitType() const;
    QSizeF customSizeInput() const;
    QString newNameBaseString() const;
    void resizeButtonClicked() { startButtonClicked(); }

    QComboBox *popupBtnSizeFitInto() const { return m_popupBtnSizeFitInto; }
    QComboBox *popupBtnSizeUnitType() const { return m_popupBtnSizeUnitType; }
    ZBNumericTextField *edtCustomSizeWidth() const { return m_edtCustomSizeWidth; }
    ZBNumericTextField *edtCustomSizeHeight() const { return m_edtCustomSizeHeight; }
    ZBNumericTextField *edtDpi() const { return m_edtDpi; }
    ZBNormalCheckButton *chkNotEnlarge() const { return m_chkNotEnlarge; }
    ZBNormalCheckButton *chkKeepAlpha() const { return m_chkKeepAlpha; }
    ZBPathNameTextField *edtNewNameBase() const { return m_edtNewNameBase; }
    QLabel *txtNewFileName() const { return m_txtNewFileName; }

protected:
    void updateUIByMaske(int mask) override;
    void startButtonClicked() override;
    QString failedFormatKey() const override { return QStringLiteral("IDS_FailedResize_Fmt"); }
    int runningBit() const override { return 0x10; }
    int destinationBit() const override { return 0x08; }

private:
    void customSizeTextDidChange(bool widthField);

    QVariantMap m_dictConfigInfos;
    bool m_configLoaded = false;
    QList<std::shared_ptr<ZBFileInfo>> m_srcFileInfos;
    QComboBox *m_popupBtnSizeFitInto = nullptr;
    QComboBox *m_popupBtnSizeUnitType = nullptr;
    ZBNumericTextField *m_edtCustomSizeWidth = nullptr;
    ZBNumericTextField *m_edtCustomSizeHeight = nullptr;
    ZBNumericTextField *m_edtDpi = nullptr;
    ZBNormalCheckButton *m_chkNotEnlarge = nullptr;
    ZBNormalCheckButton *m_chkKeepAlpha = nullptr;
    ZBPathNameTextField *m_edtNewNameBase = nullptr;
    QLabel *m_txtOldFileName = nullptr;
    QLabel *m_txtNewFileName = nullptr;
    QSizeF m_customSizeWidthHeight;
    qint64 m_customSizePercent = 100;
    bool m_settingCustomText = false;
};
