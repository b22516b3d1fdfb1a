#pragma once
// The start screen until the thumbnail browser takes it over: the start-screen
// tile shows through, with the Open command in the middle. Shown in mode 2 only.
#include <QWidget>

class MainWndController;
class QPushButton;
struct Notification;

class ZBStartPageView : public QWidget {
    Q_OBJECT
public:
    ZBStartPageView(MainWndController *controller, QWidget *parent);
    ~ZBStartPageView() override;
    QPushButton *openButton() const { return m_open; }

private:
    void didChangeMainShowMode(const Notification &notification);
    MainWndController *m_controller;
    QPushButton *m_open = nullptr;
};
