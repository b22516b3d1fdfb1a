/*
 * Lets the user edit a picture from a data source with sliders and effect buttons, showing a
 * preview until the edit is committed. Two static tables describe the controls, and buildControls,
 * syncControls and controlsChanged rely on their order and ids. A change to a control updates
 * m_adjustments or m_effect, and updatePreview renders from a base reduced to preview size and
 * passes the result to the data source. The full-size picture is rendered when commitEdits asks
 * for it. m_syncing separates changes made by the code from those of the user.
 */
#include "platform/ImageEditPanel.h"

#include "platform/Resources.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

struct SliderRow {
    const char *name;
    const char *key;
    int minimum;
    int maximum;
    double scale;   // adjustment value = slider value / scale
    // Pointer to member, so one loop over the table can both read and write the adjustments.
    double imageedit::Adjustments::*field;
};

// The order must match m_sliders, which is paired with this table by index. A slider value of 100
// gives an exposure of 100 / 50 = 2 stops, and 1 in the other rows.
const SliderRow kSliders[] = {
    {"exposure", "IDS_EditExposure", -100, 100, 50.0, &imageedit::Adjustments::exposure},
    {"contrast", "IDS_EditContrast", -100, 100, 100.0, &imageedit::Adjustments::contrast},
    {"saturation", "IDS_EditSaturation", -100, 100, 100.0, &imageedit::Adjustments::saturation},
    {"temperature", "IDS_EditTemperature", -100, 100, 100.0, &imageedit::Adjustments::temperature},
    {"tint", "IDS_EditTint", -100, 100, 100.0, &imageedit::Adjustments::tint},
    {"highlights", "IDS_EditHighlights", -100, 100, 100.0, &imageedit::Adjustments::highlights},
    {"shadows", "IDS_EditShadows", -100, 100, 100.0, &imageedit::Adjustments::shadows},
    {"sharpness", "IDS_EditSharpness", 0, 100, 100.0, &imageedit::Adjustments::sharpness},
};

struct EffectRow {
    imageedit::Effect effect;
    const char *key;
};

const EffectRow kEffects[] = {
    {imageedit::Effect::None, "IDS_EditEffectNone"},
    {imageedit::Effect::BlackAndWhite, "IDS_EditEffectBlackWhite"},
    {imageedit::Effect::Sepia, "IDS_EditEffectSepia"},
    {imageedit::Effect::BlueTone, "IDS_EditEffectBlueTone"},
    {imageedit::Effect::GreenTone, "IDS_EditEffectGreenTone"},
    {imageedit::Effect::Invert, "IDS_EditEffectInvert"},
    {imageedit::Effect::Vignette, "IDS_EditEffectVignette"},
};

// The QPointer turns null when the panel is deleted elsewhere, so the next request makes a new
// panel instead of returning a dangling pointer.
QPointer<ImageEditPanel> &sharedPanel()
{
    static QPointer<ImageEditPanel> panel;
    return panel;
}

// Runs while the application object is being destroyed, since a widget must not outlive it.
// Deleting null is harmless if the panel is already gone.
void deleteSharedPanel()
{
    delete sharedPanel().data();
}

} // namespace

ImageEditPanel *ImageEditPanel::sharedImageEditPanel()
{
    QPointer<ImageEditPanel> &panel = sharedPanel();
    if (!panel) {
        panel = new ImageEditPanel();
        // The routine looks up the current panel when it runs, so one registration also serves a
        // panel made later.
        static bool routineAdded = false;
        if (!routineAdded) {
            qAddPostRoutine(deleteSharedPanel);
            routineAdded = true;
        }
    }
    return panel;
}

ImageEditPanel::ImageEditPanel(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("imageEditPanel"));
    setWindowTitle(Resources::string(QStringLiteral("IDS_EditPanelTitle")));
    connect(qApp, &QGuiApplication::applicationStateChanged, this, &ImageEditPanel::applicationStateChanged);
    buildControls();
}

ImageEditPanel::~ImageEditPanel() = default;

