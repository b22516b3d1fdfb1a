#pragma once
// Stacking of the viewer's toolbar places inside their parent.
class QWidget;

namespace NavStacking {

// Every child of parent that comes after the first of favoriteBin and
// toolbar (and is neither) is collected; then favoriteBin, toolbar and the
// collected children are raised in that order. The bin lies directly behind
// the toolbar, both behind every view that followed either of them. Null
// arguments, or children of another parent, are left out.
void restackBehindFollowers(QWidget *parent, QWidget *favoriteBin, QWidget *toolbar);

}
