#pragma once
// Reading a user's file never waits: a FIFO named like a photo, a device or a
// socket would block an open or a read for ever, so only regular files are
// opened, and the open itself does not wait for a writer.
#include <QByteArray>

namespace imageio {

// A descriptor open for reading on the regular file at these bytes, or -1
// with errno set (EINVAL for a special file).
int openRegularFile(const QByteArray &fileSystemName);

} // namespace imageio
