#pragma once
// The main window: a dark window whose closing, minimizing and native window
// changes are reported to the main window controller.
#include <QMainWindow>
#include <QPointer>

class MainWndController;

class ZBMainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit ZBMainWindow(QWidget *parent = nullptr);

    void setMainWndController(MainWndController *controller) { m_controller = controller; }
    // The appearance of the whole interface.
    void awakeFromNib();
    void fullscreenButtonClicked();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    QPointer<MainWndController> m_controller;
};
