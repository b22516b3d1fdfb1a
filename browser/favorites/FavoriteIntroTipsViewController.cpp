/*
 * Builds a dimmed layer holding a line of text and a close button, and shows it over a parent
 * view. Showing and hiding go through one flag, from which the visible state is worked out. A
 * click does not hide the layer by itself: it is passed to the delegate, which is expected to call
 * back to hide it. The parent view has to be set before the tip is shown.
 */
#include "browser/favorites/FavoriteIntroTipsViewController.h"

#include "kit/ZBButton.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBNineSliceImageView.h"
#include "platform/Resources.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {
// The dimmed layer: a click anywhere on it closes the tip.
class OverlapIntroTipsView : public ZBNineSliceImageNoLayerView {
public:
    explicit OverlapIntroTipsView(FavoriteIntroTipsViewController *owner) : m_owner(owner) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        event->accept();
        m_owner->performHide();
    }
    // The layer takes the parent's full area when it gets a new parent and again when it is shown,
    // as the parent may have changed size in between.
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::ParentChange || e->type() == QEvent::Show) {
            if (parentWidget())
                setGeometry(parentWidget()->rect());
        }
        return ZBNineSliceImageNoLayerView::event(e);
    }

private:
    FavoriteIntroTipsViewController *m_owner;
};
}

FavoriteIntroTipsViewController::FavoriteIntroTipsViewController()
{
    auto *view = new OverlapIntroTipsView(this);
    view->setObjectName(QStringLiteral("FavoriteIntroTipsView"));
    view->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("bg_tip_mask"), QPointF(1, 1), QPointF(178, 178)));
    view->setProperty("fillsContentView", true);
    m_view = view;
    auto *layout = new QVBoxLayout(view);
    // This stretch and the one added last share the spare height, which keeps the text and the
    // button centred vertically.
    layout->addStretch(1);
    m_text = new QLabel(view);
    m_text->setObjectName(QStringLiteral("txtTipsExitFavorite"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignCenter);
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgbF(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
    m_text->setPalette(p);
    QFont f = m_text->font();
    // The size is relative to the inherited font: 10 pt becomes 14 pt.
    f.setPointSizeF(f.pointSizeF() * 1.4);
    m_text->setFont(f);
    m_text->setText(Resources::string(QStringLiteral("IDS_TipsExitFavorite_Fmt"))
                        .arg(Resources::string(QStringLiteral("IDS_MyFavorites"))));
    layout->addWidget(m_text);
    m_btnClose = new ZBButton(view);
    m_btnClose->setObjectName(QStringLiteral("btnClose"));
    m_btnClose->setImageName(QStringLiteral("e_tip_close"));
    m_btnClose->setToolTip(Resources::string(QStringLiteral("IDS_Close")));
    m_btnClose->setFixedSize(m_btnClose->sizeHint().expandedTo(QSize(20, 20)));
    layout->addWidget(m_btnClose, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    QObject::connect(m_btnClose, &QAbstractButton::clicked, view, [this] { performHide(); });
    view->hide();
}

// The pointer is already null if the parent widget deleted the layer first, and deleting null does
// nothing.
FavoriteIntroTipsViewController::~FavoriteIntroTipsViewController() { delete m_view.data(); }

// The flag is set even when there is no parent view. The layer then stays hidden, and a second
// call returns early.
void FavoriteIntroTipsViewController::showTips()
{
    if (m_showStatus)
        return;
    m_showStatus = true;
    showHideTipsByCheckingStatus();
}

void FavoriteIntroTipsViewController::hideTips()
{
    if (!m_showStatus)
        return;
    m_showStatus = false;
    showHideTipsByCheckingStatus();
}

void FavoriteIntroTipsViewController::showHideTipsByCheckingStatus()
{
    if (!m_view)
        return;
    if (m_showStatus && m_parentView) {
        if (m_view->parentWidget() != m_parentView)
            m_view->setParent(m_parentView);
        m_view->setGeometry(m_parentView->rect());
        m_view->show();
        m_view->raise();
    } else {
        m_view->hide();
    }
}

// Only reports the click; the flag and the layer stay as they are until hideTips() is called.
void FavoriteIntroTipsViewController::performHide()
{
    if (m_delegate)
        m_delegate->closeClickedOnFavoriteIntroTipsViewController(this);
}
