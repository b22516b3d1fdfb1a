/*
 * Shows a warning box without blocking and reports the chosen button through a callback. The
 * object deletes itself once the alert ends, so it must be created with new and not be used
 * afterwards. m_running marks the time between raising the Esc-key count and lowering it, and
 * whichever ending comes first, a finished or a destroyed box, clears it so that the count is
 * lowered once.
 */
#include "kit/ZBAlertSheet.h"

#include "foundation/ZBEventMonitorCenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

ZBAlertSheet::ZBAlertSheet() = default;

ZBAlertSheet::~ZBAlertSheet()
{
    if (m_box)
        m_box->deleteLater();
}

void ZBAlertSheet::beginAlertSheet(const QString &title, const QString &defaultButton,
                                   const QString &alternateButton, const QString &otherButton, QWidget *docWindow,
                                   DidEndBlock didEndBlock, const QString &message)
{
    m_alertSheetDidEndBlock = std::move(didEndBlock);
    ZBEventMonitorCenter::eventMonitorCenter().increaseCountForIgnoreEscKey();
    m_running = true;

    QWidget *owner = docWindow ? docWindow->window() : nullptr;
    auto *box = new QMessageBox(owner);
    m_box = box;
    box->setIcon(QMessageBox::Warning);
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(message.isNull() ? QString() : message);
    // Texts may hold file names and metadata: never rich text.
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    m_defaultButton = box->addButton(defaultButton, QMessageBox::AcceptRole);
    box->setDefaultButton(qobject_cast<QPushButton *>(m_defaultButton));
    // A null text means no such button, while an empty one that is not null still adds a button.
    if (!alternateButton.isNull())
        m_alternateButton = box->addButton(alternateButton, QMessageBox::RejectRole);
    if (!otherButton.isNull())
        m_otherButton = box->addButton(otherButton, QMessageBox::DestructiveRole);

    connect(box, &QMessageBox::finished, this, [this] {
        QAbstractButton *clicked = m_box ? m_box->clickedButton() : nullptr;
        // Stands when the default button was clicked, and also when the box is dismissed and there
        // is no alternate button.
        int code = DefaultReturn;
        if (clicked && clicked == m_alternateButton)
            code = AlternateReturn;
        else if (clicked && clicked == m_otherButton)
            code = OtherReturn;
        else if (!clicked && m_alternateButton)
            code = AlternateReturn;  // dismissed without a button: the cancel choice
        alertSheetDidEnd(code);
    });
    // The document window went away with the alert still up: the hold on the
    // Esc key ends with it, without calling back into the closed window.
    connect(box, &QObject::destroyed, this, [this] {
        if (!m_running)
            return;
        m_running = false;
        ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
        m_alertSheetDidEndBlock = nullptr;
        deleteLater();
    });
    // Without an owner window there is nothing to be modal to, so the alert holds the whole
    // application.
    box->setWindowModality(owner ? Qt::WindowModal : Qt::ApplicationModal);
    box->open();
}

void ZBAlertSheet::alertSheetDidEnd(int returnCode)
{
    if (!m_running)
        return;
    // Cleared before the callback runs, so a second call made from inside it returns at once, and
    // a later destruction of the box does not lower the count again.
    m_running = false;
    ZBEventMonitorCenter::eventMonitorCenter().decreaseCountForIgnoreEscKey();
    // Moved to a local so the member is already empty while the callback runs.
    DidEndBlock block = std::move(m_alertSheetDidEndBlock);
    m_alertSheetDidEndBlock = nullptr;
    if (block)
        block(returnCode);
    if (m_box) {
        m_box->hide();
        m_box->deleteLater();
    }
    deleteLater();
}
