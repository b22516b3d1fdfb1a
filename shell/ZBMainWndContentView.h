#pragma once
// The main window's content view: the start-screen tile behind the show
// modes (black in full screen outside the start screen), full screen by a
// double click, and files dropped from other applications.
#include "kit/ZBNineSliceImageRep.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

class MainWndController;
class ZBNineSliceImageView;
struct Notification;

class ZBMainWndContentView : public QWidget {
    Q_OBJECT
public:
    explicit ZBMainWndContentView(QWidget *parent = nullptr);
    ~ZBMainWndContentView() override;

    void setMainWndController(MainWndController *controller) { m_controller = controller; }
    ZBNineSliceImageView *nineSliceImageViewBkgrd() const { return m_background; }
    void awakeFromNib();
    void registNotifications(bool regist);

    // What a drag brings, as the drop handling needs it.
    struct DraggingInfo {
        bool fromThisApplication = false;
        bool sourceAllowsCopy = true;
        bool hasFileNames = false;
        QStringList fileNames;
    };
    // Qt::CopyAction or Qt::IgnoreAction.
    Qt::DropAction draggingEntered(const DraggingInfo &info) const;
    // Opens the dropped files when they hold a supported one; always true.
    bool performDragOperation(const DraggingInfo &info);

    // A double click in the start screen, the viewer or crop toggles full screen; true when taken.
    bool doubleClicked();
    // Right click: the viewer's context menu in mode 4 (the favorites' comes with the favorites).
    void updateBackgroundImage(bool fullScreen);
    void willEnterFullScreen() { updateBackgroundImage(true); }
    void willExitFullScreen() { updateBackgroundImage(false); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    static DraggingInfo infoFor(const QDropEvent *event);
    void didChangeMainShowMode(const Notification &notification);
    bool windowIsFullScreen() const;

    QPointer<MainWndController> m_controller;
    ZBNineSliceImageView *m_background = nullptr;
    ZBNineSliceImageRepPtr m_bkgrdImageRep;
    bool m_registered = false;
};
