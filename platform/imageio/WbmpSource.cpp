#include "Codecs.h"

namespace imageio {

bool sniffWbmp(const QByteArray &) { return false; }
std::shared_ptr<ImageSource> openWbmp(const QByteArray &) { return nullptr; }

} // namespace imageio
