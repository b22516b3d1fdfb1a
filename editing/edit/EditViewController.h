#pragma once
// Edit mode (show mode 512): a fitted, centred preview of the image on black
// in the main window, with the shared image edit panel floating beside it as
// the editor. The controller is the panel's data source and delegate and runs
// Save As. Nothing is written unless the user saves; leaving the mode drops
// the edits.
#include "editing/edit/XQImageClip.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBPathString.h"
#include "platform/ImageEditPanel.h"
#include "platform/OperationQueue.h"
#include "viewer/navigate/NavHost.h"
#include "viewer/navigate/NavEditTarget.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

class XQImageView;
class ZBEventMonitor;
class ZBFadeShowProxy;
struct Notification;

class EditViewController : public QObject,
                           public MainModeController,
                           public ImageEditPanelDataSource,
                           public ImageEditPanelDelegate,
                           public XQImageClipDelegate,
                           public NavEditTarget {
    Q_OBJECT
public:
    // Runs a Save As panel for the window, starting at the folder, and calls
    // back once: (true, chosen file, save parameters) or (false, {}, {}).
    using SavePanelCompletion = std::function<void(bool ok, const QUrl &fileUrl, const QVariantMap &parameters)>;
    using SavePanelRunner = std::function<void(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDirUrl,
                                               SavePanelCompletion completion)>;
    // Results of a save: 0 done, -1 failed, -2 cancelled.
    enum : int { SaveDone = 0, SaveFailed = -1, SaveCancelled = -2 };

    explicit EditViewController(NavHost *host);
    ~EditViewController() override;
    // The factory the main window uses for mode 512.
    static std::unique_ptr<MainModeController> create(NavHost *host);
    // Process-wide: how Save As asks for the file (tests replace it; none
    // restores the program's own panel).
    static void setSavePanelRunner(SavePanelRunner runner);

    QWidget *view() const { return m_view; }
    XQImageClip *imageClip() const { return m_imageClip; }
    XQImageView *imageView() const { return m_imageView; }
    QImage currentImage() const { return m_currentImage; }
    bool inSaving() const { return m_inSaving; }
    OperationQueue *operationQueueForSave() const { return m_operationQueueForSave.get(); }

    // Takes the image to edit and fits the preview for what it holds now.
    void setImage(const QImage &image);
    void setEditImage(const QImage &image) override { setImage(image); }

    // MainModeController: Save As (4) only.
    bool canDoAction(MainActionType type) const override;
    void performMainAction(MainActionType type) override;

    // Orders the panel out, empties the preview and returns to the viewer.
    void backToViewMode();
    void loadImage();
    // Fits and centres the preview.
    void fitPreview();

    // Save As.
    void doSaveAs();
    void saveEditImageToFile(const QString &path, const QVariantMap &saveParameters);
    void beginSaveEditImageToFile(const QString &path, const QVariantMap &saveParameters,
                                  std::function<void(int result)> completeBlock);
    // The work of one save, on any thread: the image written to the target
    // with the source file's properties (orientation 1) and the parameters.
    // *existedBefore tells whether a file was at the target before; on a
    // failure *failure (when given) holds the reason, the writer's own for a write.
    static int beginSaveEditImageOnThread(const std::shared_ptr<ZBFileInfo> &source, const QImage &image,
                                          int angleRotate, const std::optional<ZBPathString> &toFile,
                                          const QVariantMap &saveParameters, bool *existedBefore,
                                          QString *failure = nullptr);

    // ImageEditPanelDataSource.
    QImage image() override { return m_currentImage; }
    void setImage(const QImage &image, const QVariantMap &imageProperties) override;
    void setPreviewImage(const QImage &preview) override;
    bool hasAdjustMode() const override { return true; }
    bool hasEffectsMode() const override { return true; }
    bool hasDetailsMode() const override { return false; }

    // ImageEditPanelDelegate.
    void imageEditPanelWillClose(ImageEditPanel *panel) override;
    void imageEditPanelDidMove(ImageEditPanel *panel) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void registNotifications(bool regist);
    void willChangeMainShowMode(const Notification &notification);
    void didChangeMainShowMode(const Notification &notification);
    void removeEscMonitor();
    void showSavedFileInViewer(const QString &path);
    void showSaveFailure();

    NavHost *m_mainWndController = nullptr;
    std::shared_ptr<ZBEventMonitor> m_eventMonitor;
    std::unique_ptr<ZBFadeShowProxy> m_editViewShowProxy;
    bool m_inSaving = false;
    QString m_lastSaveFailure;   // why the last save failed, for its alert
    QImage m_currentImage;
    QImage m_lastPreview;   // the panel's latest preview, drawn in place of the image
    QPointer<QWidget> m_view;
    XQImageClip *m_imageClip = nullptr;
    std::unique_ptr<OperationQueue> m_operationQueueForSave;
    std::shared_ptr<ZBEventMonitor> m_savingEventMonitor;
    XQImageView *m_imageView = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
