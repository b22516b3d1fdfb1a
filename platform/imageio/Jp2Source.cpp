#include "Codecs.h"

namespace imageio {

bool sniffJp2(const QByteArray &) { return false; }
std::shared_ptr<ImageSource> openJp2(const QByteArray &) { return nullptr; }

} // namespace imageio
