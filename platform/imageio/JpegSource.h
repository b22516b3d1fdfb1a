#pragma once
// Details of the JPEG source that tests look at.
#include <QSize>

namespace imageio::jpeg {

// The size libjpeg last produced on the calling thread (after its DCT
// scaling, before any resampling); an invalid size before the first decode.
QSize lastDecodedSize();

} // namespace imageio::jpeg
