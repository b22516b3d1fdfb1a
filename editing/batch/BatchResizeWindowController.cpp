/*
 * Builds the batch resize sheet, keeps its controls consistent while the user edits, and starts
 * the run over the file list. The settings map is loaded once, fills the controls in the
 * constructor and is written back when a run starts, so edits in a sheet that is closed without a
 * start are not saved. Control signals lead to updateUIByMaske, whose mask bits choose what to
 * refresh. startButtonClicked checks the input, saves it and hands startRun a block that works on
 * its own copies of the settings and the file list.
 */
#include "editing/batch/BatchResizeWindowController.h"

#include "editing/batch/BatchFileSteps.h"
#include "editing/batch/BatchResizeRules.h"
#include "editing/batch/BatchRunLoop.h"
#include "foundation/MainConfig.h"
#include "foundation/ZBBookmarkCache.h"
#include "foundation/ZBFileInfo.h"
#include "kit/ZBAlertSheet.h"
#include "kit/ZBButton.h"
#include "kit/ZBLengthLimitTextField.h"
#include "kit/ZBNormalCheckButton.h"
#include "kit/ZBProgressBar.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>


using namespace BatchResizeKeys;

namespace {

using Resources::text;

// An empty or unreadable field gives 0, which the callers treat as nothing entered.
qint64 fieldValue(const QLineEdit *field)
{
    return field->text().trimmed().toLongLong();
}

} // namespace

