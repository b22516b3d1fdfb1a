#pragma once
// The body shared by the decoder fuzz targets, kept in a header so that the
// regular tests can run each entry over real files: open the data with one
// format's opener and exercise every call a caller makes.
#include "platform/imageio/ImageSource.h"

#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace fuzzentry {

using Opener = std::shared_ptr<imageio::ImageSource> (*)(const QByteArray &);

inline int exercise(const uint8_t *data, size_t size, Opener open)
{
    if (size > (size_t(64) << 20))
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    std::shared_ptr<imageio::ImageSource> source = open(QByteArray(bytes.constData(), bytes.size()));
    if (!source)
        return 0;
    source->type();
    source->properties();
    source->rawMetadata();
    const int count = source->count();
    for (int i = 0; i < count && i < 3; ++i) {
        source->propertiesAtIndex(i);
        source->createImageAtIndex(i);
        source->createThumbnailAtIndex(i, 64);
    }
    source->propertiesAtIndex(count);
    source->copyEmbeddedThumbnail(256);
    return 0;
}

} // namespace fuzzentry
