/*
 * Runs a per-file step over a list of indexes, one after another or on several threads, and
 * gathers the failed ones. Both loops ask the operation for cancellation before a file starts, so
 * a step that is already running is left to finish. The result reflects the operation's state at
 * the end, while the failures come back through failedIndexes.
 */
#include "editing/batch/BatchRunLoop.h"

#include "platform/OperationQueue.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace BatchRunLoop {

BatchResult run(qsizetype count, const std::function<int(qsizetype index)> &step,
                const std::function<void(qsizetype done)> &progress, const Operation *operation,
                QList<qsizetype> *failedIndexes)
{
    QList<qsizetype> failed;
    for (qsizetype i = 0; i < count; ++i) {
        if (operation && operation->isCancelled())
            break;
        const int r = step ? step(i) : BatchResultFailed;
        if (r == BatchResultCancelled)
            break;
        // A failed file does not end the loop and still counts as done; without a step, each file
        // ends up here.
        if (r == BatchResultFailed)
            failed.append(i);
        if (progress)
            progress(i + 1);
    }
    if (failedIndexes)
        *failedIndexes = failed;
    return operation && operation->isCancelled() ? BatchResultCancelled : BatchResultDone;
}

BatchResult runParallel(qsizetype count, int width, const std::function<int(qsizetype index)> &step,
                        const std::function<void(qsizetype done)> &progress, const Operation *operation,
                        QList<qsizetype> *failedIndexes)
{
    // Three files with width 8 give 3 workers. An empty list gives width 1 and falls through to
    // run.
    width = int(std::clamp<qsizetype>(width, 1, std::max<qsizetype>(count, 1)));
    if (width == 1)
        return run(count, step, progress, operation, failedIndexes);
    std::atomic<qsizetype> next{0};
    qsizetype done = 0;   // guarded by mutex
    std::atomic<bool> stop{false};
    std::mutex mutex;
    QList<qsizetype> failed;
    auto worker = [&] {
        for (;;) {
            if (stop.load() || (operation && operation->isCancelled()))
                return;
            const qsizetype i = next.fetch_add(1);
            if (i >= count)
                return;
            const int r = step ? step(i) : BatchResultFailed;
            if (r == BatchResultCancelled) {
                stop.store(true);
                return;
            }
            // The lock also covers the callback, so progress sees 1, 2, 3 in order although the
            // steps finish in any order.
            std::lock_guard<std::mutex> lock(mutex);
            if (r == BatchResultFailed)
                failed.append(i);
            ++done;
            if (progress)
                progress(done);
        }
    };
    std::vector<std::thread> threads;
    for (int t = 1; t < width; ++t)
        threads.emplace_back(worker);
    // The calling thread is a worker too, hence only width - 1 extra threads.
    worker();
    for (std::thread &t : threads)
        t.join();
    std::sort(failed.begin(), failed.end());
    if (failedIndexes)
        *failedIndexes = failed;
    return operation && operation->isCancelled() ? BatchResultCancelled : BatchResultDone;
}

} // namespace BatchRunLoop
