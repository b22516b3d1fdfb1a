#include "editing/batch/BatchRunLoop.h"

#include "platform/OperationQueue.h"

namespace BatchRunLoop {

int run(qsizetype count, const std::function<int(qsizetype index)> &step,
        const std::function<void(qsizetype done)> &progress, const Operation *operation,
        QList<qsizetype> *failedIndexes)
{
    QList<qsizetype> failed;
    for (qsizetype i = 0; i < count; ++i) {
        if (operation && operation->isCancelled())
            break;
        const int r = step ? step(i) : -1;
        if (r == -2)
            break;
        if (r == -1)
            failed.append(i);
        if (progress)
            progress(i + 1);
    }
    if (failedIndexes)
        *failedIndexes = failed;
    return operation && operation->isCancelled() ? -2 : 0;
}

} // namespace BatchRunLoop
