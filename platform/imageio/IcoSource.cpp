#include "Codecs.h"

namespace imageio {

bool sniffIco(const QByteArray &) { return false; }
std::shared_ptr<ImageSource> openIco(const QByteArray &) { return nullptr; }

} // namespace imageio
