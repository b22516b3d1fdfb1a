#pragma once
// The viewer's way into the thumbnail browser until its toolbar carries the
// thumbnail button: a small button in the viewer's bottom-left corner, shown
// in show mode 4 only, that switches to show mode 64 when the command is
// allowed.
#include "kit/ZBButton.h"

class MainWndController;

class ThumbViewEntryButton : public ZBButton {
    Q_OBJECT
public:
    ThumbViewEntryButton(MainWndController *main, QWidget *contentView);
    ~ThumbViewEntryButton() override;
    // Aborts a swipe and enters the browser (the command 41).
    static void switchToThumbView(MainWndController *main);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
    MainWndController *m_main;
};