BatchResizeWindowController::BatchResizeWindowController()
    : BatchSheetController(text("IDS_BatchResize"), text("IDS_Resize"), true)
{
    QVariantMap &settings = dictConfigInfos();
    auto *form = new QFormLayout;

    m_popupBtnSizeFitInto = new QComboBox(window());
    const QList<QSizeF> &sizes = BatchResizeRules::arraySizesFitInto();
    // A custom setting is turned into (0, 0) here so that it matches the Custom entry of the list.
    // A stored classic size that is not in the list also ends on Custom, since selected stays 0.
    const QSizeF storedClassic = settings.value(ClassicSizeType).toBool()
                                     ? QSizeF(settings.value(ClassicSizeWidth).toDouble(), settings.value(ClassicSizeHeight).toDouble())
                                     : QSizeF(0, 0);
    int selected = 0;
    for (int i = 0; i < sizes.size(); ++i) {
        const QSizeF s = sizes.at(i);
        // Must be tested before isEmpty() below: (-1, -1) counts as empty too and would become a
        // second Custom entry.
        if (s == QSizeF(-1, -1)) {
            m_popupBtnSizeFitInto->insertSeparator(m_popupBtnSizeFitInto->count());
            continue;
        }
        const QString title = s.isEmpty() ? text("IDS_Custom")
                                          : QStringLiteral("%1 x %2").arg(qint64(s.width())).arg(qint64(s.height()));
        // The size travels as item data, and curCustomSize and startButtonClicked read it back
        // from there, not from the title.
        m_popupBtnSizeFitInto->addItem(title, QVariant::fromValue(s));
        if (s == storedClassic)
            selected = m_popupBtnSizeFitInto->count() - 1;
    }
    m_popupBtnSizeFitInto->setCurrentIndex(selected);
    form->addRow(text("IDS_ResizeTo"), m_popupBtnSizeFitInto);

    // Pixels and percentage are remembered side by side, so switching the unit back and forth
    // brings back the value of each. The fields themselves are filled by the update that ends the
    // constructor.
    m_customSizeWidthHeight = QSizeF(settings.value(CustomSizeWidth).toDouble(), settings.value(CustomSizeHeight).toDouble());
    m_customSizePercent = settings.value(CustomSizePercent).toLongLong();
    auto *customRow = new QHBoxLayout;
    m_edtCustomSizeWidth = new ZBNumericTextField(window());
    m_edtCustomSizeHeight = new ZBNumericTextField(window());
    for (ZBNumericTextField *f : {m_edtCustomSizeWidth, m_edtCustomSizeHeight}) {
        // Four digits match the limit of 9999 that settingsWithDefaults applies to stored sizes.
        f->setAllowedMaxLength(4, true);
        f->setMaximumWidth(64);
    }
    m_popupBtnSizeUnitType = new QComboBox(window());
    m_popupBtnSizeUnitType->addItem(text("IDS_pixels"), BatchResizeRules::UnitPixels);
    m_popupBtnSizeUnitType->addItem(text("IDS_percent"), BatchResizeRules::UnitPercent);
    m_popupBtnSizeUnitType->setCurrentIndex(settings.value(CustomSizeUnitType).toLongLong() == 1 ? 1 : 0);
    customRow->addWidget(m_edtCustomSizeWidth);
    customRow->addWidget(new QLabel(QStringLiteral("x"), window()));
    customRow->addWidget(m_edtCustomSizeHeight);
    customRow->addWidget(m_popupBtnSizeUnitType);
    customRow->addStretch(1);
    form->addRow(QString(), customRow);

    m_edtDpi = new ZBNumericTextField(window());
    m_edtDpi->setAllowedMaxLength(4, true);
    m_edtDpi->setMaximumWidth(64);
    m_edtDpi->setText(settings.value(Dpi).toString());
    form->addRow(text("IDS_ResolutionDpi"), m_edtDpi);

    // Makes a check box whose click does nothing but call onClick; the handlers below flip the
    // state themselves.
    auto check = [this](const QString &title, bool on, std::function<void()> onClick) {
        auto *b = new ZBNormalCheckButton(window());
        b->resize(b->width(), 22);
        b->setImageName(QStringLiteral("icon_chck"));
        b->setIconLeftMargin(0);
        if (b->textButtonTitle())
            b->textButtonTitle()->move(21, 0);
        b->setTitle(title);
        b->setMinimumSize(b->size());
        b->setState(on ? 1 : 0);
        b->setAction([onClick = std::move(onClick)](ZBSimButtonBase *) { onClick(); });
        return b;
    };
    // The handler reaches the button through the member, which is assigned once check() has
    // returned and so is set by the time of a click.
    m_chkNotEnlarge = check(text("IDS_NotEnlarge"), settings.value(NotEnlarge).toBool(), [this] {
        m_chkNotEnlarge->setState(m_chkNotEnlarge->state() == 1 ? 0 : 1);
    });
    m_chkKeepAlpha = check(text("IDS_KeepAlpha"), settings.value(KeepAlpha).toBool(), [this] {
        m_chkKeepAlpha->setState(m_chkKeepAlpha->state() == 1 ? 0 : 1);
        // Keeping alpha decides whether png, bmp and tiff names keep their extension, so the name
        // preview has to follow.
        updateUIByMaske(0x40);
    });
    form->addRow(QString(), m_chkNotEnlarge);
    form->addRow(QString(), m_chkKeepAlpha);

    m_edtNewNameBase = new ZBPathNameTextField(window());
    m_edtNewNameBase->setAllowedMaxLength(32, true);
    m_edtNewNameBase->setText(settings.value(NewNameBase).toString());
    form->addRow(text("IDS_NewNameBase"), m_edtNewNameBase);
    m_txtOldFileName = new QLabel(window());
    // File names are shown literally; one with "<b>" in it must not be taken for rich text.
    m_txtOldFileName->setTextFormat(Qt::PlainText);
    m_txtNewFileName = new QLabel(window());
    m_txtNewFileName->setTextFormat(Qt::PlainText);
    form->addRow(text("IDS_OldFileName"), m_txtOldFileName);
    form->addRow(text("IDS_NewFileName"), m_txtNewFileName);
    contentLayout()->addLayout(form);

    if (edtDestFolder())
        edtDestFolder()->setText(settings.value(DestFolderPath).toString());

    // Connected after the controls have their values: setCurrentIndex above would otherwise call
    // updateUIByMaske while fields it uses do not exist yet.
    connect(m_popupBtnSizeFitInto, &QComboBox::currentIndexChanged, this, [this] { updateUIByMaske(0x01); });
    connect(m_popupBtnSizeUnitType, &QComboBox::currentIndexChanged, this, [this] { updateUIByMaske(0x04); });
    // textEdited reports the user's typing and not setText, so filling a field from code does not
    // count as input.
    connect(m_edtCustomSizeWidth, &QLineEdit::textEdited, this, [this] { customSizeTextDidChange(true); });
    connect(m_edtCustomSizeHeight, &QLineEdit::textEdited, this, [this] { customSizeTextDidChange(false); });
    connect(m_edtNewNameBase, &QLineEdit::textChanged, this, [this] { updateUIByMaske(0x20); });
    if (edtDestFolder())
        connect(edtDestFolder(), &QLineEdit::textChanged, this, [this] { updateUIByMaske(0x08); });
    // The custom fields start from the remembered values.
    updateUIByMaske(0x04);
}

