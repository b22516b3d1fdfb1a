#include "shell/OutputJobs.h"

#include <QFile>

namespace OutputJobs {

OperationQueue &queue()
{
    static OperationQueue jobs(2);
    return jobs;
}

void waitUntilAllOperationsAreFinished() { queue().waitUntilAllOperationsAreFinished(); }

bool copyFileInto(const QString &source, const QString &target)
{
    QFile in(source);
    QFile out(target);
    bool ok = in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly | QIODevice::Truncate);
    while (ok) {
        char buffer[1 << 16];
        const qint64 n = in.read(buffer, sizeof buffer);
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
