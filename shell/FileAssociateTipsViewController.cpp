/*
 * Builds the tip band once, in the constructor, and keeps it as a detached, hidden widget until
 * show(true) puts it into the parent view. setParentView therefore has to come before the first
 * show(true), which otherwise does nothing. Two notifications take the band away while a slideshow
 * runs and bring it back afterwards. Each of the three buttons goes through hideWithUpdateConfig,
 * which sets the flag that show(true) tests, so an answered band does not return.
 */
#include "shell/FileAssociateTipsViewController.h"

#include "foundation/MainConfig.h"
#include "kit/ZBButton.h"
#include "kit/ZBNineSliceImageRep.h"
#include "kit/ZBNineSliceImageView.h"
#include "kit/ZBNormalCustomButton.h"
#include "platform/NotificationCenter.h"
#include "platform/Resources.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>

namespace {

constexpr int kBandHeight = 44;
// Compared both with the notification's "old" value and with currentShowMode(), so it has to agree
// with the numbers those two deliver.
constexpr int kShowModeSlideshow = 32;

} // namespace

FileAssociateTipsViewController::FileAssociateTipsViewController(Actions actions) : m_actions(std::move(actions))
{
    // Needs m_actions already filled in, because the label text uses its appName.
    awakeFromNib();
}

FileAssociateTipsViewController::~FileAssociateTipsViewController()
{
    // The observers capture this, so they have to go before the object does.
    registNotifications(false);
    if (m_parentView)
        m_parentView->removeEventFilter(this);
    // Deletes the band whether it is detached or sits in the parent view. If the parent was
    // destroyed first and took the band along, the QPointer is null and the delete does nothing.
    delete m_nineSliceImageViewThumbBkgrd;
}

QWidget *FileAssociateTipsViewController::view() const
{
    return m_nineSliceImageViewThumbBkgrd;
}

void FileAssociateTipsViewController::awakeFromNib()
{
    m_nineSliceImageViewThumbBkgrd = new ZBNineSliceImageView;
    m_nineSliceImageViewThumbBkgrd->setBackgroundImageRep(ZBNineSliceImageRep::makeWithNineSliceImageNameWithoutExtension(
        QStringLiteral("bg_tip_default"), QPointF(5, 5), QPointF(5, 5)));
    m_nineSliceImageViewThumbBkgrd->resize(640, kBandHeight);
    auto *row = new QHBoxLayout(m_nineSliceImageViewThumbBkgrd);
    row->setContentsMargins(14, 6, 10, 6);
    row->setSpacing(10);

    m_txtInfo = new QLabel(m_nineSliceImageViewThumbBkgrd);
    // Keeps the text, including the inserted application name, from being interpreted as markup.
    m_txtInfo->setTextFormat(Qt::PlainText);
    m_txtInfo->setText(Resources::string(QStringLiteral("IDS_FileAssociateTips")).arg(m_actions.appName));
    QPalette p = m_txtInfo->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    m_txtInfo->setPalette(p);
    // The stretch of 1 gives the label all the spare width, which pushes the buttons to the right
    // end.
    row->addWidget(m_txtInfo, 1);

    // The buttons and the label are children of the band and are destroyed with it; the members
    // holding them are plain pointers that own nothing.
    m_btnConfig = new ZBNormalCustomButton(m_nineSliceImageViewThumbBkgrd);
    m_btnConfig->setTitle(Resources::string(QStringLiteral("IDS_Configure")));
    m_btnConfig->setAction([this](ZBSimButtonBase *) { configButtonClicked(); });
    m_btnConfig->setMinimumSize(96, 26);
    row->addWidget(m_btnConfig);

    m_btnOK = new ZBNormalCustomButton(m_nineSliceImageViewThumbBkgrd);
    m_btnOK->setBkgrdImageName(QStringLiteral("BT_DlgShare"), QPointF(10, 10), QPointF(10, 10));
    m_btnOK->setTitle(Resources::string(QStringLiteral("IDS_OK")));
    m_btnOK->setTitleColor(Qt::white);
    m_btnOK->setAction([this](ZBSimButtonBase *) { okButtonClicked(); });
    m_btnOK->setMinimumSize(80, 26);
    row->addWidget(m_btnOK);

    m_btnClose = new ZBButton(m_nineSliceImageViewThumbBkgrd);
    m_btnClose->setImageName(QStringLiteral("close"));
    m_btnClose->setAccessibleName(Resources::string(QStringLiteral("IDS_Close")));
    m_btnClose->setFixedSize(20, 20);
    QObject::connect(m_btnClose, &QAbstractButton::clicked, this, [this] { closeButtonClicked(); });
    row->addWidget(m_btnClose);

    registNotifications(true);
}

