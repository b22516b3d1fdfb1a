#include "output/OutputJobs.h"

#include "foundation/ZBPathString.h"
#include "foundation/ZBPathTools.h"
#include "platform/imageio/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace OutputJobs {

OperationQueue &queue()
{
    static OperationQueue jobs(2);
    return jobs;
}

void waitUntilAllOperationsAreFinished() { queue().waitUntilAllOperationsAreFinished(); }

bool copyFileInto(const QString &source, const QString &target)
{
    // By the paths' own bytes: a name that is not UTF-8 is the file it names.
    // The source is the user's file: a FIFO in its place is refused, not waited on.
    const int in = imageio::openRegularFile(ZBPathString::fileSystemRepresentation(source));
    const int out = in < 0 ? -1
                           : ::open(ZBPathString::fileSystemRepresentation(target).constData(),
                                    O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    bool ok = in >= 0 && out >= 0;
    while (ok) {
        char buffer[1 << 16];
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; ok && done < n;) {
            const ssize_t w = ::write(out, buffer + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            ok = w > 0;
            done += w > 0 ? w : 0;
        }
    }
    if (in >= 0)
        ::close(in);
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (!ok)
        ZBPathTools::removeFile(target);
    return ok;
}

}