// Loads on first use and then returns the same map by reference, so what startButtonClicked writes
// through it stays in the controller. Without a main config the stored map is empty and the
// defaults apply.
QVariantMap &BatchResizeWindowController::dictConfigInfos()
{
    if (!m_configLoaded) {
        const QVariantMap stored = mainConfig() ? mainConfig()->batchResizeConfigInfo() : QVariantMap();
        m_dictConfigInfos = BatchResizeRules::settingsWithDefaults(stored, picturesFolder());
        m_configLoaded = true;
    }
    return m_dictConfigInfos;
}

BatchResizeWindowController *BatchResizeWindowController::beginSheetOnParentWindow(
    QWidget *parentWindow, const QList<std::shared_ptr<ZBFileInfo>> &files, std::function<void()> completeBlock)
{
    return beginForOneRun<BatchResizeWindowController>(parentWindow, files, &BatchResizeWindowController::m_srcFileInfos, [completeBlock](BatchResizeWindowController *) {
        // The caller may pass no block.
        if (completeBlock)
            completeBlock();
    });
}

bool BatchResizeWindowController::curCustomSize() const
{
    // The Custom entry carries the size 0 x 0; the classic sizes are not empty.
    return m_popupBtnSizeFitInto->currentData().toSizeF().isEmpty();
}

qint64 BatchResizeWindowController::curCustomSizeUnitType() const
{
    return m_popupBtnSizeUnitType->currentData().toLongLong();
}

QSizeF BatchResizeWindowController::customSizeInput() const
{
    // A side of 0 stands for an empty field. In percent mode both sides hold the percentage, not a
    // size.
    return QSizeF(double(fieldValue(m_edtCustomSizeWidth)), double(fieldValue(m_edtCustomSizeHeight)));
}

QString BatchResizeWindowController::newNameBaseString() const
{
    // Trimmed here so that the preview and the run use the same base, without outer spaces.
    return m_edtNewNameBase->text().trimmed();
}

// Takes over what was typed into one of the two size fields. Zero is not remembered: deleting "50"
// key by key passes through "5" and leaves 5 as the remembered percentage once the field is empty.
// The 0x02 update then checks the start button again without rewriting the fields.
void BatchResizeWindowController::customSizeTextDidChange(bool widthField)
{
    // The flag is up while code fills the fields, so that such a change is not handled as typing.
    if (m_settingCustomText)
        return;
    if (curCustomSizeUnitType() == BatchResizeRules::UnitPercent) {
        // Both fields always show the percentage.
        m_settingCustomText = true;
        // Writes the other field alone; setting the text of the edited one would move its cursor
        // to the end.
        if (widthField)
            m_edtCustomSizeHeight->setText(m_edtCustomSizeWidth->text());
        else
            m_edtCustomSizeWidth->setText(m_edtCustomSizeHeight->text());
        m_settingCustomText = false;
        if (const qint64 v = fieldValue(m_edtCustomSizeWidth))
            m_customSizePercent = v;
    } else {
        const QSizeF typed = customSizeInput();
        if (widthField && typed.width() != 0)
            m_customSizeWidthHeight.setWidth(typed.width());
        if (!widthField && typed.height() != 0)
            m_customSizeWidthHeight.setHeight(typed.height());
    }
    updateUIByMaske(0x02);
}

