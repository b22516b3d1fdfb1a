/*
 * Shows the summary in two labels over a backing that the widget paints itself. A new file, new
 * margins and a resize all end in updateFrame(), which measures the texts, lets NavFileInfoFormat
 * divide the width, places the labels and works out the backing rectangle. paintEvent() only draws
 * that stored rectangle, so a change that affects the text's extent has to go through
 * updateFrame().
 */
#include "viewer/toolbar/NavFileInfoView.h"

#include "kit/ZBMultiSliceImageView.h"
#include "platform/Resources.h"
#include "viewer/toolbar/NavFileInfoFormat.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace {
QLabel *makeField(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    // Set on the labels as on the widget itself, so that clicks on the line reach what lies below
    // it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    label->setPalette(p);
    return label;
}

// Space between the text and the backing's edge, on the left and on the right.
constexpr int kBackingPadding = 8;

// Rounds outward to whole pixels so that no fraction of a field is cut off: 10.4 to 30.6 becomes
// 10 to 31, a width of 21.
QRect outward(const QRectF &r)
{
    const int left = int(std::floor(r.left())), top = int(std::floor(r.top()));
    const int right = int(std::ceil(r.right())), bottom = int(std::ceil(r.bottom()));
    return QRect(left, top, right - left, bottom - top);
}
}

NavFileInfoView::NavFileInfoView(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("viewNavFileInfo"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_txtFileName = makeField(this, "txtFileName");
    m_txtExifInfo = makeField(this, "txtExifInfo");
    m_txtFileName->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_txtExifInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_txtFileName->setText(QString());
    m_txtExifInfo->setText(QString());
}

void NavFileInfoView::setFileImgBaseInfo(const ZBFileImgBaseInfoPtr &info, qint64 mask)
{
    const QString name = NavFileInfoFormat::fileName(info, mask);
    m_txtFileName->setText(name);
    // The name as shown decides about the leading separator, so with the name's bit off the rest
    // starts without one.
    m_txtExifInfo->setText(NavFileInfoFormat::restField(name, NavFileInfoFormat::formatExifString(info, mask)));
    // Both texts must be set first, because the frames are measured from the labels.
    updateFrame();
}

void NavFileInfoView::setMargins(double marginLeft, double marginRight)
{
    m_marginLeft = marginLeft;
    m_marginRight = marginRight;
    updateFrame();
}

void NavFileInfoView::updateFrame()
{
    const QFontMetricsF nameMetrics(m_txtFileName->font());
    const QFontMetricsF restMetrics(m_txtExifInfo->font());
    // A width of 0 stands for an empty field in the tests below; layout() still gives such a field
    // its spare points.
    const double nameText = m_txtFileName->text().isEmpty() ? 0 : nameMetrics.horizontalAdvance(m_txtFileName->text());
    const double restText = m_txtExifInfo->text().isEmpty() ? 0 : restMetrics.horizontalAdvance(m_txtExifInfo->text());
    const NavFileInfoFormat::Layout l =
        NavFileInfoFormat::layout(width(), m_marginLeft, m_marginRight, nameText, restText);
    const double h = height();
    const QRect nameFrame = outward(QRectF(l.nameX, 0, l.nameWidth, h));
    const QRect restFrame = outward(QRectF(l.restX, 0, l.restWidth, h));
    if (m_txtFileName->geometry() != nameFrame)
        m_txtFileName->setGeometry(nameFrame);
    if (m_txtExifInfo->geometry() != restFrame)
        m_txtExifInfo->setGeometry(restFrame);
    // The name's spare points go before it, so " | " follows it as closely as
    // the other fields; a name cut to its share shows its beginning.
    const Qt::Alignment nameAlign = nameText + 5 <= nameFrame.width() ? Qt::AlignRight : Qt::AlignLeft;
    if (m_txtFileName->alignment() != (nameAlign | Qt::AlignVCenter))
        m_txtFileName->setAlignment(nameAlign | Qt::AlignVCenter);

    // The backing spans the text as drawn, from the name's first letter to
    // the end of the other fields.
    double left = nameText > 0 ? (nameAlign == Qt::AlignRight ? nameFrame.right() + 1 - nameText : nameFrame.left())
                               : restFrame.left();
    // A text longer than its field is cut there, so the backing ends with the field: 300 points of
    // text in a field of 200 count as 200. For the left edge, QRect::right() is one less than left
    // plus width, which explains the + 1.
    double right = restText > 0 ? restFrame.left() + std::min(restText, double(restFrame.width()))
                                : nameFrame.left() + std::min(nameText, double(nameFrame.width()));
    left = std::max(0.0, left);
    // Text from 100 to 300 gets a backing from 92 to 308, cut where it would leave the widget.
    // With both fields empty the rectangle is null and paintEvent() draws nothing.
    const QRect backing = nameText > 0 || restText > 0
        ? outward(QRectF(left - kBackingPadding, 0, right - left + 2 * kBackingPadding, h)).intersected(rect())
        : QRect();
    // The labels repaint themselves when their text changes, so the widget asks for a repaint only
    // when the backing moves or changes size.
    if (backing != m_backing) {
        m_backing = backing;
        update();
    }
}

void NavFileInfoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The fields are centred in the width and take the full height, so both depend on the new
    // size.
    updateFrame();
}

// Qt paints a widget before its children, so the backing ends up behind the labels.
void NavFileInfoView::paintEvent(QPaintEvent *)
{
    if (m_backing.isEmpty())
        return;
    // Fetched at each paint with the current pixel ratio, so a move to a screen with another scale
    // needs no extra handling.
    const QImage veil = Resources::image(QStringLiteral("bg_info"), devicePixelRatioF());
    QPainter painter(this);
    // One layer of the 40 % veil leaves pale text on a pale grey over white;
    // two make the backing dark enough on any photo.
    for (int layer = 0; layer < 2; ++layer)
        ZBMultiSliceImageView::drawMultiSliceImageImage(&painter, veil, QRectF(m_backing), {3, 7}, {3, 7});
}
