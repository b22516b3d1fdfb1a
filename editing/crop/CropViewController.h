/*
 * Ties the widgets of crop mode to one set of state: the raw rectangle, the preset list with its
 * current index, the page shown and the saving flag. One object serves as mode controller, key
 * responder and delegate of the tracker, the preset menu and the buttons, so input from all of
 * them meets in the same members. A new rectangle goes in through setOriginalImageRawCropRect,
 * which keeps the stored value and the tracker in step. Saves report through a callback, so work
 * that depends on a finished write belongs in that callback and not after the call that began it.
 */
#pragma once
// The controller of crop mode (show mode 16). It cuts a rectangle out of the
// viewer's current picture: the track page shows the picture with the
// rectangle tracker, its aspect-ratio presets and a toolbar that follows the
// rectangle; the cropped page shows the result with Recrop, Add favorite,
// Copy, Save As and Cancel. The rectangle is kept in raw pixels of the file
// and survives a new visit to the same unchanged file. The arithmetic is
// CropGeometry's; the cut and the writes are CropSaveJob's, on a queue of
// the controller's own, with the user's input held meanwhile.
#include "editing/crop/CropSaveJob.h"
#include "kit/ZBAreaTrackView.h"
#include "foundation/ZBFileInfo.h"
#include "foundation/ZBNavFileInfo.h"
#include "kit/ZBPopMenuView.h"
#include "kit/ZBSimButtonBase.h"
#include "viewer/navigate/NavHost.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBEquivalentResponder.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <functional>
#include <memory>

class OperationQueue;
class QLabel;
class ZBBkgrdImageTextView;
class ZBBlockRepeatTimer;
class ZBBlockTimer;
class ZBButton;
class ZBEventMonitor;
class ZBFadeShowProxy;
class ZBImageView;
class ZBNineSliceImageView;
class ZBNormalCustomButton;
class ZBOpenGLView;
class ZBPopMenuViewController;
struct Notification;

// An aspect-ratio entry: "Type" 0 custom, 1 display, 2 image size, 3 fixed.
enum CropAspectRatioType : int {
    // The numbers are written out because entries hold their type as a plain value in a
    // QVariantMap and customSizeIdxByType takes an int. Renumbering would break the match without
    // a compile error.
    CropAspectRatioCustom = 0,
    CropAspectRatioDisplay = 1,
    CropAspectRatioImageSize = 2,
    CropAspectRatioFixed = 3,
};

