/*
 * Builds an overlay with two texts, two pointer lines and a close button, and puts it into the
 * parent widget only while it is to be shown. showTips() and hideTips() record the wanted state,
 * and showHideTipsByCheckingStatus() makes the overlay match it, taking the presence of a parent
 * as the sign that it is up. Clicks do not hide anything themselves: they go to the delegate,
 * which has to call hideTips(). Set the parent view before showTips(), or call
 * showHideTipsByCheckingStatus() once it is known.
 */
#include "viewer/toolbar/LoveIntroTipsViewController.h"

#include "kit/ZBButton.h"
#include "kit/ZBImageView.h"
#include "kit/ZBNineSliceImageRep.h"
#include "platform/Resources.h"

#include <QFontMetricsF>
#include <QLabel>
#include <cmath>

namespace {
QLabel *makeText(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // layoutTips() makes the labels narrower than their one-line text, so they must wrap. Bottom
    // alignment keeps a text that needs fewer lines close to its pointer line.
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    QFont f = label->font();
    f.setPointSizeF(13);
    label->setFont(f);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor::fromRgbF(0.902f, 0.902f, 0.902f, 1.0f));
    label->setPalette(p);
    label->setText(text);
    return label;
}

// Halves away from zero.
double roundPoint(double x) { return std::round(x); }
}

LoveIntroTipsViewController::LoveIntroTipsViewController()
{
    awakeFromNib();
}

LoveIntroTipsViewController::~LoveIntroTipsViewController()
{
    // While hidden the overlay has no parent to delete it, so it is freed here. If a parent was
    // destroyed with the overlay inside, the QPointer is already null and this does nothing.
    delete m_view;
}

void LoveIntroTipsViewController::awakeFromNib()
{
    m_view = new ZBOverlapIntroTipsView;
    m_view->setObjectName(QStringLiteral("loveIntroTipsView"));
    m_view->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("bg_tip_mask"), QPointF(1, 1), QPointF(178, 178)));
    m_view->setDelegate(this);
    const QString favorites = Resources::string(QStringLiteral("IDS_MyFavorites"));
    m_txtTipsLeft = makeText(m_view, Resources::string(QStringLiteral("IDS_LoveTips1_Fmt")).arg(favorites));
    m_txtTipsRight = makeText(m_view, Resources::string(QStringLiteral("IDS_LoveTips2_Fmt")).arg(favorites));
    m_imageViewLeftLine = new ZBImageView(m_view);
    m_imageViewLeftLine->setImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("e_tip_line_left")), 0);
    m_imageViewRightLine = new ZBImageView(m_view);
    // The box sits at the window's right edge: its line comes down from the left too.
    m_imageViewRightLine->setImage(ZBNineSliceImageRep::loadImageWithoutExtension(QStringLiteral("e_tip_line_left")),
                                   0);
    for (ZBImageView *line : {m_imageViewLeftLine, m_imageViewRightLine}) {
        // layoutTips() relies on this size: it takes the line's dot to be 58 across and 40 down in
        // the image.
        line->resize(64, 44);
        // A click on a line falls through to the overlay below it and so still asks to close the
        // tip.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    m_btnClose = new ZBButton(m_view);
    m_btnClose->setObjectName(QStringLiteral("btnCloseLoveTips"));
    m_btnClose->setImageName(QStringLiteral("e_tip_close"));
    m_btnClose->setToolTip(Resources::string(QStringLiteral("IDS_Close")));
    m_btnClose->resize(24, 24);
    connect(m_btnClose, &ZBButton::clicked, this, [this] { closeButtonClicked(); });
}

void LoveIntroTipsViewController::setTargets(const QRect &favoriteButton, const QRect &favoritesBox)
{
    m_favoriteButton = favoriteButton;
    m_favoritesBox = favoritesBox;
    // New targets move a visible tip at once; for a hidden one the layout runs again when it is
    // shown.
    layoutTips();
}

