/*
 * Computes the main window's starting rectangle and the Save As folder from the arguments, asking
 * the file system only about a single opened path.
 */
#include "shell/MainWindowFrame.h"

#include "foundation/ZBPathString.h"

#include <QFileInfo>

namespace MainWindowFrame {

QRectF restoredFrame(const std::optional<QRectF> &stored, const QRectF &visible)
{
    // The negated comparisons also turn away NaN sizes. A visible frame of 1920 x 1050 at the
    // origin then gives 1400 x 1050 at x 260, and one of 1080 x 1920 gives 1080 x 810 at y 555.
    if (!stored || !(stored->width() > 0) || !(stored->height() > 0)) {
        QSizeF size(800, 600);
        if (visible.width() > 800 && visible.height() > 600) {
            if (visible.width() * 3 >= visible.height() * 4)
                size = QSizeF(visible.height() * 4 / 3, visible.height());
            else
                size = QSizeF(visible.width(), visible.width() * 3 / 4);
        }
        const QPointF origin(visible.x() + visible.width() / 2 - size.width() / 2,
                             visible.y() + visible.height() / 2 - size.height() / 2);
        return QRectF(origin, size);
    }
    // Size is settled before position: on an axis from 0 to 1920, a size of 2500 becomes 1920 at
    // 0, and 800 at 1500 moves to 1120.
    auto axis = [](double origin, double size, double vOrigin, double vSize, double *outOrigin, double *outSize) {
        if (size > vSize) {
            *outSize = vSize;
            *outOrigin = vOrigin;
        } else if (origin + size > vOrigin + vSize) {
            *outSize = size;
            *outOrigin = vOrigin + vSize - size;
        } else if (origin < vOrigin) {
            *outSize = size;
            *outOrigin = vOrigin;
        } else {
            *outSize = size;
            *outOrigin = origin;
        }
    };
    double x, y, w, h;
    axis(stored->x(), stored->width(), visible.x(), visible.width(), &x, &w);
    axis(stored->y(), stored->height(), visible.y(), visible.height(), &y, &h);
    return QRectF(x, y, w, h);
}

QMarginsF decorationOrSafeMargins(const QMarginsF &reported)
{
    if (!reported.isNull())
        return reported;
    return QMarginsF(8, 40, 8, 8);
}

QRectF innerVisibleFrame(const QRectF &visibleFrame, const QMarginsF &decoration)
{
    // Margins that leave no area are ignored.
    const QRectF inner = visibleFrame.marginsRemoved(decoration);
    return inner.width() > 0 && inner.height() > 0 ? inner : visibleFrame;
}

QRectF innerFrameFittingScreen(const QRectF &inner, const QMarginsF &decoration, const QRectF &visible)
{
    // With margins 8, 40, 8, 8 an inner 800 x 600 at 0, 0 has its outer corner at -8, -40; moved
    // to 0, 0, it leaves the inner frame at 8, 40.
    const QRectF outer = inner.marginsAdded(decoration);
    if (visible.contains(outer) || !(visible.width() > 0) || !(visible.height() > 0))
        return inner;
    return restoredFrame(outer, visible).marginsRemoved(decoration);
}

std::optional<QString> saveAsDirForOpenPaths(const QStringList &paths)
{
    std::optional<QString> candidate;
    for (const QString &path : paths) {
        const QString parent = ZBPathString::stringByDeletingLastPathComponent(path);
        // Lengths count characters: /a/b/x.jpg and /a/y.jpg give /a.
        if (candidate) {
            if (parent.size() < candidate->size())
                candidate = parent;
            continue;
        }
        if (paths.size() == 1) {
            const QFileInfo fi(path);
            if (fi.isDir())
                candidate = path;
            else if (fi.exists())
                candidate = parent;
        } else {
            candidate = parent;
        }
    }
    return candidate;
}

}
