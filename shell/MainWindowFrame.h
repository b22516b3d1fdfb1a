#pragma once
// Where the main window goes at start, from the stored frame and the visible
// frame of its screen, and which folder Save As proposes after files were
// opened. Plain arithmetic over rectangles and paths.
#include <QMarginsF>
#include <QRectF>
#include <QStringList>
#include <optional>

namespace MainWindowFrame {
// The frame of the main window: without a usable stored frame the largest 4:3
// size in the visible frame (at least 800 x 600), centred; with one, each axis
// kept inside the visible frame.
QRectF restoredFrame(const std::optional<QRectF> &stored, const QRectF &visibleFrame);

// What the window manager's decoration takes around the window: the margins
// it reports, or, before it reports any, a margin that covers a usual title
// bar and borders.
QMarginsF decorationOrSafeMargins(const QMarginsF &reported);
// The part of the visible frame the window's inner rectangle may take: the
// visible frame less the decoration (the restored frame is placed in it).
QRectF innerVisibleFrame(const QRectF &visibleFrame, const QMarginsF &decoration);

// The window's inner rectangle moved and shrunk so that the window with its
// decoration (title bar and borders of the window manager) lies inside the
// visible frame; unchanged when it already does.
QRectF innerFrameFittingScreen(const QRectF &inner, const QMarginsF &decoration, const QRectF &visibleFrame);

// The Save As folder for opened paths: the shortest parent (the earlier of
// equals); a single path gives itself when it is a folder, its parent when it
// is a file, nothing when nothing exists there.
std::optional<QString> saveAsDirForOpenPaths(const QStringList &paths);
}