void LoveIntroTipsViewController::layoutTips()
{
    if (!m_view)
        return;
    const QRectF bounds(m_view->rect());
    // The pointer lines end on their controls: the first line's dot on the top
    // of the heart button, the second's on the top of the box.
    const QPoint leftDot(m_favoriteButton.center().x(), m_favoriteButton.top());
    // For a button at x 100, y 200 and 41 wide, the dot belongs at (120, 200), so the image goes
    // to (62, 160).
    m_imageViewLeftLine->move(leftDot.x() - 58, leftDot.y() - 40);
    const QPoint rightDot(m_favoritesBox.center().x(), m_favoritesBox.top());
    m_imageViewRightLine->move(rightDot.x() - 58, rightDot.y() - 40);

    // Measures the text on a single line, in a rectangle too large to limit it.
    auto natural = [](QLabel *label) {
        const QFontMetricsF fm(label->font());
        return fm.boundingRect(QRectF(0, 0, 1e6, 1e6), Qt::TextSingleLine, label->text()).size();
    };
    // Two thirds of the width on two lines leaves room for uneven word breaks. A text of 300 by 16
    // gets a label of 200 by 32, starting 133 left of the line and ending 5 below its top.
    const QSizeF l = natural(m_txtTipsLeft);
    const double lw = roundPoint(2 * l.width() / 3);
    const double lh = roundPoint(2 * l.height());
    const QRect leftLine = m_imageViewLeftLine->geometry();
    m_txtTipsLeft->setGeometry(int(leftLine.x() - roundPoint(2 * lw / 3)), int(leftLine.top() + 5 - lh), int(lw),
                               int(lh));

    // Here it is two fifths of the width on three lines: 300 by 16 becomes 120 by 48. The label
    // keeps 10 from the right edge and ends 5 above the line.
    const QSizeF r = natural(m_txtTipsRight);
    const double rw = roundPoint(2 * r.width() / 5);
    const double rh = roundPoint(3 * r.height());
    const QRect rightLine = m_imageViewRightLine->geometry();
    m_txtTipsRight->setGeometry(int(bounds.right() - rw - 10), int(rightLine.top() - 5 - rh), int(rw), int(rh));
    // Placed last because it stands on top of the right text's new position.
    m_btnClose->move(int(bounds.right() - m_btnClose->width() - 10),
                     int(m_txtTipsRight->geometry().top() - 5 - m_btnClose->height()));
}

void LoveIntroTipsViewController::showTips()
{
    if (m_showStatus)
        return;
    m_showStatus = true;
    showHideTipsByCheckingStatus();
}

void LoveIntroTipsViewController::hideTips()
{
    if (!m_showStatus)
        return;
    m_showStatus = false;
    showHideTipsByCheckingStatus();
}

void LoveIntroTipsViewController::showHideTipsByCheckingStatus()
{
    if (!m_view)
        return;
    const bool placed = m_view->parentWidget() != nullptr;
    // Without a parent view nothing happens, but the wanted state stays set, so a later call can
    // still show the tip.
    if (m_showStatus && !placed && m_parentView) {
        m_view->setParent(m_parentView);
        // The size must be set before layoutTips(), which measures from the overlay's right edge.
        // Changing the parent hides a widget, hence the explicit show().
        m_view->setGeometry(m_parentView->rect());
        layoutTips();
        m_view->show();
        m_view->raise();
    } else if (!m_showStatus && placed) {
        m_view->hide();
        // Having no parent again marks the overlay as not shown, and a later show can place it in
        // a different parent view.
        m_view->setParent(nullptr);
    }
}

void LoveIntroTipsViewController::closeButtonClicked()
{
    performHide();
}

void LoveIntroTipsViewController::performHide()
{
    // The status stays as it is until the delegate calls hideTips().
    if (m_delegate)
        m_delegate->closeClickedOnLoveIntroTipsViewController(this);
}
