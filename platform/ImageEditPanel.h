#pragma once
// The shared image edit panel: a floating tool window that edits the image
// of its data source. Adjust mode has sliders for exposure, contrast,
// saturation, temperature, tint, highlights, shadows and sharpness with a
// Reset button; effects mode offers a few looks. There is no details mode.
//
// Every change is recomputed from the image the panel was given (the base),
// never from an earlier result. While the user moves a control, the edit is
// made on a reduced copy of the base and handed to the data source as the
// preview. The full-size base is edited only when asked: pendingFullSizeEdit
// gives the edit to make on any thread (a save does it on its worker), and
// commitEdits makes it on the calling thread and hands it back with
// setImage. Letting a slider go never edits the full size, so input is never
// held up by it. Main thread only.
#include "platform/ImageEditOps.h"

#include <QImage>
#include <QPointer>
#include <QSize>
#include <QVariantMap>
#include <QWidget>
#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class QSlider;
class QTabWidget;

class ImageEditPanelDataSource {
public:
    virtual ~ImageEditPanelDataSource() = default;
    // The image to edit (the base).
    virtual QImage image() = 0;
    // The edited full-size image; the properties are the base's (none here).
    virtual void setImage(const QImage &image, const QVariantMap &imageProperties) = 0;
    // The edit of the reduced copy, shown while the user moves a control.
    virtual void setPreviewImage(const QImage &preview) { (void)preview; }
    virtual bool hasAdjustMode() const { return true; }
    virtual bool hasEffectsMode() const { return true; }
    virtual bool hasDetailsMode() const { return false; }
};

class ImageEditPanel;
class ImageEditPanelDelegate {
public:
    virtual ~ImageEditPanelDelegate() = default;
    // The user closed the panel.
    virtual void imageEditPanelWillClose(ImageEditPanel *panel) { (void)panel; }
    virtual void imageEditPanelDidMove(ImageEditPanel *panel) { (void)panel; }
};

class ImageEditPanel : public QWidget {
    Q_OBJECT
public:
    // The one panel of the process, made on first use.
    static ImageEditPanel *sharedImageEditPanel();

    explicit ImageEditPanel(QWidget *parent = nullptr);
    ~ImageEditPanel() override;

    // Setting a data source reloads its image; none empties the panel.
    void setDataSource(ImageEditPanelDataSource *dataSource);
    ImageEditPanelDataSource *dataSource() const { return m_dataSource; }
    void setDelegate(ImageEditPanelDelegate *delegate) { m_delegate = delegate; }
    ImageEditPanelDelegate *delegate() const { return m_delegate; }
    // Hidden while the application is not active, shown again when it is.
    void setHidesOnDeactivate(bool hides) { m_hidesOnDeactivate = hides; }
    bool hidesOnDeactivate() const { return m_hidesOnDeactivate; }

    // Takes the data source's image as the new base, makes its reduced copy
    // and sets every control back to neutral.
    void reloadData();
    // The most pixels of the reduced copy on each side (default: the primary
    // screen's size in device pixels).
    void setPreviewMaxSize(const QSize &size) { m_previewMaxSize = size; }
    QSize previewMaxSize() const;

    imageedit::Adjustments adjustments() const { return m_adjustments; }
    imageedit::Effect effect() const { return m_effect; }
    // As if the user changed the controls: the preview follows at once.
    void setAdjustments(const imageedit::Adjustments &adjustments);
    void setEffect(imageedit::Effect effect);
    // Resets the adjustments (the effect stays).
    void resetAdjustments();
    // The full-size edit as it stands, to be made on any thread.
    struct FullSizeEdit {
        QImage base;
        imageedit::Adjustments adjustments;
        imageedit::Effect effect = imageedit::Effect::None;
        QImage render() const { return imageedit::renderEdit(base, adjustments, effect); }
    };
    // The edit not yet handed back, if any.
    std::optional<FullSizeEdit> pendingFullSizeEdit() const;
    // Makes the pending full-size edit here and hands it back (nothing when
    // none is pending).
    void commitEdits();
    bool hasPendingEdits() const { return m_editsPending; }

    QImage baseImage() const { return m_base; }
    QImage previewBase() const { return m_previewBase; }
    QImage previewImage() const { return m_preview; }

    // The controls, by name ("exposure" … "sharpness"), for tests and screens.
    QSlider *slider(const QString &name) const;
    QTabWidget *tabs() const { return m_tabs; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void buildControls();
    void controlsChanged();
    void updatePreview();
    void syncControls();
    void applicationStateChanged(Qt::ApplicationState state);

    ImageEditPanelDataSource *m_dataSource = nullptr;
    ImageEditPanelDelegate *m_delegate = nullptr;
    bool m_hidesOnDeactivate = false;
    bool m_hiddenByDeactivation = false;
    bool m_syncing = false;
    QImage m_base;          // working format, full size
    QImage m_previewBase;   // working format, reduced
    QImage m_preview;
    QSize m_previewMaxSize;
    imageedit::Adjustments m_adjustments;
    imageedit::Effect m_effect = imageedit::Effect::None;
    bool m_editsPending = false;

    QTabWidget *m_tabs = nullptr;
    QWidget *m_adjustPage = nullptr;
    QWidget *m_effectsPage = nullptr;
    QList<QSlider *> m_sliders;
    QButtonGroup *m_effectButtons = nullptr;
};
