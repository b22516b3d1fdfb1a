#pragma once
// Test pictures for the control kit: images whose grid pieces have distinct
// colours, so a drawn result can be checked piece by piece.
#include <QColor>
#include <QImage>
#include <QList>

namespace KitTestImages {

// An opaque image of size (width, height) pixels cut at the given x positions
// (from the left) and y positions (from the TOP) into a grid; piece (row, col)
// has colour pieceColour(row, col), rows counted from the top.
QImage gridImage(int width, int height, const QList<int> &xCutsFromLeft, const QList<int> &yCutsFromTop,
                 qreal devicePixelRatio = 1.0);
QColor pieceColour(int rowFromTop, int col);

// A transparent canvas to draw into.
QImage canvas(int width, int height);

// The grid cell that a coordinate falls into, for cut positions along one axis.
int cellIndex(const QList<double> &cuts, double position);

}  // namespace KitTestImages
