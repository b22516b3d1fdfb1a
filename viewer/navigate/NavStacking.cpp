/*
 * Reorders siblings with nothing but raise(), which moves a widget to the top of its parent's
 * stack. Raising the bin, the toolbar and then the later siblings in their old order builds the
 * wanted stack: A, bin, B, toolbar, C becomes A, bin, toolbar, B, C.
 */
#include "viewer/navigate/NavStacking.h"

#include <QList>
#include <QWidget>

namespace NavStacking {

void restackBehindFollowers(QWidget *parent, QWidget *favoriteBin, QWidget *toolbar)
{
    if (!parent)
        return;
    if (favoriteBin && favoriteBin->parentWidget() != parent)
        favoriteBin = nullptr;
    if (toolbar && toolbar->parentWidget() != parent)
        toolbar = nullptr;
    if (!favoriteBin && !toolbar)
        return;
    // Children are ordered from back to front.
    QList<QWidget *> collected;
    bool seen = false;
    for (QObject *child : parent->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow())
            continue;
        if (w == favoriteBin || w == toolbar) {
            seen = true;
            continue;
        }
        if (seen)
            collected.append(w);
    }
    if (favoriteBin)
        favoriteBin->raise();
    if (toolbar)
        toolbar->raise();
    for (QWidget *w : collected)
        w->raise();
}

}
