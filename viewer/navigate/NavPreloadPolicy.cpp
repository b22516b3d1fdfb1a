/*
 * Turns a list position into a preload plan without loading anything itself. plan() sizes the two
 * windows, walks each outward from the current index and queues the current file's images before
 * those of the others. zoomLoadType() stands apart and picks a size class for a zoom.
 */
#include "viewer/navigate/NavPreloadPolicy.h"

#include <algorithm>

namespace NavPreloadPolicy {

Sides keepWindowSides(qsizetype photoBinMaxVisibleItemCount, qsizetype count)
{
    const qsizetype m = std::min(photoBinMaxVisibleItemCount, count);
    // The current file takes one place. Room for 40 in a list of 100 leaves 39: 19 back and 20
    // forward.
    const qsizetype k = std::max<qsizetype>(m - 1, 0);
    Sides s;
    s.back = k / 2;
    s.fwd = k - s.back;
    return s;
}

Sides neighbourSides(qsizetype count)
{
    const qsizetype w = std::min<qsizetype>(count, 7);
    if (w <= 0)
        return {};
    Sides s;
    // Four files give 1 back and 2 forward; with two, the only other file counts as forward.
    s.back = w < 3 ? 0 : (w - 1) / 2;
    s.fwd = (w - 1) - s.back;
    return s;
}

qsizetype nextIndex(qsizetype current, qsizetype count, bool forward)
{
    if (count <= 0)
        return 0;
    // Adding count first keeps the step back from going negative: from 0 of 5 it gives 4.
    return forward ? (current + 1) % count : (current + count - 1) % count;
}

QList<qsizetype> alternatingIndices(qsizetype current, qsizetype count, const Sides &sides)
{
    QList<qsizetype> out;
    if (count <= 0)
        return out;
    // For index 0 of 5 with two on each side the order is 1, 4, 2, 3.
    for (qsizetype i = 0; i < sides.fwd; ++i) {
        out.append((current + i + 1) % count);
        if (i < sides.back)
            out.append(((current + count - 1 - i) % count + count) % count);
    }
    // A back side longer than the forward one (not produced by the sides above).
    for (qsizetype i = sides.fwd; i < sides.back; ++i)
        out.append(((current + count - 1 - i) % count + count) % count);
    return out;
}

NavPreloadPlan plan(qsizetype count, qsizetype current, qsizetype photoBinMaxVisibleItemCount, bool navNext,
                    bool quick, ImageScaleType fitType)
{
    NavPreloadPlan p;
    if (count <= 0 || current < 0 || current >= count)
        return p;

    const Sides window = keepWindowSides(photoBinMaxVisibleItemCount, count);
    const Sides near = neighbourSides(count);
    const QList<qsizetype> windowOthers = alternatingIndices(current, count, window);
    const QList<qsizetype> nearOthers = alternatingIndices(current, count, near);

    p.keepWindow.append(current);
    p.keepWindow.append(windowOthers);
    p.neighbours.append(current);
    p.neighbours.append(nearOthers);

    p.requests.append({current, ImageScaleTypeSmallThumb, true});
    if (!quick)
        p.requests.append({current, fitType, true});
    // This is 2, or 1 when quick, as the fitted image is then left out.
    p.searchStartPosition = p.requests.size();
    p.requests.append({current, ImageScaleTypeFit256, true});
    if (quick)
        return p;

    p.requests.append({current, ImageScaleTypeFullSize, true});
    // The file in the direction of travel goes ahead of the thumbnails. The last loop lists it
    // again, since repeats are not filtered here.
    if (count > 1)
        p.requests.append({nextIndex(current, count, navNext), fitType, false});
    for (qsizetype i : windowOthers)
        p.requests.append({i, ImageScaleTypeSmallThumb, false});
    for (qsizetype i : windowOthers)
        p.requests.append({i, ImageScaleTypeFit256, false});
    for (qsizetype i : nearOthers)
        p.requests.append({i, fitType, false});
    return p;
}

ImageScaleType zoomLoadType(ImageScaleType preferredAtScale, ImageScaleType preferredAtEnd, bool zoomingIn)
{
    const auto fullSizeClass = [](ImageScaleType t) {
        return t >= ImageScaleTypeFullSize && t <= ImageScaleTypeSmallestReduced;
    };
    // With 3 at the scale and 1 at the end, zooming in gives 1; an end of 0 falls back to 3.
    if (zoomingIn && fullSizeClass(preferredAtEnd))
        return preferredAtEnd;
    return fullSizeClass(preferredAtScale) ? preferredAtScale : ImageScaleTypeNone;
}

} // namespace NavPreloadPolicy