// Mask bits: 0x01 size choice, 0x02 typed custom size, 0x04 unit, 0x08 destination folder, 0x10
// running state, 0x20 name base, 0x40 keep alpha. Several may be combined, and a bit can refresh
// more than one group of controls.
void BatchResizeWindowController::updateUIByMaske(int mask)
{
    const bool custom = curCustomSize();
    if (mask & (0x01 | 0x04 | 0x10)) {
        // The fields are rewritten for a change of unit alone. Doing it for 0x02 would replace
        // what the user is typing, for example put the old number back into a field just emptied.
        if (mask & 0x04) {
            m_settingCustomText = true;
            if (curCustomSizeUnitType() == BatchResizeRules::UnitPercent) {
                m_edtCustomSizeWidth->setText(QString::number(m_customSizePercent));
                m_edtCustomSizeHeight->setText(QString::number(m_customSizePercent));
            } else {
                m_edtCustomSizeWidth->setText(QString::number(qint64(m_customSizeWidthHeight.width())));
                m_edtCustomSizeHeight->setText(QString::number(qint64(m_customSizeWidthHeight.height())));
            }
            m_settingCustomText = false;
        }
        for (QWidget *w : std::initializer_list<QWidget *>{m_edtCustomSizeWidth, m_edtCustomSizeHeight, m_popupBtnSizeUnitType})
            w->setEnabled(custom && !running());
    }
    if (mask & (0x01 | 0x02 | 0x04 | 0x08 | 0x10)) {
        const QSizeF typed = customSizeInput();
        // A classic size needs no typed numbers; a custom one needs both sides.
        const bool sized = !custom || (typed.width() != 0 && typed.height() != 0);
        // In a sandbox an empty folder field does not hold the start button back;
        // startButtonClicked still stops if it gets no folder.
        const bool folder = ZBBookmarkCache::defaultCache().isSandBoxed() || (edtDestFolder() && !edtDestFolder()->text().trimmed().isEmpty());
        btnStart()->setEnabled(sized && folder && !running());
    }
    if (mask & 0x10) {
        for (QWidget *w : std::initializer_list<QWidget *>{m_popupBtnSizeFitInto, m_edtDpi, m_chkNotEnlarge, m_chkKeepAlpha,
                                                           m_edtNewNameBase, btnBrowseFolder()})
            if (w)
                w->setEnabled(!running());
        indicatorProgress()->setVisible(running());
    }
    if (mask & (0x20 | 0x40)) {
        // The old name is taken once from the first file and then kept, so later updates recompute
        // the new name alone. With an empty list the label stays empty and newFileName returns an
        // empty name.
        if (m_txtOldFileName->text().isEmpty() && !m_srcFileInfos.isEmpty())
            m_txtOldFileName->setText(ZBPathString::lastPathComponent(m_srcFileInfos.first()->filePath().path()));
        // The preview uses number 1, where the run's numbering begins.
        m_txtNewFileName->setText(BatchResizeRules::newFileName(m_txtOldFileName->text(), newNameBaseString(),
                                                                m_chkKeepAlpha->state() == 1, 1));
    }
}

