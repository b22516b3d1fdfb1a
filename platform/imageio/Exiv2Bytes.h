#pragma once
// The whole file of an Exiv2 image held in memory, as it stands after
// writeMetadata. Internal to the image I/O layer (it includes Exiv2).
#include <QByteArray>
#include <exiv2/exiv2.hpp>

namespace imageio::metadata {

// False (out unchanged) when the data cannot be read back.
inline bool bytesOf(Exiv2::BasicIo &io, QByteArray *out)
{
    if (io.open() != 0)
        return false;
    const long size = io.size();
    QByteArray result(qsizetype(size > 0 ? size : 0), Qt::Uninitialized);
    io.seek(0, Exiv2::BasicIo::beg);
    const long read = size > 0 ? io.read(reinterpret_cast<Exiv2::byte *>(result.data()), size) : 0;
    io.close();
    if (read != size || size <= 0)
        return false;
    *out = std::move(result);
    return true;
}

} // namespace imageio::metadata
