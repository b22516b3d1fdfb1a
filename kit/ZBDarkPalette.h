#pragma once
// The colours of the application's own panels and sheets (preferences, batch
// sheets): a dark raised background with light text and the accent colour
// for selections.
#include <QPalette>

namespace ZBDarkPalette {

inline QPalette panelPalette(QPalette p)
{
    p.setColor(QPalette::Window, QColor(43, 43, 47));
    p.setColor(QPalette::WindowText, QColor(235, 235, 235));
    p.setColor(QPalette::Base, QColor(30, 30, 33));
    p.setColor(QPalette::Text, QColor(235, 235, 235));
    p.setColor(QPalette::Button, QColor(58, 58, 62));
    p.setColor(QPalette::ButtonText, QColor(235, 235, 235));
    p.setColor(QPalette::Highlight, QColor(0x3d, 0x9e, 0xff));
    return p;
}

} // namespace ZBDarkPalette