// QObject has to stay the first base: moc requires it when a class with Q_OBJECT inherits from
// several.
class CropViewController : public QObject,
                           public MainModeController,
                           public ZBEquivalentResponder,
                           public ZBAreaTrackViewDelegate,
                           public ZBPopMenuViewDataSource,
                           public ZBPopMenuViewDelegate,
                           public ZBSimButtonBaseDelegate {
    Q_OBJECT
public:
    explicit CropViewController(NavHost *host);
    // Defined out of line because several unique_ptr members point to types that are only
    // forward-declared here. Their deletion needs the complete types, so defaulting the destructor
    // in this header would not compile for them.
    ~CropViewController() override;

    // The factory the main window uses for mode 16.
    static std::unique_ptr<MainModeController> create(NavHost *host);

    // ---- MainModeController
    bool canDoAction(MainActionType type) const override;
    void performMainAction(MainActionType type) override;

    // ---- Commands
    void doCrop();
    void doRotate();
    void selectAll();
    void doCopy();
    void doFavorite();
    void doSaveAs();
    void saveCropImageToFile(const QString &path, const std::optional<QVariantMap> &saveParameters);
    // Scale modes are bare numbers: 2 is the original size and 1 fits the picture in. Both
    // shortcuts end in switchToScaleMode, so a change to how a mode is applied belongs there.
    void switchToOriginal() { switchToScaleMode(2); }
    void switchToFitin() { switchToScaleMode(1); }
    void switchToScaleMode(qint64 scaleMode);
    void doZoom(bool zoomIn);
    void backToViewMode();

    // ---- The rectangle
    QRectF originalImageRawCropRect() const { return m_originalImageRawCropRect; }
    // Stores a new raw rectangle (when it differs) and lays it on the tracker.
    void setOriginalImageRawCropRect(const QRectF &rawRect);
    QRectF rawFrameRectOfCurFile() const;
    QRectF visualWholeRect() const;
    QRectF visualCropRect() const;
    bool keepCropAspectRatio() const;
    QSizeF curCropAspectRatio() const;
    QVariantMap curCustomSizeInfo() const;
    const QList<QVariantMap> &arrayCustomSizes() const { return m_arrayCustomSizes; }
    quint64 curCustomSizeIdx() const { return m_curCustomSizeIdx; }
    // The result is signed, unlike m_curCustomSizeIdx, so it has room for a negative value. Check
    // the sign before storing it there: -1 converted to quint64 becomes 18446744073709551615, far
    // beyond any list.
    qint64 customSizeIdxByType(int type) const;
    QString customSizeTitleString(const QVariantMap &entry) const;
    void updateCrop(const QVariantMap &entry);
    void updateImageCropTrackRect(bool withArea);
    // The backing scale the display preset uses (the window's; tests may fix it).
    void setBackingScaleForTesting(std::optional<double> scale) { m_testBackingScale = scale; }
    void setScreenSizeForTesting(std::optional<QSizeF> size) { m_testScreenSize = size; }

    // ---- Keyboard, wheel and pinch (ZBEquivalentResponder)
    bool performKeyDownEquivalent(const Event &event) override;
    void moveOrResizeVisualActualTrackRect(const QSizeF &step, bool moveFlag);

    // ---- ZBAreaTrackViewDelegate
    bool areaTrackViewCanDrag(ZBAreaTrackView *, qint64) override { return true; }
    // The last argument is an output: the rectangle written through it stands for the state before
    // the drag, which calcDraggingTrackRectForAreaTrackView takes as an input under the same name.
    void areaTrackViewBeginDrag(ZBAreaTrackView *view, const QRectF &trackRect, qint64 position,
                                QRectF *actualTrackRectBeforeDrag) override;
    void areaTrackViewDoDragging(ZBAreaTrackView *view, const QRectF &trackRect, qint64 position,
                                 const QRectF &actualTrackRect) override;
    void areaTrackViewEndDrag(ZBAreaTrackView *view, const QRectF &trackRect, qint64 position,
                              const QRectF &actualTrackRect) override;
    std::optional<QCursor> areaTrackViewCursorByTrackPosition(ZBAreaTrackView *view, qint64 position) override;
    bool areaTrackViewScrollWheel(ZBAreaTrackView *view, const Event &event, const QPointF &location) override;
    bool areaTrackViewMagnify(ZBAreaTrackView *view, const Event &event) override;
    // Gives two results, the optional track rectangle it returns and the actual one written
    // through the last pointer. The drag is passed as a delta from the rectangle before the drag,
    // so computing from that start keeps rounding from piling up over many mouse moves.
    std::optional<QRectF> calcDraggingTrackRectForAreaTrackView(ZBAreaTrackView *view, const QRectF &trackRectBeforeDrag,
                                                                qint64 position, const QSizeF &dragDelta, bool endDrag,
                                                                const QRectF &actualTrackRectBeforeDrag,
                                                                QRectF *actualDraggingTrackRect) override;
    std::optional<QPointF> calcActualTrackPointForAreaTrackView(ZBAreaTrackView *view, const QPointF &trackPoint) override;
    bool magnifyWithMagnification(double magnification);

    // ---- Pop-up menu of the presets
    unsigned numberOfItemsInPopMenuView(ZBPopMenuView *menu, const QVariant &parent) override;
    // The popMenuView overloads differ only in their arguments: an item by index, a title for a
    // QVariant, and a bool for the menu being shown. Wrap a value in QVariant explicitly, because
    // a bare int would pick the bool overload: a built-in conversion beats a user-defined one.
    QVariant popMenuView(ZBPopMenuView *menu, const QVariant &parent, unsigned itemAtIndex) override;
    QString popMenuView(ZBPopMenuView *menu, const QVariant &itemTitleForRepresentedObject) override;
    QString popMenuViewIconImageNameForRepresentedObjectCheckIcon(ZBPopMenuView *, const QVariant &,
                                                                  bool checkIcon) override;
    void popMenuViewItemClicked(ZBPopMenuView *menu, const QVariant &representedObject,
                                const QVariant &parent) override;
    void popMenuView(ZBPopMenuView *menu, bool viewShowed) override;
    bool popMenuViewItemChecked(ZBPopMenuView *menu, const QVariant &representedObject,
                                const QVariant &parent) override;
    void simButtonBaseMouseEntered(ZBSimButtonBase *button) override;
    void simButtonBaseMouseExited(ZBSimButtonBase *button) override;
    void showHideCustomPopView(bool show, bool delay);
    ZBPopMenuViewController *customSizePopMenuViewController() const { return m_customSizePopMenu.get(); }

    // ---- The pipeline
    using CompleteBlock = std::function<void(int result, const ZBImagePtr &image, const ZBImagePtr &thumb)>;
    // The outcome comes only through completeBlock, as a result code with the image and its thumb.
    // An absent saveParameters is distinct from an empty map, so pass std::nullopt when there are
    // no parameters to give.
    void beginSaveCropImageToFile(const QString &path, const std::optional<QVariantMap> &saveParameters, int action,
                                  const ZBImagePtr &alreadyCropped, CompleteBlock completeBlock);
    // A failed Copy, Add favorite or Save As: an alert with the reason.
    void showWriteFailure(const QString &reason);
    // Where copies and favorites go: a claimed free name in "$crop$" (empty when none).
    QString cropOutputPathForCurFile() const;
    void beginAddFileToFavoriteWithAnimation(const ZBPathString &path, const ZBImagePtr &thumb);
    // Picks the Save As target (empty: cancelled); tests replace the panel.
    using SaveAsPanel = std::function<void(QWidget *window, const QUrl &srcFileUrl, const QUrl &defaultDir,
                                           std::function<void(bool ok, const QUrl &url,
                                                              const std::optional<QVariantMap> &params)>)>;
    // Being static, the replacement applies to all controllers in the process and outlasts the one
    // a test created, so a test that sets it should also put the panel back.
    static void setSaveAsPanelForTesting(SaveAsPanel panel);

    // ---- State (tests and the shell look at it)
    QWidget *view() const { return m_view; }
    ZBAreaTrackView *viewCropTrack() const { return m_viewCropTrack; }
    ZBOpenGLView *openGLViewTrackRect() const { return m_openGLViewTrackRect; }
    ZBOpenGLView *openGLViewCropped() const { return m_openGLViewCropped; }
    QWidget *viewTrackToolbar() const { return m_viewTrackToolbar; }
    QWidget *viewCroppedToolbar() const { return m_viewCroppedToolbar; }
    QWidget *viewCropRectTextViewContainer() const { return m_viewCropRectTextViewContainer; }
    QWidget *viewTrackRectContainer() const { return m_viewTrackRectContainer; }
    QWidget *viewCroppedContainer() const { return m_viewCroppedContainer; }
    ZBNormalCustomButton *btnCustomSize() const { return m_btnCustomSize; }
    QLabel *txtCropRectInfo() const { return m_txtCropRectInfo; }
    QString cropRectText() const;
    bool isCurCroppedImagePage() const { return m_isCurCroppedImagePage; }
    bool inSaving() const { return m_inSaving; }
    ZBNavFileInfoPtr croppedMemoryFileInfo() const { return m_croppedMemoryFileInfo; }
    QRectF originalImageRawCropRectLastCropped() const { return m_originalImageRawCropRectLastCropped; }
    OperationQueue *operationQueueForSave() const { return m_operationQueueForSave.get(); }
    ZBImageView *favorFileAnimationView() const { return m_favorFileAnimationView; }
    bool favorFileAnimationRunning() const;

protected:
    // Sees only the events of objects on which this controller was installed as a filter.
    // Returning true stops an event from reaching its widget; false lets it through.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildView();
    void layoutView();
    void registNotifications(bool regist);
    void willChangeMainShowMode(const Notification &n);
    void didChangeMainShowMode(const Notification &n);
    void didLoadImage(const Notification &n);
    void didChangeImageVisibleRect(const Notification &n);
    void updateCroppedOpenGLViewSettingsByCurConfig();
    void updateCurImage(bool first);
    void rebuildCustomSizes();
    void keepOrResetRectForCurFile();
    void updateCustomSizeInfo();
    void updateToolbarCropInfo(const QRectF &displayRect);
    void updateTrackToolbarViewByTrackRect(const QRectF &rectInTracker, bool dragging);
    void updateCropInfoByTrackPostion(qint64 position, const QRectF &displayRect, bool beginDrag);
    QRectF visualActualRectToVisualImageRect(const QRectF &visual) const;
    QRectF wholeViewRectInTracker() const;
    void switchCropPage(bool cropped);
    void showCroppedView();
    void cancelOperationsForCroppedImage();
    void updateOpenGLViewCroppedImage(qint64 imageMode);
    void submitOperationForLoadCroppedImage(const ZBNavFileInfoPtr &record, ImageScaleType type);
    void beginArrowKeyZoom(bool zoomIn, bool delayEnd);
    void endArrowKeyZoom();
    void showPrompt(const QString &key, bool waiting, bool autoHide);
    void updateCustomSizeButtonState();
    ZBImagePtr lastCroppedImage() const;
    NavigateController *navigate() const;

    // A plain pointer that is not cleared when the host goes away, so the host must outlive this
    // controller.
    NavHost *m_main;
    // Turns null by itself when the widget is destroyed elsewhere. The plain widget pointers below
    // do not, so once the view may be gone, test this one before using them.
    QPointer<QWidget> m_view;
    QWidget *m_viewCropContainer = nullptr;
    ZBBkgrdImageTextView *m_viewCropInfoPrompt = nullptr;
    QWidget *m_viewTrackRectContainer = nullptr;
    ZBOpenGLView *m_openGLViewTrackRect = nullptr;
    ZBAreaTrackView *m_viewCropTrack = nullptr;
    // While it has no parent widget, deleting the view does not delete it, so its lifetime needs
    // separate care. The QPointer shows whether it still exists.
    QPointer<QWidget> m_viewCropRectTextViewContainer;   // out of the view between drags
    ZBBkgrdImageTextView *m_cropRectTextView = nullptr;
    ZBNormalCustomButton *m_btnCustomSize = nullptr;
    QLabel *m_txtCropRectInfo = nullptr;
    ZBNineSliceImageView *m_viewTrackToolbar = nullptr;
    ZBButton *m_btnRotate = nullptr, *m_btnCrop = nullptr, *m_btnClose1 = nullptr;
    QWidget *m_viewCroppedContainer = nullptr;
    ZBOpenGLView *m_openGLViewCropped = nullptr;
    QWidget *m_viewCroppedToolbar = nullptr;
    ZBButton *m_btnBackToCrop = nullptr, *m_btnFavorite = nullptr, *m_btnCopy = nullptr, *m_btnSave = nullptr,
             *m_btnClose2 = nullptr;
    bool m_isCurCroppedImagePage = false;
    std::unique_ptr<ZBPopMenuViewController> m_customSizePopMenu;
    bool m_customSizeMenuViewPopup = false;
    std::unique_ptr<ZBFadeShowProxy> m_cropViewShowProxy, m_viewCropInfoPromptShowProxy,
        m_viewTrackRectContainerShowProxy, m_viewCroppedContainerShowProxy;
    ZBImageView *m_favorFileAnimationView = nullptr;
    std::unique_ptr<ZBBlockRepeatTimer> m_favorFileAnimationTimer;
    std::shared_ptr<ZBEventMonitor> m_eventMonitor;
    QHash<qint64, QCursor> m_trackCursors;
    QRectF m_originalImageRawCropRect;
    // A rectangle in raw pixels has meaning only for the file it was measured in, so the file's
    // record is kept beside it.
    std::shared_ptr<ZBFileInfo> m_fileInfoLastCrop;
    ZBNavFileInfoPtr m_croppedMemoryFileInfo;
    // Kept apart from m_originalImageRawCropRect, which can change after a cut. Comparing the two
    // tells whether the last cropped picture still matches the current rectangle.
    QRectF m_originalImageRawCropRectLastCropped;
    ZBImagePtr m_shadowImage;
    std::unique_ptr<ZBBlockTimer> m_imageZoomTimer;
    QList<QVariantMap> m_arrayCustomSizes;
    // Index into m_arrayCustomSizes. It must stay below the list's size, so anything that rebuilds
    // the list has to check it again; with an empty list even 0 is out of range.
    quint64 m_curCustomSizeIdx = 0;
    bool m_inSaving = false;
    std::unique_ptr<OperationQueue> m_operationQueueForSave;
    std::shared_ptr<ZBEventMonitor> m_savingEventMonitor;
    // Separate from the save queue, so that cancelling outdated loads of the cropped picture
    // leaves a running write alone.
    std::unique_ptr<OperationQueue> m_operationQueueForCroppedImage;
    // Unset means the real value is used; the same holds for the screen size below.
    std::optional<double> m_testBackingScale;
    std::optional<QSizeF> m_testScreenSize;
    // Lets a late callback that holds a weak_ptr to it find out that the controller is gone.
    // Members are destroyed in reverse order, so as the last one it goes before the queues and
    // timers above; keep new members ahead of it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
