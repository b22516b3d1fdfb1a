#pragma once
// Metadata of an image file through Exiv2: the properties map entries
// (Orientation, DPIWidth/DPIHeight, {TIFF}, {Exif}, {ExifAux}, {IPTC}), the raw
// EXIF/IPTC/XMP blocks and the EXIF thumbnail (IFD1 JPEG). Safe on any thread;
// nothing here throws (Exiv2's exceptions are caught, its log is muted).
#include "ImageSource.h"

#include <QByteArray>
#include <QVariantMap>

namespace imageio::metadata {

// Mutes Exiv2's log and initialises its XMP parser once per process. Every
// function below calls it; call it yourself before using Exiv2 directly.
void initialize();

// Reads a whole file in memory (any format Exiv2 can read: JPEG, PNG, TIFF,
// WebP, JP2, ...). Adds the mapped entries to *properties (an entry the
// caller has already set, such as DPIWidth from a codec header, is kept) and
// fills the exif/iptc/xmp blocks of *raw (icc is left as it is). Either
// pointer may be null. False when Exiv2 cannot read the data.
bool readFromFile(const QByteArray &file, QVariantMap *properties, RawMetadata *raw);

// Reads a raw EXIF block: TIFF-structured (starting with "II"/"MM"), with or
// without the "Exif\0\0" prefix. Adds the mapped entries to *properties (the
// caller's entries are kept) and, when raw is given, stores the block without
// its prefix in raw->exif. False when the block does not parse.
bool readFromExif(const QByteArray &exif, QVariantMap *properties, RawMetadata *raw = nullptr);

// Reads an XMP packet: only the orientation (tiff:Orientation) is mapped,
// when *properties has none yet.
bool readFromXmp(const QByteArray &xmp, QVariantMap *properties);

// The JPEG thumbnail of an EXIF block's IFD1 (with or without the prefix);
// empty when there is none.
QByteArray exifThumbnail(const QByteArray &exif);

// Strips a leading "Exif\0\0" (or "Exif\0\xff") from a block.
QByteArray stripExifHeader(const QByteArray &exif);

} // namespace imageio::metadata
