#pragma once
// Changes to the EXIF block of a JPEG made in place, so that every other
// entry (maker notes included, whose inner offsets a rewrite can break)
// keeps its very bytes: the orientation set to 1, the pixel dimensions
// made those of the picture, and the IFD1 thumbnail replaced when it is the last thing in the
// block (where cameras put it). Also the XMP packet's orientation and
// dimensions. Every read is bounds-checked; a layout these functions do not
// expect makes them answer false and leave the file as it was.
#include <QByteArray>

namespace imageio::exifpatch {

struct Changes {
    int width = 0;          // the picture's pixel dimensions, for the entries that give them
    int height = 0;
    bool thumbnailTurned = false;   // its sides swap (for IFD1's own dimension entries)
    QByteArray thumbnail;   // the new IFD1 JPEG thumbnail; empty: leave it as it is
};

// False (file unchanged) when the JPEG has an EXIF block these changes
// cannot be made to in place. A JPEG without EXIF counts as done.
bool patchExif(QByteArray *file, const Changes &changes);
// The EXIF thumbnail of a JPEG (IFD1), empty when it has none.
QByteArray exifThumbnail(const QByteArray &file);
// The XMP packet's tiff:Orientation set to 1 and the pixel dimensions it
// gives made width and height. False (file unchanged) when the packet
// cannot be edited.
bool patchXmp(QByteArray *file, int width, int height);

} // namespace imageio::exifpatch