void ImageEditPanel::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);

    m_adjustPage = new QWidget(m_tabs);
    auto *grid = new QGridLayout(m_adjustPage);
    int row = 0;
    for (const SliderRow &s : kSliders) {
        auto *label = new QLabel(Resources::string(QString::fromLatin1(s.key)), m_adjustPage);
        label->setTextFormat(Qt::PlainText);
        auto *slider = new QSlider(Qt::Horizontal, m_adjustPage);
        slider->setObjectName(QString::fromLatin1(s.name));
        slider->setRange(s.minimum, s.maximum);
        slider->setValue(0);
        slider->setMinimumWidth(180);
        // Connected after the range and value are set, so setting up the sliders doesn't reach
        // controlsChanged while m_sliders is incomplete.
        connect(slider, &QSlider::valueChanged, this, &ImageEditPanel::controlsChanged);
        grid->addWidget(label, row, 0);
        grid->addWidget(slider, row, 1);
        m_sliders.append(slider);
        ++row;
    }
    auto *reset = new QPushButton(Resources::label(QStringLiteral("IDS_EditReset")), m_adjustPage);
    reset->setObjectName(QStringLiteral("reset"));
    connect(reset, &QPushButton::clicked, this, &ImageEditPanel::resetAdjustments);
    grid->addWidget(reset, row, 1, Qt::AlignRight);
    m_tabs->addTab(m_adjustPage, Resources::string(QStringLiteral("IDS_EditAdjust")));

    m_effectsPage = new QWidget(m_tabs);
    auto *effects = new QGridLayout(m_effectsPage);
    m_effectButtons = new QButtonGroup(this);
    m_effectButtons->setExclusive(true);
    int index = 0;
    for (const EffectRow &e : kEffects) {
        auto *button = new QPushButton(Resources::label(QString::fromLatin1(e.key)), m_effectsPage);
        button->setCheckable(true);
        button->setChecked(e.effect == imageedit::Effect::None);
        button->setObjectName(QStringLiteral("effect%1").arg(int(e.effect)));
        // The enum value serves as the button id, so a click can be cast straight back to an
        // Effect and syncControls can find the button.
        m_effectButtons->addButton(button, int(e.effect));
        // Two buttons to a row: index 3 goes to row 1, column 1.
        effects->addWidget(button, index / 2, index % 2);
        ++index;
    }
    connect(m_effectButtons, &QButtonGroup::idClicked, this, [this](int id) {
        if (m_syncing)
            return;
        setEffect(imageedit::Effect(id));
    });
    // The seven buttons fill rows 0 to 3; the empty row 4 takes the spare height and keeps them at
    // the top.
    effects->setRowStretch(index / 2 + 1, 1);
    m_tabs->addTab(m_effectsPage, Resources::string(QStringLiteral("IDS_EditEffects")));
}

// Finds a slider by its name in kSliders, such as "exposure"; null when none matches.
QSlider *ImageEditPanel::slider(const QString &name) const
{
    for (QSlider *s : m_sliders) {
        if (s->objectName() == name)
            return s;
    }
    return nullptr;
}

void ImageEditPanel::setDataSource(ImageEditPanelDataSource *dataSource)
{
    m_dataSource = dataSource;
    // Starts over with the new source's picture; edits not yet committed are dropped.
    reloadData();
}

QSize ImageEditPanel::previewMaxSize() const
{
    if (m_previewMaxSize.isValid())
        return m_previewMaxSize;
    // In device pixels: a 1440 x 900 screen at ratio 2 allows 2880 x 1800.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        return (QSizeF(screen->size()) * screen->devicePixelRatio()).toSize();
    return QSize(1920, 1080);
}

void ImageEditPanel::reloadData()
{
    m_editsPending = false;
    m_base = m_dataSource ? imageedit::toWorkingFormat(m_dataSource->image()) : QImage();
    m_previewBase = m_base;
    const QSize box = previewMaxSize();
    // Shrinks but never enlarges: 4000 x 3000 in a 1920 x 1080 box becomes 1440 x 1080. Smooth
    // scaling may return another pixel format, hence the conversion.
    if (!m_base.isNull() && box.isValid() && (m_base.width() > box.width() || m_base.height() > box.height()))
        m_previewBase = m_base.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGBA8888);
    m_preview = m_previewBase;
    m_adjustments = {};
    m_effect = imageedit::Effect::None;
    if (m_tabs) {
        // Without a data source both tabs are shown.
        const bool adjust = !m_dataSource || m_dataSource->hasAdjustMode();
        const bool effects = !m_dataSource || m_dataSource->hasEffectsMode();
        m_tabs->setTabVisible(m_tabs->indexOf(m_adjustPage), adjust);
        m_tabs->setTabVisible(m_tabs->indexOf(m_effectsPage), effects);
    }
    syncControls();
}

