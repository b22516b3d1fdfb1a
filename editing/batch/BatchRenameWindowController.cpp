/*
 * Runs the batch rename sheet: a name base is typed, previewed on the first file, and applied to
 * the list by BatchRenameWorker. Preview, start button and run read the base through
 * newNameBaseString, so they agree on the trimmed text. The run works on copies of the list and
 * the base, and its map of renamed paths is posted back to the controller, whose completion hands
 * it to the caller's block.
 */
#include "editing/batch/BatchRenameWindowController.h"

#include "editing/batch/BatchRenameWorker.h"
#include "foundation/MainConfig.h"
#include "kit/ZBLengthLimitTextField.h"
#include "kit/ZBProgressBar.h"
#include "platform/OperationQueue.h"
#include "platform/Resources.h"
#include "foundation/AppServices.h"

#include <QFormLayout>
#include <QApplication>
#include <QLabel>
#include <QPushButton>

namespace {

using Resources::text;

// Tab and the Unicode space separators at both ends.
QString trimmedSpaces(const QString &s)
{
    // The separator category also covers the no-break and the ideographic space, but not line
    // breaks.
    auto isSpace = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    // Both ends close in on the text, and inner spaces stay: a tab, "My trip" and a space give "My
    // trip". Text of nothing but spaces gives an empty string.
    qsizetype b = 0, e = s.size();
    while (b < e && isSpace(s.at(b)))
        ++b;
    while (e > b && isSpace(s.at(e - 1)))
        --e;
    return s.mid(b, e - b);
}

} // namespace

BatchRenameWindowController::BatchRenameWindowController()
    : BatchSheetController(text("IDS_BatchRename"), text("IDS_Rename"), false)
{
    auto *form = new QFormLayout;
    m_edtNewNameBase = new ZBPathNameTextField(window());
    m_edtNewNameBase->setAllowedMaxLength(32, true);
    // The configuration may be absent; then, as with an empty stored base, the field starts with
    // "Photo_".
    const QString stored = mainConfig() ? mainConfig()->batchRenameConfigNameBase() : QString();
    m_edtNewNameBase->setText(stored.isEmpty() ? QStringLiteral("Photo_") : stored);
    form->addRow(text("IDS_NewNameBase"), m_edtNewNameBase);
    m_txtOldFileName = new QLabel(window());
    // Plain text keeps a file name such as "<b>a</b>.jpg" from being drawn as markup.
    m_txtOldFileName->setTextFormat(Qt::PlainText);
    m_txtNewFileName = new QLabel(window());
    m_txtNewFileName->setTextFormat(Qt::PlainText);
    form->addRow(text("IDS_OldFileName"), m_txtOldFileName);
    form->addRow(text("IDS_NewFileName"), m_txtNewFileName);
    contentLayout()->addLayout(form);
    // Connected after the first setText, so filling the field in the constructor does not trigger
    // an update.
    connect(m_edtNewNameBase, &QLineEdit::textChanged, this, [this] { updateUIByMaske(1); });
}

BatchRenameWindowController *BatchRenameWindowController::beginSheetOnParentWindow(QWidget *parentWindow,
                                                                                   const QList<ZBPathString> &files,
                                                                                   CompleteBlock completeBlock)
{
    return beginForOneRun<BatchRenameWindowController>(
        parentWindow, files, &BatchRenameWindowController::m_srcFilePaths,
        [completeBlock](BatchRenameWindowController *c) {
            if (completeBlock)
                completeBlock(c->m_renamedFilePaths);
        });
}

QString BatchRenameWindowController::newNameBaseString() const
{
    return trimmedSpaces(m_edtNewNameBase->text());
}

// Bit 1 refreshes the preview and bit 2 follows the running state. The start button depends on
// both the base and the run, so either bit refreshes it.
void BatchRenameWindowController::updateUIByMaske(int mask)
{
    const QString base = newNameBaseString();
    if (mask & 1) {
        // Filled once from the first source file; the label then serves as the source of the
        // preview's extension.
        if (m_txtOldFileName->text().isEmpty() && !m_srcFilePaths.isEmpty())
            m_txtOldFileName->setText(ZBPathString::lastPathComponent(m_srcFilePaths.first().path()));
        const QString first = m_txtOldFileName->text();
        m_txtNewFileName->setText(base.isEmpty() || first.isEmpty()
                                      ? QString()
                                      : BatchRenameWorker::newFileName(base, 1, BatchRenameWorker::pathExtension(first)));
    }
    if (mask & 2) {
        m_edtNewNameBase->setEnabled(!running());
        indicatorProgress()->setVisible(running());
    }
    if (mask & 3)
        btnStart()->setEnabled(BatchRenameWorker::isUsableNameBase(base) && !running());
}

// Checks base and running state itself instead of relying on the button being disabled, so a
// second call during a run does nothing.
void BatchRenameWindowController::startButtonClicked()
{
    const QString base = newNameBaseString();
    if (!BatchRenameWorker::isUsableNameBase(base) || running())
        return;
    // Saved before the run starts, so the base is remembered even when the run fails or is
    // cancelled.
    if (MainConfig *c = mainConfig()) {
        c->setBatchRenameConfigNameBase(base);
        c->saveForKey();
    }
    const QList<ZBPathString> files = m_srcFilePaths;
    startRun([this, files, base](const Operation *op, QList<QString> *failed, QStringList *) {
        // Cancel and progress reach the worker as callbacks, which keeps it free of the sheet and
        // the operation type.
        const BatchRenameOutcome out = BatchRenameWorker::renameFiles(
            files, base, [op] { return op && op->isCancelled(); },
            [this](qint64 done) { updateProgressOnThread(done); });
        // The map travels with the result to the main thread.
        QMetaObject::invokeMethod(this, [this, renamed = out.renamed] {
            m_renamedFilePaths.clear();
            for (auto it = renamed.constBegin(); it != renamed.constEnd(); ++it)
                m_renamedFilePaths.insert(it.key(), it.value());
        }, Qt::QueuedConnection);
        // The base class takes failures as plain path strings; no reasons are supplied, hence the
        // unnamed last parameter.
        for (const ZBPathString &p : out.failed)
            failed->append(p.path());
        return out.result;
    });
}
