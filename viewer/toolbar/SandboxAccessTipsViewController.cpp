/*
 * Builds the tip panel once, without a parent, and shows or hides it by attaching it to the parent
 * view or detaching it. m_showStatus holds the wanted state, while the panel's own parent tells
 * whether it is placed; showHideTipsByCheckingStatus() brings the two into line. The buttons end
 * in hideTips(), OK only after the delegate agrees.
 */
#include "viewer/toolbar/SandboxAccessTipsViewController.h"

#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBNormalCustomButton.h"
#include "platform/Resources.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

SandboxAccessTipsViewController::SandboxAccessTipsViewController()
{
    awakeFromNib();
}

SandboxAccessTipsViewController::~SandboxAccessTipsViewController()
{
    // While placed, the panel belongs to the parent view and may die with it; the QPointer is then
    // null and the delete does nothing.
    delete m_view;
}

QWidget *SandboxAccessTipsViewController::view() const
{
    return m_view;
}

void SandboxAccessTipsViewController::awakeFromNib()
{
    m_view = new ZBNineSliceImageView;
    m_view->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("e_tips_bg"), QPointF(17, 9), QPointF(11, 40)));
    m_view->resize(320, 120);
    auto *layout = new QVBoxLayout(m_view);
    // The background's tail sits at the bottom: keep the content above it.
    layout->setContentsMargins(17, 12, 11, 40);
    m_txtTips = new QLabel(m_view);
    m_txtTips->setTextFormat(Qt::PlainText);
    m_txtTips->setWordWrap(true);
    m_txtTips->setText(Resources::string(QStringLiteral("IDS_SandboxAcessTips")));
    QPalette p = m_txtTips->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    m_txtTips->setPalette(p);
    layout->addWidget(m_txtTips, 1);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    m_btnCancel = new ZBNormalCustomButton(m_view);
    m_btnCancel->setTitle(Resources::string(QStringLiteral("IDS_Cancel")));
    m_btnCancel->setMinimumSize(80, 24);
    m_btnCancel->setAction([this](ZBSimButtonBase *) { cancelButtonClicked(); });
    row->addWidget(m_btnCancel);
    m_btnOK = new ZBNormalCustomButton(m_view);
    m_btnOK->setBkgrdImageName(QStringLiteral("BT_DlgShare"), QPointF(10, 10), QPointF(10, 10));
    m_btnOK->setTitle(Resources::string(QStringLiteral("IDS_OK")));
    m_btnOK->setTitleColor(Qt::white);
    m_btnOK->setMinimumSize(80, 24);
    m_btnOK->setAction([this](ZBSimButtonBase *) { okButtonClicked(); });
    row->addWidget(m_btnOK);
    layout->addLayout(row);
}

void SandboxAccessTipsViewController::showTips()
{
    // A repeated call does not retry placement. If the parent view was not set the first time,
    // showHideTipsByCheckingStatus() has to be called once it is.
    if (m_showStatus)
        return;
    m_showStatus = true;
    showHideTipsByCheckingStatus();
}

void SandboxAccessTipsViewController::hideTips()
{
    if (!m_showStatus)
        return;
    m_showStatus = false;
    showHideTipsByCheckingStatus();
}

void SandboxAccessTipsViewController::showHideTipsByCheckingStatus()
{
    if (!m_view)
        return;
    const bool placed = m_view->parentWidget() != nullptr;
    // A panel that is already placed stays where it is, even if m_parentView has changed since.
    if (m_showStatus && !placed && m_parentView) {
        m_view->setParent(m_parentView);
        // setParent() leaves a widget hidden, so it needs an explicit show(); raise() then puts it
        // above its siblings.
        m_view->show();
        m_view->raise();
    } else if (!m_showStatus && placed) {
        m_view->hide();
        // Detaching hands ownership back to this controller, and lets a later showTips() place the
        // panel again.
        m_view->setParent(nullptr);
    }
}

void SandboxAccessTipsViewController::okButtonClicked()
{
    // With no delegate, or when it returns false, the tip stays up so the user can try again or
    // cancel.
    if (m_delegate && m_delegate->okWasClickedForSandboxAccessTipsViewController(this))
        hideTips();
}

void SandboxAccessTipsViewController::cancelButtonClicked()
{
    hideTips();
}