// All checks come before the settings are written, so a refused start leaves the stored values as
// they were.
void BatchResizeWindowController::startButtonClicked()
{
    if (running())
        return;
    QSizeF requested = m_popupBtnSizeFitInto->currentData().toSizeF();
    const bool custom = requested.isEmpty();
    const qint64 unit = curCustomSizeUnitType();
    if (custom) {
        const QSizeF typed = customSizeInput();
        // The field takes up to 9999, but the limit is 500 percent. Testing the width is enough,
        // because both fields show the same percentage.
        if (unit == BatchResizeRules::UnitPercent && typed.width() > BatchResizeRules::MaxPercent) {
            auto *alert = new ZBAlertSheet;
            alert->beginAlertSheet(text("IDS_Title_TooLarge").arg(qint32(typed.width())), text("IDS_OK"), QString(),
                                   QString(), window(), nullptr, text("IDS_Desc_TooLarge"));
            return;
        }
        // If a side is 0, requested stays empty and the check below ends the start.
        if (typed.width() != 0 && typed.height() != 0)
            requested = typed;
    }
    if (requested.isEmpty())
        return;
    const QString base = newNameBaseString();
    if (!BatchResizeRules::usableNameBase(base))
        return;
    const QString folder = destinationFolderForStart(dictConfigInfos().value(DestFolderPath).toString());
    if (folder.isEmpty())
        return;

    QVariantMap &s = dictConfigInfos();
    // Just the keys of the chosen mode are replaced: a run at 50 percent leaves the stored classic
    // size and the custom pixels for next time.
    s[ClassicSizeType] = !custom;
    if (!custom) {
        s[ClassicSizeWidth] = qint64(requested.width());
        s[ClassicSizeHeight] = qint64(requested.height());
    } else {
        s[CustomSizeUnitType] = unit;
        if (unit == BatchResizeRules::UnitPercent)
            s[CustomSizePercent] = qint64(requested.width());
        else {
            s[CustomSizeWidth] = qint64(requested.width());
            s[CustomSizeHeight] = qint64(requested.height());
        }
    }
    // A resolution of 0 is stored as empty, which BatchResizeRules::resolution reads as none.
    s[Dpi] = fieldValue(m_edtDpi) != 0 ? m_edtDpi->text().trimmed() : QString();
    s[NotEnlarge] = m_chkNotEnlarge->state() == 1;
    s[KeepAlpha] = m_chkKeepAlpha->state() == 1;
    s[NewNameBase] = base;
    s[DestFolderPath] = folder;
    // Saved before the run, so the choices are kept even when it fails or is cancelled.
    if (MainConfig *c = mainConfig()) {
        c->setBatchResizeConfigInfo(s);
        c->saveForKey();
    }

    const QVariantMap settings = s;   // the run's own copy
    // Copying the shared pointers keeps the file infos alive for as long as the block holds them.
    const QList<std::shared_ptr<ZBFileInfo>> files = m_srcFileInfos;
    startRun([this, settings, files, base](const Operation *op, QList<QString> *failed, QStringList *reasons) {
        // The steps share this counter through a pointer. With a name base they run one at a time,
        // so they do not compete for it.
        qint64 number = 1;
        QList<qsizetype> failedIndexes;
        // Sized up front with one slot per file, so parallel steps write to separate strings and
        // the vector does not move under them.
        std::vector<QString> why(size_t(files.size()));
        // Without a name base the files run side by side: their names are
        // claimed in list order first, so they follow the list.
        const QString dst = settings.value(DestFolderPath).toString();
        std::vector<BatchOutput::Claim> claims;
        if (base.isEmpty())
            claims = BatchOutput::claimNames(files.size(), dst,
                                      [&](qsizetype i) { return BatchFileSteps::resizeOutputName(*files.at(i), settings); },
                                      op);
        auto step = [&](qsizetype i) {
            // Null when there is no claim for this file: with a name base the vector is empty, and
            // the size test also covers one shorter than the file list. An entry with an empty
            // path counts as no claim.
            const BatchOutput::Claim *claim =
                size_t(i) < claims.size() && !claims[size_t(i)].path.isEmpty() ? &claims[size_t(i)] : nullptr;
            return BatchFileSteps::resizeOneFile(*files.at(i), settings, &number, op, &why[size_t(i)], claim);
        };
        // With a name base the outputs are numbered in list order, one file
        // at a time; without one each file's name is its own.
        // Large targets decode near full size: fewer files at once then.
        const bool custom = !settings.value(ClassicSizeType).toBool();
        const bool percent = settings.value(CustomSizeUnitType).toLongLong() == BatchResizeRules::UnitPercent;
        // 30 percent or 3000 x 2000 pixels counts as large; exactly 25 percent or 2048 does not.
        // The classic sizes end at 1920 and so do not count.
        const bool large = custom && (percent ? settings.value(CustomSizePercent).toLongLong() > 25
                                              : std::max(settings.value(CustomSizeWidth).toLongLong(),
                                                         settings.value(CustomSizeHeight).toLongLong()) > 2048);
        const int width = base.isEmpty() ? runWidth(large) : 1;
        const int result = BatchRunLoop::runParallel(files.size(), width, step,
                                                     [this](qsizetype done) { updateProgressOnThread(done); }, op,
                                                     &failedIndexes);
        // Released after runParallel has returned, because the steps hold pointers into this
        // vector. This also happens when the run ended early.
        for (const BatchOutput::Claim &claim : claims)
            BatchOutput::releaseClaim(claim);
        // A file that failed without a reason adds no text, so reasons can be shorter than failed
        // and the two must not be paired by index.
        for (qsizetype i : failedIndexes) {
            failed->append(files.at(i)->filePath().path());
            if (!why[size_t(i)].isEmpty())
                reasons->append(why[size_t(i)]);
        }
        return result;
    });
}