void FileAssociateTipsViewController::registNotifications(bool regist)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    if (!center.setObserving(this, m_observing, regist))
        return;
    // Leaving the slideshow asks for the band again, but show(true) still applies its own tests,
    // so nothing appears once the user has answered.
    center.addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr, [this](const Notification &n) {
        if (n.userInfo.value(QStringLiteral("old")).toInt() == kShowModeSlideshow)
            show(true);
    });
    // The band goes when the first frame is up, not when the mode changes. The current mode is
    // asked again so that a notification arriving after the slideshow was left does not hide the
    // band.
    center.addObserver(this, QStringLiteral("DidSlideshowFirstFrameDisplayed"), nullptr, [this](const Notification &) {
        if (m_actions.currentShowMode && m_actions.currentShowMode() == kShowModeSlideshow)
            show(false);
    });
}

bool FileAssociateTipsViewController::isShown() const
{
    // isVisibleTo ignores whether the parent itself is on screen, so a band placed in a still
    // hidden window already counts as shown.
    return m_nineSliceImageViewThumbBkgrd && m_parentView &&
           m_nineSliceImageViewThumbBkgrd->parentWidget() == m_parentView && m_nineSliceImageViewThumbBkgrd->isVisibleTo(m_parentView);
}

void FileAssociateTipsViewController::layoutInParent()
{
    if (!m_parentView || !m_nineSliceImageViewThumbBkgrd)
        return;
    // Along the top edge of the parent, its full width.
    m_nineSliceImageViewThumbBkgrd->setGeometry(0, 0, m_parentView->width(), kBandHeight);
    // Siblings added to the parent later would otherwise cover the band.
    m_nineSliceImageViewThumbBkgrd->raise();
}

void FileAssociateTipsViewController::show(bool showIt)
{
    QWidget *band = m_nineSliceImageViewThumbBkgrd;
    // The band is gone if a parent view was destroyed while holding it; there is nothing left to
    // show or hide then.
    if (!band)
        return;
    if (!showIt) {
        if (m_parentView)
            m_parentView->removeEventFilter(this);
        band->hide();
        // Detaching leaves the band out of the parent's child list, so it outlives that parent and
        // can be attached again.
        band->setParent(nullptr);
        return;
    }
    // Without a settings store the question counts as unanswered. The isShown test keeps a second
    // call from attaching the band again.
    if ((m_actions.config && m_actions.config->defaultViewerConfigured()) || !m_parentView || isShown())
        return;
    band->setParent(m_parentView);
    m_parentView->installEventFilter(this);
    layoutInParent();
    // setParent hides a widget, so it has to be shown explicitly after every attachment.
    band->show();
}

bool FileAssociateTipsViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_parentView && event->type() == QEvent::Resize)
        layoutInParent();
    // The event is only observed, not consumed, so the parent still handles its own resize.
    return QObject::eventFilter(watched, event);
}

// Hides first, then records the answer. The button handlers call this before their action, so the
// band is gone and the flag set by the time the action runs, and also when no action is installed.
void FileAssociateTipsViewController::hideWithUpdateConfig()
{
    show(false);
    if (m_actions.config)
        m_actions.config->setDefaultViewerConfigured(true);
}

void FileAssociateTipsViewController::closeButtonClicked()
{
    hideWithUpdateConfig();
}

void FileAssociateTipsViewController::configButtonClicked()
{
    hideWithUpdateConfig();
    if (m_actions.configure)
        m_actions.configure();
}

void FileAssociateTipsViewController::okButtonClicked()
{
    hideWithUpdateConfig();
    if (m_actions.associateAll)
        m_actions.associateAll();
}
