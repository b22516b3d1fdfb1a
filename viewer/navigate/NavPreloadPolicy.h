#pragma once
// The arithmetic of the viewer's preload step: which files stay cached around
// the current one (the keep window follows the photo bin's width), which
// neighbours keep their fitted images, and the fixed order in which loads are
// requested. Indices wrap around the list in both directions.
#include "foundation/ImageScaleType.h"

#include <QList>
#include <QtGlobal>

struct NavLoadRequest {
    qsizetype index = 0;
    ImageScaleType type = ImageScaleTypeNone;
    bool highPriority = false;
    friend bool operator==(const NavLoadRequest &a, const NavLoadRequest &b)
    {
        return a.index == b.index && a.type == b.type && a.highPriority == b.highPriority;
    }
};

struct NavPreloadPlan {
    // The current index first, then the others in no particular order.
    QList<qsizetype> keepWindow;
    QList<qsizetype> neighbours;
    // The requests in the order they are queued.
    QList<NavLoadRequest> requests;
    // How many requests come before the folder search is started.
    qsizetype searchStartPosition = 0;
};

namespace NavPreloadPolicy {

struct Sides {
    qsizetype back = 0;
    qsizetype fwd = 0;
};

// The keep window: m = min(photo bin room, count) files; the forward side gets the odd one.
Sides keepWindowSides(qsizetype photoBinMaxVisibleItemCount, qsizetype count);
// Up to 7 files: 3 on each side from 7 files on.
Sides neighbourSides(qsizetype count);
// c + 1, c - 1, c + 2, c - 2 ... (wrapping), fwd after and back before c.
QList<qsizetype> alternatingIndices(qsizetype current, qsizetype count, const Sides &sides);
// The index after (forward) or before the current one, wrapping.
qsizetype nextIndex(qsizetype current, qsizetype count, bool forward);

// The whole plan; empty when count is 0 or current is not below count.
NavPreloadPlan plan(qsizetype count, qsizetype current, qsizetype photoBinMaxVisibleItemCount, bool navNext,
                    bool quick, ImageScaleType fitType);

// The finer size class to load for the current file while the view shows it:
// the class the cache lacks at the view's scale, or, while a zoom runs
// towards a larger scale, the class its end scale lacks (so that a zoom to
// actual size starts the full-size decode at its first frame instead of
// decoding each octave on the way). Arguments are the preferred types the
// cache's matching gives for the scale and for the zoom's end (0: none);
// the result is 0 or a full-size class 1 to 7.
ImageScaleType zoomLoadType(ImageScaleType preferredAtScale, ImageScaleType preferredAtEnd, bool zoomingIn);

// How many speculative loads (neighbours, thumbnails) run at once: each
// holds a file's bytes and its decode, so a dozen at once would multiply
// the memory of one.
inline constexpr qsizetype kSpeculativeLoadsAtOnce = 6;

} // namespace NavPreloadPolicy
