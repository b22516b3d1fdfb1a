#pragma once
// The start of the main window controller: the show mode with its
// notifications, the viewer's controller, the ordered list of equivalent
// responders that see the window's input first, the content view and the
// containers of the modes' views. The rest of the main window (menus,
// commands, the other modes' controllers) is built on top of this.
#include "shell/ZBEquivalentResponder.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class NavigateController;

// One bit per mode.
using ShowMode = qint64;
enum : ShowMode {
    ShowModeNone = 0,
    ShowModeStartBrowser = 2,
    ShowModeViewer = 4,
    ShowModeFavorites = 8,
    ShowModeCrop = 16,
    ShowModeSlideshow = 32,
    ShowModeThumbnailBrowser = 64,
    ShowModeOpenedFilesViewer = 128,
    ShowModeOpenedFilesEmpty = 256,
    ShowModeEdit = 512,
};

class MainWndController : public QObject {
    Q_OBJECT
public:
    explicit MainWndController(QObject *parent = nullptr);
    ~MainWndController() override;

    ShowMode showMode() const { return m_showMode; }
    // Nothing when the mode is current; 4 becomes 2 when the viewer has no
    // file; otherwise cancels the shared queue, posts "willChangeMainShowMode",
    // stores the mode and posts "didChangeMainShowMode" ({"old", "new"}).
    void setShowMode(ShowMode showMode);

    NavigateController *navigateController() const { return m_navigateController; }
    void setNavigateController(NavigateController *controller) { m_navigateController = controller; }

    QWidget *contentView() const { return m_contentView; }
    void setContentView(QWidget *view) { m_contentView = view; }

    // The container of a mode's view; null for 0, 4, 128, 256 and unknown modes.
    QWidget *containerViewByShowMode(ShowMode showMode) const;
    void setContainerViewForShowMode(QWidget *container, ShowMode showMode);

    // YES appends the responder unless it is listed; NO removes it.
    void registEquivalentResponder(ZBEquivalentResponder *responder, bool regist);
    const QList<ZBEquivalentResponder *> &equivalentResponders() const { return m_equivalentResponders; }
    // Offers a key-down, key-up, mouse-moved, scroll-wheel or magnify event to
    // the responders in order; true when one consumed it.
    bool offerEventToEquivalentResponders(const Event &event);

private:
    ShowMode m_showMode = ShowModeNone;
    NavigateController *m_navigateController = nullptr;
    QPointer<QWidget> m_contentView;
    QHash<ShowMode, QPointer<QWidget>> m_containers;
    QList<ZBEquivalentResponder *> m_equivalentResponders;
};
