#pragma once
// The title fields of the kit's simulated buttons: plain-text labels (titles
// may carry file names) coloured through their palette.
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QPalette>

namespace KitLabels {

// A label for a button's title: plain text, transparent to the mouse so the
// button gets the clicks.
inline QLabel *makeTitleField(QWidget *button, const QColor &color, Qt::Alignment alignment)
{
    auto *label = new QLabel(button);
    label->setTextFormat(Qt::PlainText);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setAlignment(alignment);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

inline QColor color(const QLabel *label)
{
    return label->palette().color(QPalette::WindowText);
}

inline void setColor(QLabel *label, const QColor &color)
{
    QPalette p = label->palette();
    // The same colour in every group, so a disabled button shows the colour chosen for it.
    for (QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        p.setColor(g, QPalette::WindowText, color);
    label->setPalette(p);
}

// The platform's disabled control text colour.
inline QColor disabledControlTextColor()
{
    return QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
}

}  // namespace KitLabels
