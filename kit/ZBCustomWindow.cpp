/*
 * Runs a dialog as a sheet with a completion block, filters its keys and lets it be dragged by its
 * background. Every way of ending a sheet leads through QDialog's finished signal to
 * sheetDidEnd(), which hides the window and hands over the return code. m_sheetRunning gates that
 * path, so a window shown as a plain panel never reaches it. The derived window adds a titled
 * close button that uses the same closing path.
 */
#include "kit/ZBCustomWindow.h"

#include "kit/ZBNineSliceImageView.h"
#include "platform/Resources.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>

ZBCustomWindow::ZBCustomWindow(QWidget *parent, Qt::WindowFlags flags) : QDialog(parent, flags)
{
    connect(this, &QDialog::finished, this, [this](int code) {
        if (m_sheetRunning)
            sheetDidEnd(code);
    });
}

ZBCustomWindow::~ZBCustomWindow() = default;

void ZBCustomWindow::setCanBecomeKeyWindow(bool canBecomeKey)
{
    m_canBecomeKeyWindow = canBecomeKey;
    // Qt reads this attribute when the window is shown, so it has to be set before then.
    setAttribute(Qt::WA_ShowWithoutActivating, !canBecomeKey);
}

void ZBCustomWindow::beginSheet(QWidget *parentWindow, SheetDidEndBlock sheetDidEndBlock)
{
    m_sheetRunning = true;
    m_sheetDidEndBlock = std::move(sheetDidEndBlock);
    // Any widget inside the owner window may be passed; its top-level window becomes the owner.
    QWidget *owner = parentWindow ? parentWindow->window() : nullptr;
    // Qt::Dialog keeps the reparented dialog a window of its own instead of a child embedded in
    // the owner.
    if (owner && parentWidget() != owner)
        setParent(owner, windowFlags() | Qt::Dialog);
    setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    // open() returns at once, so the caller learns the outcome only through the block.
    open();
}

void ZBCustomWindow::sheetDidEnd(int returnCode)
{
    hide();
    // The block is moved out before the call: a nested end finds none and cannot run it twice, and
    // it stays alive even if it deletes the window. The guarded pointer covers that deletion for
    // the flag below.
    SheetDidEndBlock block = std::move(m_sheetDidEndBlock);
    m_sheetDidEndBlock = nullptr;
    QPointer<ZBCustomWindow> self(this);
    if (block)
        block(returnCode);
    if (self)
        m_sheetRunning = false;
}

void ZBCustomWindow::endSheetWithReturnCode(int returnCode)
{
    if (!m_sheetRunning)
        return;
    // done() hides the dialog and emits finished, which brings the code to sheetDidEnd().
    done(returnCode);
}

void ZBCustomWindow::endSheet()
{
    endSheetWithReturnCode(1);
}

bool ZBCustomWindow::close()
{
    // Ending the sheet first clears the running flag, so the closeEvent() that follows does not
    // end it again. Left to QDialog, the close would reject the dialog with 0 instead of 1.
    if (m_sheetRunning)
        endSheet();
    return QDialog::close();
}

void ZBCustomWindow::closeEvent(QCloseEvent *event)
{
    // Closed by the window system while running as a sheet: the block gets 1.
    if (m_sheetRunning)
        endSheet();
    QDialog::closeEvent(event);
}

void ZBCustomWindow::keyPressEvent(QKeyEvent *event)
{
    // The delegate comes before the Esc rule, so it can act on Esc itself.
    if (m_customWindowDelegate && m_customWindowDelegate->customWindow(this, event)) {
        event->accept();
        return;
    }
    // Esc is the window's own business: a sheet ends only through its owner's
    // buttons (its block must never read Esc as one of them), and a panel
    // closes on Esc only when its delegate says so.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog would answer Esc with reject(), which would end a running sheet with 0.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ZBCustomWindow::mousePressEvent(QMouseEvent *event)
{
    if (!m_mouseDownMoveable || event->button() != Qt::LeftButton) {
        QDialog::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragPressGlobal = event->globalPosition();
    m_dragStartOrigin = pos();
    event->accept();
}

void ZBCustomWindow::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging) {
        QDialog::mouseMoveEvent(event);
        return;
    }
    // Global positions are used because local ones shift as the window moves. Each move starts
    // from the origin at the press, so rounding does not add up: pressed at (500, 300) with the
    // window at (100, 100), a pointer at (520, 290) puts it at (120, 90).
    const QPointF delta = event->globalPosition() - m_dragPressGlobal;
    move(m_dragStartOrigin + delta.toPoint());
    event->accept();
}

void ZBCustomWindow::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragging && event->button() == Qt::LeftButton) {
        m_dragging = false;
        event->accept();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

ZBNormalCustomWindow::ZBNormalCustomWindow(QWidget *parent, Qt::WindowFlags flags) : ZBCustomWindow(parent, flags)
{
}

void ZBNormalCustomWindow::setBtnClose(QAbstractButton *button)
{
    // Without this a replaced button would still close the window. Only its connections to this
    // window are cut.
    if (m_btnClose)
        disconnect(m_btnClose, nullptr, this, nullptr);
    m_btnClose = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, &ZBNormalCustomWindow::closeButtonClicked);
    awakeFromNib();
}

void ZBNormalCustomWindow::awakeFromNib()
{
    if (m_btnClose)
        m_btnClose->setText(Resources::string(QStringLiteral("IDS_Close")));
}

void ZBNormalCustomWindow::closeButtonClicked()
{
    // This is ZBCustomWindow::close(), so a running sheet ends with 1 before the window closes.
    close();
}
