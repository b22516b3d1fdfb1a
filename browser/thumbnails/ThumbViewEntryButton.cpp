/*
 * Keeps a button over the viewer's content view, showing it by the mode notification and entering
 * the browser on a click. As no layout holds the button, it filters the resize events of its
 * parent and places itself again after each one, and once more when a mode change shows it.
 */
#include "browser/thumbnails/ThumbViewEntryButton.h"

#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "shell/MainWndController.h"
#include "viewer/navigate/NavigateController.h"

#include <QEvent>

ThumbViewEntryButton::ThumbViewEntryButton(MainWndController *main, QWidget *contentView)
    : ZBButton(contentView), m_main(main)
{
    setObjectName(QStringLiteral("btnThumbView"));
    setImageName(QStringLiteral("e_thumbnail"));
    setToolTip(Resources::string(QStringLiteral("IDS_ThumbView")));
    resize(sizeHint());
    hide();
    connect(this, &QAbstractButton::clicked, this, [this] { switchToThumbView(m_main); });
    // Without a content view there is no parent either, and place() does nothing.
    if (contentView)
        contentView->installEventFilter(this);
    // The callback holds a bare this, so the destructor has to remove the observer.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                                                    [this](const Notification &n) {
                                                        const qint64 mode = n.userInfo.value(QStringLiteral("new")).toLongLong();
                                                        setVisible(mode == ShowModeViewer);
                                                        if (isVisible()) {
                                                            place();
                                                            raise();
                                                        }
                                                    });
}

ThumbViewEntryButton::~ThumbViewEntryButton() { NotificationCenter::defaultCenter().removeObserver(this); }

void ThumbViewEntryButton::switchToThumbView(MainWndController *main)
{
    if (!main || !main->canDoAction(MainActionTypeThumbView))
        return;
    // The swipe is ended before the mode changes, not after it.
    if (NavigateController *nav = main->navigateController())
        nav->abortScrollSession();
    main->setShowMode(ShowModeThumbnailBrowser);
}

void ThumbViewEntryButton::place()
{
    // In a parent 600 high, a button 30 high goes to y = 600 - 30 - 12 = 558.
    if (QWidget *p = parentWidget())
        move(12, p->height() - height() - 12);
}

bool ThumbViewEntryButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return ZBButton::eventFilter(watched, event);
}
