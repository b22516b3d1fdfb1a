#pragma once
// Resolution-level arithmetic of the JPEG 2000 source, open to tests.

namespace imageio {

// The reduction factor (resolution levels dropped, each halving both sides)
// a reduced decode uses: the largest that keeps the longer side at least
// maxPixelSize, with at most resolutions - 1 levels dropped. 0 for a full
// decode (maxPixelSize <= 0) or when no level may be dropped.
int jp2ReductionFor(int width, int height, int resolutions, int maxPixelSize);

// The reduction factor of the latest JPEG 2000 decode on this thread
// (-1 before any): lets tests see that a reduced decode used a level.
int jp2LastReduction();

} // namespace imageio
