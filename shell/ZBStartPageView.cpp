/*
 * Builds a page with one Open button and shows or hides it as the show mode changes. The first
 * visibility is read from the controller, later ones from the notification. The controller is a
 * plain pointer, so it must outlive the page; the null test covers only a page made without one.
 */
#include "shell/ZBStartPageView.h"

#include "platform/NotificationCenter.h"
#include "platform/Resources.h"
#include "shell/MainWndController.h"

#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

ZBStartPageView::ZBStartPageView(MainWndController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller)
{
    setObjectName(QStringLiteral("startPage"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto *layout = new QVBoxLayout(this);
    // This stretch and its twin below the button share the spare height equally and keep it
    // centred.
    layout->addStretch();
    m_open = new QPushButton(Resources::string(QStringLiteral("IDS_MENU_Open")), this);
    m_open->setMinimumSize(160, 36);
    m_open->setStyleSheet(QStringLiteral("QPushButton { color: #e6e6e6; background: #3a3a3a; border: 1px solid #555;"
                                         " border-radius: 6px; padding: 6px 18px; font-size: 14px; }"
                                         "QPushButton:hover { background: #474747; }"));
    layout->addWidget(m_open, 0, Qt::AlignCenter);
    layout->addStretch();
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (m_controller)
            m_controller->doOpenFile(QUrl(), false);
    });
    setVisible(controller && controller->showMode() == ShowModeStartBrowser);
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("didChangeMainShowMode"), nullptr,
                                                    [this](const Notification &n) { didChangeMainShowMode(n); });
}

// The observer's lambda captures this page, so it must be gone before the page is.
ZBStartPageView::~ZBStartPageView() { NotificationCenter::defaultCenter().removeObserver(this); }

void ZBStartPageView::didChangeMainShowMode(const Notification &n)
{
    const qint64 mode = n.userInfo.value(QStringLiteral("new")).toLongLong();
    setVisible(mode == ShowModeStartBrowser);
    // isVisible is also false while a parent is hidden, and the page is then not raised above its
    // siblings.
    if (isVisible())
        raise();
}
