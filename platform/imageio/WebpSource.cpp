#include "Codecs.h"

namespace imageio {

bool sniffWebp(const QByteArray &) { return false; }
std::shared_ptr<ImageSource> openWebp(const QByteArray &) { return nullptr; }

} // namespace imageio
