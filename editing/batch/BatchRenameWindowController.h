#pragma once
// The batch rename sheet: a name base, a preview of the first file's new
// name, and the run that gives every file <base><n>.<extension> in place.
#include "editing/batch/BatchSheetController.h"
#include "foundation/ZBRenameMap.h"

#include <QList>

class QLabel;
class ZBPathNameTextField;

class BatchRenameWindowController : public BatchSheetController {
    Q_OBJECT
public:
    using CompleteBlock = std::function<void(const ZBPathRenameMap &renamed)>;

    BatchRenameWindowController();

    // Begins the sheet; the block gets the rename map once the sheet ended
    // (after the failure alert, when there is one). An empty list shows
    // nothing and never calls the block. The controller deletes itself after
    // the block ran.
    static BatchRenameWindowController *beginSheetOnParentWindow(QWidget *parentWindow,
                                                                 const QList<ZBPathString> &files,
                                                                 CompleteBlock completeBlock);

    QString newNameBaseString() const;
    ZBPathNameTextField *edtNewNameBase() const { return m_edtNewNameBase; }
    QLabel *txtOldFileName() const { return m_txtOldFileName; }
    QLabel *txtNewFileName() const { return m_txtNewFileName; }
    void renameButtonClicked() { startButtonClicked(); }

protected:
    void updateUIByMaske(int mask) override;
    void startButtonClicked() override;
    QString failedFormatKey() const override { return QStringLiteral("IDS_FailedRename_Fmt"); }
    int runningBit() const override { return 2; }
    int destinationBit() const override { return 0; }

private:
    ZBPathNameTextField *m_edtNewNameBase = nullptr;
    QLabel *m_txtOldFileName = nullptr;
    QLabel *m_txtNewFileName = nullptr;
    QList<ZBPathString> m_srcFilePaths;
    ZBPathRenameMap m_renamedFilePaths;
};
