#pragma once
// The viewer's overlays over its image view, as the main window builds them:
// the container shown only in the viewer mode with the status bubble, the
// previous and next arrows with their hover strips, and the toolbar's hover
// strip at the bottom. They are children of the view's parent, laid out
// whenever it is resized.
#include <QObject>
#include <QPointer>
#include <QWidget>

class NavigateController;
class NavStatusView;
class ZBButton;

class NavViewerOverlays : public QObject {
    Q_OBJECT
public:
    explicit NavViewerOverlays(QWidget *host);

    // Hands the overlays to the viewer controller.
    void install(NavigateController *controller);
    void layout();

    QWidget *navInfoContainer() const { return m_navInfoContainer; }
    QWidget *statusContainer() const { return m_statusContainer; }
    NavStatusView *statusView() const { return m_statusView; }
    QWidget *nextPrevContainer() const { return m_nextPrevContainer; }
    ZBButton *prevButton() const { return m_prev; }
    ZBButton *nextButton() const { return m_next; }
    QWidget *hitTestNavToolbar() const { return m_hitTestNavToolbar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_host;
    QWidget *m_navInfoContainer = nullptr;
    QWidget *m_statusContainer = nullptr;
    NavStatusView *m_statusView = nullptr;
    QWidget *m_nextPrevContainer = nullptr;
    ZBButton *m_prev = nullptr;
    ZBButton *m_next = nullptr;
    QWidget *m_prevHover = nullptr;
    QWidget *m_nextHover = nullptr;
    QWidget *m_hitTestNavToolbar = nullptr;
    QPointer<NavigateController> m_controller;
};
