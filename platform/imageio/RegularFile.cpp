#include "RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace imageio {

int openRegularFile(const QByteArray &fileSystemName)
{
    // O_NONBLOCK makes opening a FIFO return at once instead of waiting for a
    // writer; on a regular file it changes nothing and is cleared below.
    const int fd = ::open(fileSystemName.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    struct stat st;
    const bool statted = ::fstat(fd, &st) == 0;
    if (!statted || !S_ISREG(st.st_mode)) {
        const int reason = statted ? EINVAL : errno;
        ::close(fd);
        errno = reason;
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

} // namespace imageio
