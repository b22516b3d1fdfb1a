#pragma once
// The Save As panel of every save in the program: the desktop's file dialog
// (our own, not the desktop's native one, so that it can carry the format
// controls) with the output format, JPEG and JPEG 2000 quality and TIFF
// compression. It proposes a free name in the suggested folder, keeps the
// name's extension in step with the chosen format, checks that the chosen
// path can be written and hands the caller the path and the save parameters.
// One controller serves one run. Main thread only.
#include "viewer/save/ZBImageSaveParamController.h"

#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

#include <QFileDialog>
class QWidget;

class ZBMultiFileTypeSavePanelController : public QObject, public ZBImageSaveParamControllerDelegate {
    Q_OBJECT
public:
    using CompletionHandler = std::function<void(bool ok, const QUrl &fileUrl, const SaveParameters &parameters)>;

    ZBMultiFileTypeSavePanelController();
    ~ZBMultiFileTypeSavePanelController() override;
    static std::unique_ptr<ZBMultiFileTypeSavePanelController> multiFileTypeSavePanelController();

    // Runs the panel application-modal; window is the parent of the panel and
    // of the alert for an unwritable choice. The handler is called exactly
    // once: (true, the chosen file, the parameters) or (false, {}, {}).
    void beginSheetModalForWindow(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDstDirUrl,
                                  CompletionHandler completionHandler);

    void saveTypeChangedOfImageSaveParamController(ZBImageSaveParamController *controller) override;
    void updateNameFieldString();
    // The name with its extension brought in step with the chosen type.
    QString checkWantedFileName(const QString &name, bool replaceToCurSelFileTypeIfExtValid) const;
    static QString checkWantedFileName(const QString &name, const QString &typeExtension, bool replace);
    // Whether a file can be saved at the path; *exists tells whether something
    // is there already. An existing file is never opened; a probe file is
    // created exclusively and removed again.
    static bool fileWriteable(const QString &path, bool *fileExistAlready);

    ZBImageSaveParamController *imageSaveParamController() { return &m_imageSaveParamController; }
    // The panel of the run under way (null outside a run).
    QFileDialog *savePanel() const { return m_savePanel; }
    // The panel's allowed extensions, the chosen type's first.
    QStringList allowedFileTypes() const { return m_allowedFileTypes; }
    QString nameFieldString() const;
    void setNameFieldString(const QString &name);

private:
    QWidget *makeAccessoryView(QWidget *parent);
    void applyAllowedFileTypes();

    ZBImageSaveParamController m_imageSaveParamController;
    QPointer<QFileDialog> m_savePanel;
    QStringList m_allowedFileTypes;
};
