#include "viewer/toolbar/NavFileInfoView.h"

#include "viewer/toolbar/NavFileInfoFormat.h"

#include <QFontMetricsF>
#include <QLabel>
#include <cmath>

namespace {
QLabel *makeField(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setWordWrap(false);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    label->setPalette(p);
    return label;
}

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
    m_txtExifInfo->setText(NavFileInfoFormat::restField(name, NavFileInfoFormat::formatExifString(info, mask)));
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
}

void NavFileInfoView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateFrame();
}
