/*
 * Keeps one shared queue with a way to wait for it, and copies a file in blocks of up to 64 KiB,
 * reporting success only when all bytes read were written and flushed.
 */
#include "shell/OutputJobs.h"

#include "platform/imageio/FileSystemName.h"
#include "platform/imageio/RegularFile.h"

#include <QFile>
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
    // The source is the user's file: a FIFO in its place is refused, not waited on.
    const int fd = imageio::openRegularFile(imageio::fileSystemName(source));
    QFile in;
    QFile out(target);
    bool ok = fd >= 0 && in.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)
              && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    // A successful open hands the descriptor to the QFile, which closes it; after a failed one it
    // must be closed here.
    if (fd >= 0 && !in.isOpen())
        ::close(fd);
    while (ok) {
        char buffer[1 << 16];
        const qint64 n = in.read(buffer, sizeof buffer);
        // Zero is the end of the file, a negative count an error; the flush brings out a late
        // write error before success is reported.
        if (n <= 0) {
            ok = n == 0 && out.flush();
            break;
        }
        ok = out.write(buffer, n) == n;
    }
    if (!ok) {
        out.close();
        QFile::remove(target);
    }
    return ok;
}

}