void ImageEditPanel::syncControls()
{
    // setValue emits valueChanged at once. Without the flag, the first slider moved would make
    // controlsChanged read the others at their old positions and overwrite m_adjustments.
    m_syncing = true;
    // Rounds to the nearest slider step, so an exposure of 0.5 shows as 25. m_adjustments keeps
    // its exact value until the user moves a slider.
    for (size_t i = 0; i < std::size(kSliders) && i < size_t(m_sliders.size()); ++i)
        m_sliders[qsizetype(i)]->setValue(int(std::lround(m_adjustments.*(kSliders[i].field) * kSliders[i].scale)));
    if (QAbstractButton *b = m_effectButtons->button(int(m_effect)))
        b->setChecked(true);
    m_syncing = false;
}

void ImageEditPanel::controlsChanged()
{
    if (m_syncing)
        return;
    // Rebuilt from all sliders, not just the one that moved, so values set in code between two
    // steps snap to the step shown.
    imageedit::Adjustments a;
    for (size_t i = 0; i < std::size(kSliders) && i < size_t(m_sliders.size()); ++i)
        a.*(kSliders[i].field) = m_sliders[qsizetype(i)]->value() / kSliders[i].scale;
    if (a == m_adjustments)
        return;
    m_adjustments = a;
    updatePreview();
}

void ImageEditPanel::setAdjustments(const imageedit::Adjustments &adjustments)
{
    // Stored first, because syncControls reads the member to place the sliders.
    m_adjustments = adjustments;
    syncControls();
    updatePreview();
}

void ImageEditPanel::setEffect(imageedit::Effect effect)
{
    m_effect = effect;
    syncControls();
    updatePreview();
}

// Leaves the chosen effect as it is.
void ImageEditPanel::resetAdjustments() { setAdjustments({}); }

void ImageEditPanel::updatePreview()
{
    if (m_base.isNull())
        return;
    // Starts from the untouched preview base, so repeated changes don't add up.
    m_preview = imageedit::renderEdit(m_previewBase, m_adjustments, m_effect);
    if (m_dataSource)
        m_dataSource->setPreviewImage(m_preview);
    // Set even if the values are back at neutral; a commit then hands over the base picture
    // unchanged.
    m_editsPending = true;
}

std::optional<ImageEditPanel::FullSizeEdit> ImageEditPanel::pendingFullSizeEdit() const
{
    if (!m_editsPending || m_base.isNull() || !m_dataSource)
        return std::nullopt;
    return FullSizeEdit{m_base, m_adjustments, m_effect};
}

void ImageEditPanel::commitEdits()
{
    // Must be taken before the flag is cleared, as pendingFullSizeEdit tests it. Clearing it ahead
    // of setImage means a nested commit finds nothing pending. A present edit also implies that
    // m_dataSource is set.
    const std::optional<FullSizeEdit> edit = pendingFullSizeEdit();
    m_editsPending = false;
    if (edit)
        m_dataSource->setImage(edit->render(), QVariantMap());
}

void ImageEditPanel::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // A panel the user closed must not come back when the application is next activated.
    m_hiddenByDeactivation = false;
    if (m_delegate)
        m_delegate->imageEditPanelWillClose(this);
}

void ImageEditPanel::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Moves made while the panel is hidden, such as placing it before it is shown, are not
    // reported.
    if (m_delegate && isVisible())
        m_delegate->imageEditPanelDidMove(this);
}

void ImageEditPanel::applicationStateChanged(Qt::ApplicationState state)
{
    if (!m_hidesOnDeactivate)
        return;
    // The visibility test ensures that a panel already hidden beforehand isn't shown on
    // activation.
    if (state == Qt::ApplicationInactive && isVisible()) {
        m_hiddenByDeactivation = true;
        hide();
    } else if (state == Qt::ApplicationActive && m_hiddenByDeactivation) {
        // Cleared even if there is no data source left, in which case the panel stays hidden.
        m_hiddenByDeactivation = false;
        if (m_dataSource)
            show();
    }
}
