#pragma once
// The viewer's status bubble (loading and unreadable-file messages): a text
// bubble with a minimum width of 60 and the "BG_ZoomInfo" background.
#include "kit/ZBBkgrdImageTextView.h"

class NavStatusView : public ZBBkgrdImageTextView {
    Q_OBJECT
public:
    explicit NavStatusView(QWidget *parent = nullptr);
};
