/*
 * Opens the viewer's Save As panel for edit mode and passes its answer on unchanged, so that the
 * caller needs only a function and never handles the panel's own class.
 */
#include "editing/edit/EditSavePanel.h"

#include "viewer/save/ZBMultiFileTypeSavePanelController.h"

namespace EditSavePanel {

void run(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl,
         std::function<void(bool ok, const QUrl &fileUrl, const QVariantMap &parameters)> completion)
{
    // The panel runs modal: the controller lives until its handler ran.
    std::unique_ptr<ZBMultiFileTypeSavePanelController> panel = ZBMultiFileTypeSavePanelController::multiFileTypeSavePanelController();
    // With no panel to show, the caller still gets its one answer, in the same form as a cancel.
    if (!panel) {
        if (completion)
            completion(false, QUrl(), QVariantMap());
        return;
    }
    panel->beginSheetModalForWindow(window, srcFileUrl, defaultDirUrl,
                                    [completion](bool ok, const QUrl &fileUrl, const SaveParameters &parameters) {
                                        if (completion)
                                            completion(ok, fileUrl, parameters);
                                    });
}

} // namespace EditSavePanel
